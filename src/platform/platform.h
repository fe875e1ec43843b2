#pragma once
// Everything the program asks of the operating system beyond the standard
// library: standard streams fit for the protocol, and opening files without
// ever blocking. Every POSIX or Windows call of the program is behind these
// functions.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace trovik::platform {

// Puts standard input and output into binary mode where the platform
// distinguishes text mode, so that "\r\n" in framing passes unchanged.
void set_binary_stdio();

// Makes a write to a pipe whose reader has gone fail with an error instead
// of ending the process (SIGPIPE on POSIX; Windows has no such signal and
// fails the write already).
void ignore_broken_pipe();

// Tunes the C library's allocator for a process that builds large
// structures per document and drops them at the next edit: big blocks come
// from the heap instead of fresh mappings, and freed memory stays with the
// process for the next analysis, so that its pages are not faulted in again
// each time; all threads share one heap, so that what the reader thread
// frees serves the analysis. Does nothing where the allocator offers no
// such settings. Call it before any thread starts.
void tune_allocator();

// Where the C library's allocator can back its heap with transparent huge
// pages only when asked at start-up, restarts the program in place (same
// process, same standard streams, same arguments) with that request set, so
// that a large document's structures cost one page fault per 2 MiB instead
// of one per 4 KiB. Returns without effect when the request is already set
// (GLIBC_TUNABLES=glibc.malloc.hugetlb=0 turns it off), under valgrind,
// where the platform has no such setting, or when the restart fails. Call it first
// thing in main, before any thread starts or any input is read.
void restart_with_huge_pages(char** argv);

enum class FileKind { regular, directory, other };

// What read_regular_file found. `bytes` holds the whole contents only when
// the opened file is a regular file of at most the given number of bytes;
// otherwise it is empty and `kind` and `size` tell why.
struct FileContents {
    FileKind kind = FileKind::other;
    std::uint64_t size = 0;
    std::string bytes;
};

// Opens the file at `path` for reading without blocking (on POSIX a FIFO
// that took the file's place after the caller's checks opens at once), asks
// the opened file for its type and size, and reads it whole when it is a
// regular file of at most `max_bytes` bytes. A file that grows past
// `max_bytes` while it is read is reported with the size read so far.
std::expected<FileContents, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                              std::uint64_t max_bytes);

}  // namespace trovik::platform
