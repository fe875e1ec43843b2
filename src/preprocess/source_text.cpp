/*
 * Gives a run the text of a source file, either a copy of the caller's open text for that path or
 * the file read from disk.
 */
#include "preprocess/source_text.h"

#include "preprocess/file_io.h"

namespace trovik::preprocess {

std::expected<std::string, FileError> read_source_text(const PreprocessOptions& options,
                                                       const std::filesystem::path& path) {
    if (!options.open_texts.empty()) {
        // The lookup uses the path's native string, so only an exactly equal spelling finds an
        // open text.
        if (const auto open = options.open_texts.find(path.native()); open != options.open_texts.end()) {
            return std::string(open->second);
        }
    }
    return read_text_file(path);
}

}  // namespace trovik::preprocess
