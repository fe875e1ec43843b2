#include "preprocess/run.h"

#include <algorithm>
#include <utility>

#include "preprocess/directives.h"
#include "preprocess/paths.h"

namespace trovik::preprocess {

std::uint32_t file_index(PathList& files, const std::filesystem::path& path, bool canonical) {
    if (const auto index = files.find(path, canonical)) return static_cast<std::uint32_t>(*index);
    files.push_back(path, canonical);
    return static_cast<std::uint32_t>(files.size() - 1);
}

PreprocessError directive_error(const std::filesystem::path& file, std::uint32_t line, std::string message) {
    return DirectiveError{.file = file, .message = std::move(message), .line = line, .include_chain = {}};
}

PreprocessError io_error(const std::filesystem::path& path, FileError error) {
    return IoError{path, std::move(error)};
}

namespace {

// Seeds the run: every configured define is also an object-like macro
// whose body is the configured value, exactly as given.
void set_up(PreprocessState& state) {
    for (const auto& [name, value] : state.options.defines) {
        state.macros.set(name, MacroDef{MacroDef::ObjectLike{value}});
    }
}

PreprocessOutput finish(PreprocessState& state) {
    PreprocessOutput output;
    output.text = std::move(state.output);
    output.files = std::move(state.files).take();
    output.line_origins = std::move(state.line_origins);
    output.defines = std::move(state.defines);
    output.root_includes = std::move(state.root_includes);
    output.expanded_lines = std::move(state.expanded_lines);
    return output;
}

}  // namespace

PreprocessResult preprocess_file(const std::filesystem::path& path, const PreprocessOptions& options) {
    PreprocessState state(options);
    set_up(state);
    auto canonical = canonical_path(path);
    if (!canonical) return std::unexpected(io_error(path, canonical.error()));
    auto processed = process_file(state, *canonical);
    if (!processed) return std::unexpected(std::move(processed.error()));
    return finish(state);
}

PreprocessResult preprocess_text(std::string_view text, std::string_view file_name,
                                 const PreprocessOptions& options) {
    PreprocessState state(options);
    set_up(state);
    // The name is UTF-8; build the path from it as such on every platform.
    const std::filesystem::path root{std::u8string(file_name.begin(), file_name.end())};
    // A text without directives comes out as long as it went in, one origin
    // per line: room for both up front instead of growing by doubling.
    state.output.reserve(text.size());
    state.line_origins.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    auto processed = process_lines(state, text, root);
    if (!processed) return std::unexpected(std::move(processed.error()));
    return finish(state);
}

}  // namespace trovik::preprocess
