#pragma once
// Repairs of JSON text that RFC 8259 allows and the JSON reader rejects,
// made on the raw text before it is parsed. Both keep the text's length,
// so they work in place and byte offsets in later errors stay right.

#include <string>

namespace trovik::preprocess {

// Replaces each escape of a lone UTF-16 surrogate (\uD800 to \uDFFF, not
// part of a high-low pair) with \uFFFD, so that it decodes as U+FFFD, the
// way JavaScript's JSON.stringify sends half of a pair. An escaped
// backslash followed by "u" is not an escape. Gives whether anything was
// replaced.
bool replace_lone_surrogate_escapes(std::string& text);

// Replaces each number outside strings whose value a double cannot hold
// (such as 1e999 or 1e-999) with "0" padded with blanks. Only for texts in
// which no number's value matters, only its being a number. Text that is not
// a well-formed number is left as it is.
bool replace_out_of_range_numbers(std::string& text);

}  // namespace trovik::preprocess
