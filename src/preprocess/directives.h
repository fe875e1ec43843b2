#pragma once
// The directive loop: walks the lines of a source text and of the files it
// includes, keeps the stack of open conditional blocks of each, executes
// the directives and emits every other line of an active region,
// macro-expanded.

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "preprocess/options.h"
#include "preprocess/preprocess.h"
#include "preprocess/state.h"

namespace trovik::preprocess {

// One open conditional block.
struct ConditionalFrame {
    bool taken = false;          // a branch was selected; no later branch can be
    bool active = false;         // the current branch's lines are emitted
    bool parent_active = false;  // the region around the block was active

    friend bool operator==(const ConditionalFrame&, const ConditionalFrame&) = default;
};

using ConditionalStack = std::vector<ConditionalFrame>;

// The argument when `directive` is `keyword` alone (empty argument) or the
// keyword followed by a space or a tab (the argument keeps that blank); else
// nothing.
std::optional<std::string_view> match_directive(std::string_view directive, std::string_view keyword);

// The form used for "else" and "endif": `keyword` alone or followed by a
// space; whatever follows is ignored. A tab after the keyword does not match.
bool match_closed_directive(std::string_view directive, std::string_view keyword);

// Opens a block that is active when `name` is (push_ifdef) or is not
// (push_ifndef) a key of `defines`; inside an inactive region the block is
// inactive for good and the name is not looked up.
void push_ifdef(ConditionalStack& stack, std::string_view name, const DefineMap& defines);
void push_ifndef(ConditionalStack& stack, std::string_view name, const DefineMap& defines);

// Processes `text` under `path` (canonical for a file, the caller's name for
// an in-memory root), appending emitted lines to `state`. Stops at the first
// error.
std::expected<void, PreprocessError> process_lines(PreprocessState& state, std::string_view text,
                                                   const std::filesystem::path& path);

// Runs one file through the directive loop: a file that executed
// "#pragma once" is skipped, a file already being processed is a circular
// include, and the file is read from its open text (PreprocessOptions) or
// from disk as UTF-8 text. `path` is canonical.
std::expected<void, PreprocessError> process_file(PreprocessState& state, const std::filesystem::path& path);

}  // namespace trovik::preprocess
