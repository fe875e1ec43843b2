#pragma once
// Go to definition. On an `#include` line with a "<...>" or "\"...\"" path:
// the named file, relative to the document first and then through the
// packages. Elsewhere: the first declaration of the word at the cursor,
// found by a plain line scan of the document's editor text and then of
// every other file of its last preprocessor run.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lsp/protocol/location.h"
#include "lsp/workspace.h"

namespace trovik::lsp {

// The keywords that introduce a declared name, in the order they are tried.
inline constexpr std::array<std::string_view, 7> DECLARATION_KEYWORDS = {"fn",    "struct", "var",     "let",
                                                                          "const", "alias",  "override"};

// The definition for (line, character) of the open document `uri`, or
// nothing.
std::optional<Location> goto_definition(const Workspace& workspace, std::string_view uri, std::uint32_t line,
                                        std::uint32_t character);

// The first declaration of `word`: in the editor text of `uri`, then in each
// other file of its last preprocessor run (the editor text when that file is
// open, else the file on disk, read afresh).
std::optional<Location> find_definition(const Workspace& workspace, std::string_view uri, std::string_view word);

// The first declaration of `name` in `text`, reported under `uri`: a name
// right after a declaration keyword (a "<...>" after the keyword is
// skipped), or a parameter or member "name:" after "(", "," or the line's
// start. Nothing when none is found or `uri` is not a valid URI.
std::optional<Location> find_definition_in_text(std::string_view text, std::string_view uri, std::string_view name);

}  // namespace trovik::lsp
