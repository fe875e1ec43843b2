#pragma once
// What the server announces in the initialize handshake.

#include <nlohmann/json.hpp>

#include "lsp/position_encoding.h"
#include "lsp/protocol/server_capabilities.h"

namespace trovik::lsp {

// The position encoding the columns are counted in, full text
// synchronisation, hover, completion (triggered by ".", "#", "<" and the
// double quote), definition, document symbols, formatting, folding ranges and
// whole-document semantic tokens. Every other member is absent.
ServerCapabilities server_capabilities(PositionEncoding encoding);

// The capability record as JSON, as the initialize handshake sends it
// inside {"capabilities": ...}.
nlohmann::json server_capabilities_json(PositionEncoding encoding);

}  // namespace trovik::lsp
