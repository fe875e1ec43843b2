#pragma once

// Content-Length framing of the base protocol: a header block of
// "Name: value" lines ended by an empty line, then exactly Content-Length bytes
// of JSON.

#include <cstddef>
#include <expected>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "lsp/transport/io_error.h"
#include "lsp/transport/message.h"

namespace trovik::lsp {

// The largest body accepted: 64 MiB. A bigger Content-Length is refused before
// anything is read, so a hostile header cannot make the server allocate it.
inline constexpr std::size_t kMaxContentLength = std::size_t{64} * 1024 * 1024;

// The largest header block accepted (all header lines together).
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// Reads one framed body. Nothing means the input ended cleanly before the
// first byte of a message. The body is read in chunks as it arrives.
std::expected<std::optional<std::string>, IoError> read_frame(std::istream& in);

// Reads one framed message: read_frame, then the body parsed as JSON and read
// as a JSON-RPC message; a body that is neither is an error.
std::expected<std::optional<Message>, IoError> read_message(std::istream& in);

// Writes the body with its Content-Length header and flushes.
std::expected<void, IoError> write_frame(std::ostream& out, const std::string& body);

std::expected<void, IoError> write_message(std::ostream& out, const Message& message);

}  // namespace trovik::lsp
