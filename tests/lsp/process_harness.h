#pragma once
// Runs the built trovik-lsp as a child process and speaks LSP with it
// through pipes: framed JSON messages out, framed messages back with a
// time limit, standard error collected for log checks.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "temp_dir.h"

namespace trovik::lsp::testing {

using namespace std::chrono_literals;

// How long the harness waits for the server by default. Only a failing test
// waits this long. A debug build of the server with sanitizers spends over a
// second of processor time before main; with many tests running at once on a
// busy machine, start-up, handshake and exit together have been seen to take
// more than 20 seconds.
inline constexpr std::chrono::milliseconds kPatience = 60s;

class LspProcess {
public:
    // Starts the server in `working_directory` with the environment changes.
    explicit LspProcess(const std::filesystem::path& working_directory,
                        std::vector<std::pair<std::string, std::optional<std::string>>> environment = {},
                        bool stdout_closed = false);
    ~LspProcess();
    LspProcess(const LspProcess&) = delete;
    LspProcess& operator=(const LspProcess&) = delete;

    bool started() const { return child_ != nullptr; }
    const std::string& start_error() const { return start_error_; }

    // Writes bytes as they are / one framed JSON message.
    bool send_raw(std::string_view bytes);
    bool send(const nlohmann::json& message);
    bool request(std::int64_t id, std::string_view method, nlohmann::json params = nullptr);
    bool notify(std::string_view method, nlohmann::json params = nullptr);

    // The next framed message from standard output, or nothing when none
    // arrives within `timeout` or the stream ends.
    std::optional<nlohmann::json> receive(std::chrono::milliseconds timeout = kPatience);
    // Skips messages until one satisfies `accept`.
    template <typename Accept>
    std::optional<nlohmann::json> receive_until(Accept accept, std::chrono::milliseconds timeout = kPatience) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            auto message = receive(left);
            if (!message) return std::nullopt;
            if (accept(*message)) return message;
        }
    }
    // The response to request `id`.
    std::optional<nlohmann::json> response(std::int64_t id, std::chrono::milliseconds timeout = kPatience);
    // The next publishDiagnostics notification for `uri`.
    std::optional<nlohmann::json> diagnostics_for(std::string_view uri, std::chrono::milliseconds timeout = kPatience);

    // initialize (with `params`), its response, then initialized. Gives the
    // initialize response.
    std::optional<nlohmann::json> initialize(nlohmann::json params = {{"capabilities", nlohmann::json::object()}});
    // didOpen of `text` as version 1 of the WGSL document `uri`.
    bool did_open(std::string_view uri, std::string_view text);
    // shutdown, its response, then exit; gives the exit status.
    std::optional<int> shut_down();

    void close_stdin();
    // The server's resident memory, where the platform tells it.
    std::optional<std::size_t> resident_bytes() const { return child_ ? child_->resident_bytes() : std::nullopt; }
    std::optional<std::size_t> peak_resident_bytes() const {
        return child_ ? child_->peak_resident_bytes() : std::nullopt;
    }
    std::optional<std::string> environment_variable(std::string_view name) const {
        return child_ ? child_->environment_variable(name) : std::nullopt;
    }
    // The exit status once the server ended and both of its output streams
    // have been read to their end, all within `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = kPatience);
    // Everything read from standard output that was not consumed as a
    // message, and all of standard error so far.
    std::string unread_stdout();
    std::string stderr_text();
    // Waits until standard error holds `text`.
    bool wait_for_stderr(std::string_view text, std::chrono::milliseconds timeout = kPatience);

private:
    void pump(bool from_stdout);

    std::unique_ptr<ChildProcess> child_;
    std::string start_error_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string out_;
    std::string err_;
    bool out_closed_ = false;
    bool err_closed_ = false;
    std::thread out_thread_;
    std::thread err_thread_;
};

}  // namespace trovik::lsp::testing
