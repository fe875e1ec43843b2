// POSIX implementation of the child process under the LSP process harness.

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <map>
#include <thread>

#include "child_process.h"

// The POSIX process environment, which spawn_child copies as the base of the child's environment.
extern char** environ;

namespace trovik::lsp::testing {
namespace {

// Resetting to -1 makes a second close do nothing, and later reads or writes fail instead of
// reaching a reused descriptor.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

class PosixChild final : public ChildProcess {
public:
    PosixChild(pid_t pid, int in, int out, int err) : pid_(pid), in_(in), out_(out), err_(err) {}
    ~PosixChild() override {
        // A child that was never reaped is killed and waited for, so it does not outlive this
        // object.
        if (!status_) {
            kill();
            wait(std::chrono::seconds(10));
        }
        close_fd(in_);
        close_fd(out_);
        close_fd(err_);
    }

    bool write_stdin(std::string_view bytes) override {
        while (!bytes.empty()) {
            if (in_ < 0) return false;
            const ssize_t n = ::write(in_, bytes.data(), bytes.size());
            // Partial writes loop until every byte is out, and an interrupted write is retried. A
            // write to a child that has gone fails with EPIPE, because spawn_child ignores
            // SIGPIPE.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    void close_stdin() override { close_fd(in_); }

    std::size_t read_stdout(char* buffer, std::size_t size) override { return read_fd(out_, buffer, size); }
    std::size_t read_stderr(char* buffer, std::size_t size) override { return read_fd(err_, buffer, size); }

    std::optional<int> wait(std::chrono::milliseconds timeout) override {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int raw = 0;
            // WNOHANG polls without blocking, every 5 ms, so the timeout can be kept.
            const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
            if (r == pid_) {
                // A death by signal maps to 128 plus the signal number, so SIGKILL gives 137.
                // status_ is cached, so later waits return it without calling waitpid.
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
                break;
            }
            if (r < 0 && errno != EINTR) return std::nullopt;
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return status_;
    }

    void kill() override {
        // Once reaped, the pid may belong to another process, so no signal is sent.
        if (!status_) ::kill(pid_, SIGKILL);
    }

    std::optional<std::size_t> resident_bytes() const override { return status_kilobytes("VmRSS:"); }
    std::optional<std::size_t> peak_resident_bytes() const override { return status_kilobytes("VmHWM:"); }
    // Linux: NUL-separated "NAME=value" entries in /proc/<pid>/environ, as
    // the running program was started (after any exec of its own).
    std::optional<std::string> environment_variable(std::string_view name) const override {
        std::ifstream environment("/proc/" + std::to_string(pid_) + "/environ", std::ios::binary);
        std::string entry;
        while (std::getline(environment, entry, '\0')) {
            // The '=' check stops PATH from matching an entry such as PATHX=1.
            if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
                return entry.substr(name.size() + 1);
            }
        }
        return std::nullopt;
    }

private:
    // Linux: "VmRSS:    1234 kB" in /proc/<pid>/status.
    std::optional<std::size_t> status_kilobytes(std::string_view key) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            // rfind at 0 tests for a prefix. For "VmRSS:    1234 kB", stoull skips the spaces and
            // stops at " kB", giving 1234 * 1024 = 1263616 bytes.
            if (line.rfind(key, 0) == 0) return std::stoull(line.substr(key.size())) * 1024;
        }
        return std::nullopt;
    }

    static std::size_t read_fd(int fd, char* buffer, std::size_t size) {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, size);
            if (n < 0 && errno == EINTR) continue;
            // An error reads as zero, the same as end of stream, which the pump threads take as
            // the stream closing.
            return n < 0 ? 0 : static_cast<std::size_t>(n);
        }
    }

    pid_t pid_;
    // The parent's ends of the three pipes, -1 once closed.
    int in_, out_, err_;
    std::optional<int> status_;
};

}  // namespace

std::unique_ptr<ChildProcess> spawn_child(const SpawnOptions& options, std::string& error) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that went away must not kill the test

    // A sorted map of the inherited variables; an override with no value removes the name.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : options.environment) {
        if (value) env[name] = *value;
        else env.erase(name);
    }
    std::vector<std::string> env_strings;
    for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
    // envp points into env_strings, which does not change afterwards, so the pointers stay valid
    // up to execve.
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = options.executable.string();
    std::string cwd = options.working_directory.string();
    char* argv[] = {exe.data(), nullptr};

    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the pipe descriptors out of the server. dup2 gives descriptors 0, 1 and 2
    // without that flag, so only those survive execve.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // In the child, 126 marks a failed chdir and 127 a failed execve, and wait reports these
        // as the exit status.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execve(exe.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The parent has closed the child's ends above, so reads end when the server exits. With
    // stdout_closed the read end goes too, and a read on -1 fails, which read_fd turns into zero.
    if (options.stdout_closed) {
        ::close(out[0]);
        out[0] = -1;  // reads give the end of the stream at once
    }
    // in[1] feeds the server's stdin, while out[0] and err[0] are read by the harness threads.
    return std::make_unique<PosixChild>(pid, in[1], out[0], err[0]);
}

}  // namespace trovik::lsp::testing
