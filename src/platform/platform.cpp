#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <signal.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trovik::platform {
namespace {

std::error_code last_error() { return std::error_code(errno != 0 ? errno : EIO, std::generic_category()); }

// The first buffer for a file whose reported size is `size`: one byte more
// than that, so that growth during the read shows, and never more than
// `max_bytes` + 1.
std::size_t first_capacity(std::uint64_t size, std::uint64_t max_bytes) {
    constexpr std::uint64_t kSmallest = 4096;  // files of /proc report 0
    return static_cast<std::size_t>(std::min(std::max(size + 1, kSmallest), max_bytes + 1));
}

// Reads through `read_some` (bytes read, 0 at the end, negative on error)
// until the end of the file or until more than `max_bytes` arrived.
template <typename ReadSome>
std::expected<void, std::error_code> read_bounded(FileContents& contents, std::uint64_t max_bytes,
                                                  ReadSome read_some) {
    std::string& bytes = contents.bytes;
    bytes.resize(first_capacity(contents.size, max_bytes));
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() > max_bytes) break;
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() * 2, max_bytes + 1)));
        }
        errno = 0;
        const long long n = read_some(bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    contents.size = filled;
    if (filled > max_bytes) {
        std::string().swap(bytes);
    } else {
        bytes.resize(filled);
    }
    return {};
}

}  // namespace

#ifdef _WIN32

void set_binary_stdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

void ignore_broken_pipe() {}

void tune_allocator() {}

void restart_with_huge_pages(char**) {}

std::expected<FileContents, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                              std::uint64_t max_bytes) {
    errno = 0;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) return std::unexpected(last_error());
    struct Closer {
        FILE* file;
        ~Closer() { std::fclose(file); }
    } closer{file};

    struct _stat64 status {};
    if (_fstat64(_fileno(file), &status) != 0) return std::unexpected(last_error());
    FileContents contents;
    const auto type = status.st_mode & _S_IFMT;
    contents.kind = type == _S_IFREG ? FileKind::regular : type == _S_IFDIR ? FileKind::directory : FileKind::other;
    contents.size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    if (contents.kind != FileKind::regular || contents.size > max_bytes) return contents;
    auto read = read_bounded(contents, max_bytes, [&](char* buffer, std::size_t size) -> long long {
        const std::size_t n = std::fread(buffer, 1, size, file);
        if (n == 0 && std::ferror(file)) return -1;
        return static_cast<long long>(n);
    });
    if (!read) return std::unexpected(read.error());
    return contents;
}

#else

void set_binary_stdio() {}

void ignore_broken_pipe() { ::signal(SIGPIPE, SIG_IGN); }

void tune_allocator() {
#if defined(__GLIBC__)
    // Blocks above the mapping threshold would each be a fresh mapping,
    // unmapped when freed; a large document's syntax tree and tables are
    // such blocks. Up to 256 MiB of freed memory stays in the heap.
    ::mallopt(M_MMAP_MAX, 0);
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // One heap for every thread: the message body and the JSON text that the
    // reader thread frees after a large didOpen are then reused by the
    // analysis instead of staying in a heap of the reader's own.
    ::mallopt(M_ARENA_MAX, 1);
#endif
}

void restart_with_huge_pages(char** argv) {
#if defined(__GLIBC__) && defined(__linux__)
    // glibc reads its tunables from the environment once, at start-up, and
    // offers no call to set this one later. The restarted program finds the
    // setting in its environment and goes on without restarting again; a
    // glibc that does not know the setting ignores it.
    constexpr std::string_view kSetting = "glibc.malloc.hugetlb=1";
    const char* current = std::getenv("GLIBC_TUNABLES");
    const std::string previous = current != nullptr ? current : "";
    if (previous.find("glibc.malloc.hugetlb") != std::string::npos) return;
    // Under valgrind a restart would leave the tool (its start-up preloads
    // its own library): the program goes on as it is.
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload != nullptr && std::string_view(preload).find("vgpreload") != std::string_view::npos) return;
    const std::string value = previous.empty() ? std::string(kSetting) : previous + ":" + std::string(kSetting);
    if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // Still here: the restart failed; go on with the usual pages, and leave
    // the environment as it was for any program started later.
    if (current == nullptr) {
        ::unsetenv("GLIBC_TUNABLES");
    } else {
        ::setenv("GLIBC_TUNABLES", previous.c_str(), 1);
    }
#else
    (void)argv;
#endif
}

std::expected<FileContents, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                              std::uint64_t max_bytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. It changes nothing for regular files.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected(last_error());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::unexpected(last_error());
    FileContents contents;
    contents.kind = S_ISREG(status.st_mode)   ? FileKind::regular
                    : S_ISDIR(status.st_mode) ? FileKind::directory
                                              : FileKind::other;
    contents.size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    if (contents.kind != FileKind::regular || contents.size > max_bytes) return contents;
    auto read = read_bounded(contents, max_bytes, [&](char* buffer, std::size_t size) -> long long {
        return static_cast<long long>(::read(fd, buffer, size));
    });
    if (!read) return std::unexpected(read.error());
    return contents;
}

#endif

}  // namespace trovik::platform
