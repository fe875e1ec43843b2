#include "preprocess/file_io.h"

#include <cerrno>
#include <cstddef>
#include <fstream>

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
        if (n - i < length) return false;
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        if (b1 < low || b1 > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto bk = static_cast<unsigned char>(text[i + k]);
            if (bk < 0x80 || bk > 0xBF) return false;
        }
        i += length;
    }
    return true;
}

std::expected<std::string, std::error_code> read_text_file(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec) return std::unexpected(ec);
    if (std::filesystem::is_directory(status)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));

    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int err = errno != 0 ? errno : EIO;
        return std::unexpected(std::error_code(err, std::generic_category()));
    }
    std::string text;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return std::unexpected(std::make_error_code(std::errc::io_error));
    if (!is_valid_utf8(text)) return std::unexpected(std::make_error_code(std::errc::illegal_byte_sequence));
    return text;
}

}  // namespace trovik::preprocess
