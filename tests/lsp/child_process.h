#pragma once
// A child process with its standard streams on pipes: the small platform
// layer under the LSP process harness. One implementation per platform
// (process_harness_posix.cpp, ...).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trovik::lsp::testing {

struct SpawnOptions {
    std::filesystem::path executable;
    std::filesystem::path working_directory;
    // Environment changes on top of the parent's: a value sets the
    // variable, nothing removes it.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // The reading end of the child's standard output is closed right after
    // the start, as by a client that has gone away: every write fails.
    bool stdout_closed = false;
};

class ChildProcess {
public:
    virtual ~ChildProcess() = default;

    // Writes all of `bytes` to the child's standard input; false once the
    // pipe is closed.
    virtual bool write_stdin(std::string_view bytes) = 0;
    virtual void close_stdin() = 0;

    // Blocking reads; 0 at the end of the stream.
    virtual std::size_t read_stdout(char* buffer, std::size_t size) = 0;
    virtual std::size_t read_stderr(char* buffer, std::size_t size) = 0;

    // The exit status once the child has ended within `timeout`.
    virtual std::optional<int> wait(std::chrono::milliseconds timeout) = 0;
    virtual void kill() = 0;

    // The child's resident memory in bytes, where the platform tells it.
    virtual std::optional<std::size_t> resident_bytes() const = 0;
    // The most resident memory the child has had so far.
    virtual std::optional<std::size_t> peak_resident_bytes() const = 0;
    // The value of `name` in the running child's environment, where the
    // platform tells it; nothing when it is unset or cannot be read.
    virtual std::optional<std::string> environment_variable(std::string_view name) const = 0;
};

// Starts the child, or gives nothing (with `error` set) when it cannot.
std::unique_ptr<ChildProcess> spawn_child(const SpawnOptions& options, std::string& error);

}  // namespace trovik::lsp::testing
