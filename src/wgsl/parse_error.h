#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "wgsl/span.h"

namespace trovik::wgsl {

struct Label {
    Span span;
    std::string text;
};

// An error of lexing, parsing or resolving: a message, labelled spans (the
// primary one first) and notes.
struct ParseError {
    std::string message;
    std::vector<Label> labels;
    std::vector<std::string> notes;

    // Renders the error against `source` as a multi-line report:
    //   error: expected ';', found 'let'
    //     ┌─ wgsl:3:5
    //     │
    //   3 │     let x = 1
    //     │     ^^^ expected ';'
    // Line and column are 1-based; the column counts bytes.
    std::string emit_to_string(std::string_view source, std::string_view file_name = "wgsl") const;
};

}  // namespace trovik::wgsl
