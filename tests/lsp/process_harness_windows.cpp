// Windows implementation of the child process under the LSP process harness.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>

#include "child_process.h"

namespace trovik::lsp::testing {
namespace {

// Converts UTF-8 to UTF-16 in two passes: the first call, with no output buffer, returns the
// length in wide characters, and the second call fills a string of exactly that length. Empty
// input returns at once, so the conversion call never sees a zero length.
std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Reads the calling thread's last-error code, so it must run straight after the failing call and
// before any other Windows call can overwrite that code.
std::string last_error_text() { return "Windows error " + std::to_string(::GetLastError()); }

// Takes the handle by reference and sets it to null after closing, so a second close does nothing.
// Both null and INVALID_HANDLE_VALUE count as no handle.
void close_handle(HANDLE& h) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    h = nullptr;
}

// Environment variable names compare without regard to case on Windows.
struct NoCase {
    // As the map ordering, this makes names that differ only in case the same key, so a requested
    // "path" replaces the inherited "Path" instead of adding a second entry.
    bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};

// Owns the process handle and the parent's three pipe ends, and releases all of them when it is
// destroyed.
class WindowsChild final : public ChildProcess {
public:
    WindowsChild(HANDLE process, HANDLE in, HANDLE out, HANDLE err)
        : process_(process), in_(in), out_(out), err_(err) {}
    // If no exit status has been recorded yet, the process is terminated and waited on for up to
    // 10 seconds before its handles are closed.
    ~WindowsChild() override {
        if (!status_) {
            kill();
            wait(std::chrono::seconds(10));
        }
        close_handle(in_);
        close_handle(out_);
        close_handle(err_);
        close_handle(process_);
    }

    // Writes until every byte is accepted, advancing by the count WriteFile reports. A 3 MiB
    // payload, for example, takes three calls. Returns false once stdin has been closed, or on a
    // failed or zero-byte write.
    bool write_stdin(std::string_view bytes) override {
        while (!bytes.empty()) {
            if (in_ == nullptr) return false;
            DWORD written = 0;
            // Each write is capped at 1 MiB, which also keeps the length within the range of a
            // DWORD.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
            if (!::WriteFile(in_, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
            bytes.remove_prefix(written);
        }
        return true;
    }

    // Closing the parent's write end is what gives the child end of input. Later writes then
    // return false because in_ is null.
    void close_stdin() override { close_handle(in_); }

    std::size_t read_stdout(char* buffer, std::size_t size) override { return read_handle(out_, buffer, size); }
    std::size_t read_stderr(char* buffer, std::size_t size) override { return read_handle(err_, buffer, size); }

    // Returns the cached status once one is known. Otherwise it blocks for up to the timeout and
    // gives nothing if the process is still running or its exit code cannot be read.
    std::optional<int> wait(std::chrono::milliseconds timeout) override {
        if (status_) return status_;
        if (::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        if (!::GetExitCodeProcess(process_, &code)) return std::nullopt;
        status_ = static_cast<int>(code);
        return status_;
    }

    void kill() override {
        // Termination does not record a status itself. A later wait picks up the exit code 137
        // that is set here.
        if (!status_) ::TerminateProcess(process_, 137);
    }

    // Reports the current working set; the next method reports the peak.
    std::optional<std::size_t> resident_bytes() const override {
        PROCESS_MEMORY_COUNTERS counters{};
        if (!::GetProcessMemoryInfo(process_, &counters, sizeof counters)) return std::nullopt;
        return static_cast<std::size_t>(counters.WorkingSetSize);
    }

    std::optional<std::size_t> peak_resident_bytes() const override {
        PROCESS_MEMORY_COUNTERS counters{};
        if (!::GetProcessMemoryInfo(process_, &counters, sizeof counters)) return std::nullopt;
        return static_cast<std::size_t>(counters.PeakWorkingSetSize);
    }

    // Gives nothing for any name.
    std::optional<std::string> environment_variable(std::string_view) const override { return std::nullopt; }

private:
    // A failed read, such as a broken pipe after the child's end has closed or a null handle,
    // returns 0, the same value as end of stream.
    static std::size_t read_handle(HANDLE h, char* buffer, std::size_t size) {
        DWORD n = 0;
        if (!::ReadFile(h, buffer, static_cast<DWORD>(size), &n, nullptr)) return 0;  // broken pipe: end
        return n;
    }

    HANDLE process_;
    HANDLE in_, out_, err_;
    // Empty until wait has observed the exit.
    std::optional<int> status_;
};

}  // namespace

// Builds the child's environment, creates the three pipes, starts the process and keeps only the
// parent's pipe ends. On failure it sets error and returns null.
std::unique_ptr<ChildProcess> spawn_child(const SpawnOptions& options, std::string& error) {
    // The environment block: the parent's variables with the requested changes.
    std::map<std::wstring, std::wstring, NoCase> env;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        // The block is a run of NUL-terminated entries that ends with an empty one.
        for (const wchar_t* p = block; *p != L'\0'; p += std::wcslen(p) + 1) {
            const std::wstring entry = p;
            // The search starts at index 1 so that a leading "=" stays part of the name.
            const std::size_t eq = entry.find(L'=', 1);  // "=C:=C:\x" style entries begin with "="
            if (eq != std::wstring::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        ::FreeEnvironmentStringsW(block);
    }
    // A value sets the variable and an empty optional removes it. For a repeated name, the later
    // entry wins.
    for (const auto& [name, value] : options.environment) {
        if (value) env[widen(name)] = widen(*value);
        else env.erase(widen(name));
    }
    // Each pair becomes "name=value" followed by NUL, in map order, and one more NUL ends the
    // block. For example, {A=1} gives "A=1\0\0".
    std::wstring env_block;
    for (const auto& [name, value] : env) {
        env_block += name + L"=" + value;
        env_block.push_back(L'\0');
    }
    env_block.push_back(L'\0');

    // The pipes are created inheritable so the child can receive its ends through the startup
    // information.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr, err_read = nullptr,
           err_write = nullptr;
    if (!::CreatePipe(&in_read, &in_write, &inherit, 0) || !::CreatePipe(&out_read, &out_write, &inherit, 0) ||
        !::CreatePipe(&err_read, &err_write, &inherit, 0)) {
        error = last_error_text();
        return nullptr;
    }
    // The parent's ends must not be inherited, or the child never sees the end of its input.
    ::SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;

    const std::wstring exe = options.executable.wstring();
    // The command line is only the quoted executable path, with no arguments. It is held in a
    // mutable string because CreateProcessW may write into its command-line buffer.
    std::wstring command_line = L"\"" + exe + L"\"";
    const std::wstring cwd = options.working_directory.wstring();
    PROCESS_INFORMATION info{};
    // Handle inheritance is on so the standard handles reach the child. The Unicode flag matches
    // the wide environment block. An empty working directory keeps the parent's.
    const BOOL started = ::CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, env_block.data(),
                                          cwd.empty() ? nullptr : cwd.c_str(), &startup, &info);
    // The child's ends are closed in the parent whether or not the start succeeded. Once the child
    // exits, no writer remains, so the parent's reads see end of stream.
    close_handle(in_read);
    close_handle(out_write);
    close_handle(err_write);
    if (!started) {
        error = last_error_text();
        close_handle(in_write);
        close_handle(out_read);
        close_handle(err_read);
        return nullptr;
    }
    ::CloseHandle(info.hThread);
    if (options.stdout_closed) close_handle(out_read);  // reads give the end of the stream at once
    return std::make_unique<WindowsChild>(info.hProcess, in_write, out_read, err_read);
}

}  // namespace trovik::lsp::testing
