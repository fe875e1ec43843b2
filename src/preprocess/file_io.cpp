/*
 * Reads a whole file as text after checking its type and size twice: once by path before opening,
 * and once on what the platform layer reports for the file it opened. It then rejects contents
 * that is_valid_utf8 refuses. Each refusal becomes a FileError carrying an errc code, plus a
 * reason string for the "not a regular file" and "file too large" cases.
 */
#include "preprocess/file_io.h"

#include <fmt/format.h>

#include <cstddef>
#include <utility>

#include "platform/platform.h"
#include "preprocess/limits.h"

namespace trovik::preprocess {

bool is_valid_utf8(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;  // allowed range of the second byte
        unsigned char high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            if (b0 == 0xE0) low = 0xA0;   // overlong below U+0800
            if (b0 == 0xED) high = 0x9F;  // surrogates U+D800..U+DFFF
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            if (b0 == 0xF0) low = 0x90;   // overlong below U+10000
            if (b0 == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;  // continuation byte, overlong C0/C1, or F5..FF
        }
        // A sequence cut off by the end of the text is invalid; this test also keeps the byte
        // reads below within the text.
        if (n - i < length) return false;
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        // Only the second byte's range is narrowed by the lead byte: E0 80 80 fails because E0
        // needs at least A0, and ED A0 80 (the surrogate U+D800) fails because ED allows at most
        // 9F.
        if (b1 < low || b1 > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto bk = static_cast<unsigned char>(text[i + k]);
            // Later bytes only need to be continuation bytes, 80..BF.
            if (bk < 0x80 || bk > 0xBF) return false;
        }
        i += length;
    }
    return true;
}

namespace {

FileError not_regular() {
    return FileError(std::make_error_code(std::errc::invalid_argument), "not a regular file");
}

FileError too_large(std::uint64_t size, std::uint64_t max_bytes) {
    return FileError(std::make_error_code(std::errc::file_too_large),
                     fmt::format("file too large: {} bytes, limit {}", size, size_text(max_bytes)));
}

FileError directory() { return FileError(std::make_error_code(std::errc::is_a_directory)); }

}  // namespace

std::expected<std::string, FileError> read_text_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // The type and size are checked before the file is opened (the status
    // follows symbolic links), and again on the opened file, which may have
    // been replaced in between.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec) return std::unexpected(FileError(ec));
    if (std::filesystem::is_directory(status)) return std::unexpected(directory());
    if (!std::filesystem::is_regular_file(status)) return std::unexpected(not_regular());
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A size that cannot be read here is not an error; the size reported for the opened file is
    // checked below instead.
    if (!ec && size > max_bytes) return std::unexpected(too_large(size, max_bytes));

    // The platform read receives the same limit and reports the kind and size of the file it
    // opened, and both are checked again here.
    auto contents = platform::read_regular_file(path, max_bytes);
    if (!contents) return std::unexpected(FileError(contents.error()));
    switch (contents->kind) {
        case platform::FileKind::directory: return std::unexpected(directory());
        case platform::FileKind::other: return std::unexpected(not_regular());
        case platform::FileKind::regular: break;
    }
    if (contents->size > max_bytes) return std::unexpected(too_large(contents->size, max_bytes));
    // Validation comes last, after every type and size check has passed.
    if (!is_valid_utf8(contents->bytes)) {
        return std::unexpected(FileError(std::make_error_code(std::errc::illegal_byte_sequence)));
    }
    return std::move(contents->bytes);
}

}  // namespace trovik::preprocess
