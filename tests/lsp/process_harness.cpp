/*
 * Drives the server child through pipes. The constructor spawns it and starts two reader threads
 * that pump stdout and stderr into out_ and err_ under mutex_, waking changed_ on each chunk and
 * at each stream's end. receive cuts one Content-Length frame at a time off out_. receive_until,
 * response and diagnostics_for build on it by skipping messages until one matches. initialize and
 * shut_down send the opening and closing exchanges in protocol order, and the destructor closes
 * stdin, waits or kills, then joins both readers.
 */
#include "process_harness.h"

#include <atomic>

namespace trovik::lsp::testing {

LspProcess::LspProcess(const std::filesystem::path& working_directory,
                       std::vector<std::pair<std::string, std::optional<std::string>>> environment,
                       bool stdout_closed) {
    SpawnOptions options{.executable = TROVIK_LSP_EXE, .working_directory = working_directory,
                         .environment = std::move(environment), .stdout_closed = stdout_closed};
    // On failure child_ stays null, start_error_ holds the reason and no thread starts, which is
    // why the destructor and other members test child_ first.
    child_ = spawn_child(options, start_error_);
    if (!child_) return;
    out_thread_ = std::thread([this] { pump(true); });
    err_thread_ = std::thread([this] { pump(false); });
}

LspProcess::~LspProcess() {
    if (!child_) return;
    child_->close_stdin();
    // Closing stdin ends the server's input. A server still running after 10 s is killed, and the
    // second wait reaps it so its pipes close and both readers see end of stream before the joins.
    if (!child_->wait(10s)) child_->kill();
    child_->wait(10s);
    out_thread_.join();
    err_thread_.join();
}

void LspProcess::pump(bool from_stdout) {
    char buffer[65536];
    for (;;) {
        // The read runs outside the lock, so a blocked read never holds up receive or the other
        // reader.
        const std::size_t n = from_stdout ? child_->read_stdout(buffer, sizeof buffer)
                                          : child_->read_stderr(buffer, sizeof buffer);
        std::lock_guard lock(mutex_);
        // Zero means end of stream or a read error. Either way the stream is marked closed and
        // waiters are woken so they stop waiting for more.
        if (n == 0) {
            (from_stdout ? out_closed_ : err_closed_) = true;
            changed_.notify_all();
            return;
        }
        (from_stdout ? out_ : err_).append(buffer, n);
        changed_.notify_all();
    }
}

bool LspProcess::send_raw(std::string_view bytes) { return child_ && child_->write_stdin(bytes); }

bool LspProcess::send(const nlohmann::json& message) {
    const std::string body = message.dump();
    // An empty object goes out as "Content-Length: 2\r\n\r\n{}".
    return send_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

bool LspProcess::request(std::int64_t id, std::string_view method, nlohmann::json params) {
    nlohmann::json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    // Null params leave the key out, as shutdown and exit send them.
    if (!params.is_null()) message["params"] = std::move(params);
    return send(message);
}

bool LspProcess::notify(std::string_view method, nlohmann::json params) {
    nlohmann::json message = {{"jsonrpc", "2.0"}, {"method", method}};
    if (!params.is_null()) message["params"] = std::move(params);
    return send(message);
}

std::optional<nlohmann::json> LspProcess::receive(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<nlohmann::json> message;
    const auto framed = [&] {
        // Only whole frames are taken. With "Content-Length: 2\r\n\r\n{}", header_end is 17 and
        // the text after the 16-character key is "2". The buffer must hold 17+4+2 = 23 bytes
        // before the body is parsed and erased.
        const std::size_t header_end = out_.find("\r\n\r\n");
        if (header_end == std::string::npos) return false;
        const std::size_t key = out_.find("Content-Length: ");
        // A key found past the blank line belongs to a later body, not to this header.
        if (key == std::string::npos || key > header_end) return false;
        const std::size_t length = std::stoul(out_.substr(key + 16, header_end - key - 16));
        if (out_.size() < header_end + 4 + length) return false;
        // Parsing without exceptions gives a discarded value for invalid JSON instead of throwing.
        message = nlohmann::json::parse(out_.substr(header_end + 4, length), nullptr, false);
        out_.erase(0, header_end + 4 + length);
        return true;
    };
    // The predicate runs before any waiting, so an already buffered frame returns at once. A
    // closed stream with no whole frame left gives nullopt.
    changed_.wait_for(lock, timeout, [&] { return framed() || out_closed_; });
    return message;
}

std::optional<nlohmann::json> LspProcess::response(std::int64_t id, std::chrono::milliseconds timeout) {
    // Messages with a method are requests from the server, which may carry an id too, so only
    // responses are accepted.
    return receive_until([&](const nlohmann::json& m) { return m.contains("id") && m["id"] == id && !m.contains("method"); },
                         timeout);
}

std::optional<nlohmann::json> LspProcess::diagnostics_for(std::string_view uri, std::chrono::milliseconds timeout) {
    return receive_until(
        [&](const nlohmann::json& m) {
            return m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri;
        },
        timeout);
}

std::optional<nlohmann::json> LspProcess::initialize(nlohmann::json params) {
    // Counters starting at 1000 here and 2000 in shut_down keep these ids away from the small ids
    // the tests count up from.
    static std::atomic<std::int64_t> next_id{1000};
    const std::int64_t id = next_id++;
    if (!request(id, "initialize", std::move(params))) return std::nullopt;
    auto answer = response(id);
    // initialized follows only a received answer.
    if (answer) notify("initialized", nlohmann::json::object());
    return answer;
}

bool LspProcess::did_open(std::string_view uri, std::string_view text) {
    return notify("textDocument/didOpen",
                  {{"textDocument", {{"uri", uri}, {"languageId", "wgsl"}, {"version", 1}, {"text", text}}}});
}

std::optional<int> LspProcess::shut_down() {
    static std::atomic<std::int64_t> next_id{2000};
    const std::int64_t id = next_id++;
    // Failures of the request or its response are not checked; the status from wait_exit is what
    // the caller gets.
    request(id, "shutdown");
    response(id);
    notify("exit");
    return wait_exit();
}

void LspProcess::close_stdin() {
    if (child_) child_->close_stdin();
}

std::optional<int> LspProcess::wait_exit(std::chrono::milliseconds timeout) {
    if (!child_) return std::nullopt;
    // One deadline covers both the child's exit and the end of both streams.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::optional<int> status = child_->wait(timeout);
    if (!status) return std::nullopt;
    // The process may end before the reader threads have taken its last
    // output from the pipes: the exit counts once both streams have ended,
    // so that stdout and stderr are complete when the caller looks.
    std::unique_lock lock(mutex_);
    if (!changed_.wait_until(lock, deadline, [&] { return out_closed_ && err_closed_; })) return std::nullopt;
    return status;
}

std::string LspProcess::unread_stdout() {
    std::lock_guard lock(mutex_);
    return out_;
}

std::string LspProcess::stderr_text() {
    std::lock_guard lock(mutex_);
    return err_;
}

bool LspProcess::wait_for_stderr(std::string_view text, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The second find tells a match apart from a stream that closed without one.
    return changed_.wait_for(lock, timeout, [&] { return err_.find(text) != std::string::npos || err_closed_; }) &&
           err_.find(text) != std::string::npos;
}

}  // namespace trovik::lsp::testing
