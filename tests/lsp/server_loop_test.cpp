// The message loop run in-process over a memory connection.

#include <gtest/gtest.h>

#include <thread>

#include "lsp/server.h"
#include "lsp/transport/connection.h"
#include "temp_dir.h"

namespace trovik::lsp {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Runs run_server on its own thread over an in-memory connection while the test plays the client
// through pipes_.client. Every read takes the next message in the order it was sent.
class ServerLoop : public ::testing::Test {
protected:
    // An empty root leaves root_path unset; exit_wait bounds how long the server waits for exit
    // after shutdown.
    void start(std::filesystem::path root = {}, std::chrono::milliseconds exit_wait = 5s) {
        InitializeParams params;
        if (!root.empty()) params.root_path = root.string();
        // params is moved into the lambda, and the result lands in result_, which is read only
        // after the thread is joined.
        server_ = std::thread([this, params = std::move(params), exit_wait]() mutable {
            result_ = run_server(pipes_.server, std::move(params), ServerOptions{.exit_wait = exit_wait});
        });
    }
    void TearDown() override { finish(); }

    // Closing the client's sender ends the server's input. join is guarded by joinable, so a test
    // can call finish itself and TearDown can call it again.
    std::expected<void, ServerError> finish() {
        pipes_.client.sender.close();
        if (server_.joinable()) server_.join();
        return result_;
    }

    void send(Message message) { ASSERT_TRUE(pipes_.client.sender.send(std::move(message))); }
    void request(std::int64_t id, std::string method, json params) {
        send(Request{.id = RequestId{id}, .method = std::move(method), .params = std::move(params)});
    }
    void notify(std::string method, json params) {
        send(Notification{.method = std::move(method), .params = std::move(params)});
    }
    // Returns nothing when no message arrives within wait.
    std::optional<Message> next(std::chrono::milliseconds wait = 10s) {
        auto message = pipes_.client.receiver.recv_for(wait);
        if (!message) return std::nullopt;
        return std::move(*message);
    }
    // The next message, which must be the response to `id`.
    Response response(std::int64_t id) {
        // A mismatch is recorded with EXPECT and an empty Response is returned instead of stopping
        // the test.
        auto message = next();
        EXPECT_TRUE(message && std::holds_alternative<Response>(*message)) << (message ? debug_string(*message) : "none");
        if (!message || !std::holds_alternative<Response>(*message)) return {};
        Response r = std::get<Response>(std::move(*message));
        EXPECT_EQ(r.id, RequestId{id});
        return r;
    }
    // The next message, which must be a publishDiagnostics notification.
    json published() {
        // A message of another kind is recorded as a failure, and empty params are returned.
        auto message = next();
        EXPECT_TRUE(message && std::holds_alternative<Notification>(*message)) << (message ? debug_string(*message) : "none");
        if (!message || !std::holds_alternative<Notification>(*message)) return {};
        auto& n = std::get<Notification>(*message);
        EXPECT_EQ(n.method, "textDocument/publishDiagnostics");
        return n.params;
    }
    // Proves that nothing was sent before it: a request whose answer must
    // be the very next message.
    void expect_nothing_sent() {
        // workspace/symbol is not handled, so the server answers -32601 at once. If the server had
        // sent anything earlier, response would read that first and fail.
        request(999, "workspace/symbol", json::object());
        EXPECT_EQ(response(999).error->code, -32601);
    }
    void open(const std::string& uri, const std::string& text) {
        notify("textDocument/didOpen",
               {{"textDocument", {{"uri", uri}, {"languageId", "wgsl"}, {"version", 1}, {"text", text}}}});
    }

    // Created before the server thread starts and outlives it, since TearDown joins the thread.
    MemoryConnection pipes_ = make_memory_connection();
    std::thread server_;
    std::expected<void, ServerError> result_;
};

json doc(const std::string& uri) { return {{"uri", uri}}; }
json at(const std::string& uri, int line, int character) {
    return {{"textDocument", doc(uri)}, {"position", {{"line", line}, {"character", character}}}};
}

TEST_F(ServerLoop, RequestResultFormsForAnUnknownAndAnOpenDocument) {
    start();
    // For a URI that was never opened, definition, hover, semanticTokens and foldingRange answer
    // null and the rest answer an empty array, all without error.
    const std::string unknown = "file:///never/opened.wgsl";
    struct Case {
        const char* method;
        json params;
        json result_for_unknown;
    };
    const Case cases[] = {
        {"textDocument/definition", at(unknown, 0, 0), nullptr},
        {"textDocument/hover", at(unknown, 0, 0), nullptr},
        {"textDocument/documentSymbol", {{"textDocument", doc(unknown)}}, json::array()},
        {"textDocument/completion", at(unknown, 0, 0), json::array()},
        {"textDocument/semanticTokens/full", {{"textDocument", doc(unknown)}}, nullptr},
        {"textDocument/foldingRange", {{"textDocument", doc(unknown)}}, nullptr},
        {"textDocument/formatting",
         {{"textDocument", doc(unknown)}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}},
         json::array()},
    };
    std::int64_t id = 1;
    for (const Case& c : cases) {
        request(id, c.method, c.params);
        const Response r = response(id++);
        EXPECT_FALSE(r.error) << c.method;
        EXPECT_EQ(r.result, c.result_for_unknown) << c.method;
    }

    open("untitled:a", "fn f() {\n}\n");
    // Opening publishes diagnostics first. That notification must be read before the next
    // response, because response expects the very next message.
    published();
    request(id, "textDocument/semanticTokens/full", {{"textDocument", doc("untitled:a")}});
    const Response tokens = response(id++);
    ASSERT_TRUE(tokens.result.is_object());
    EXPECT_TRUE(tokens.result.contains("data"));
    // The tokens object holds data and no other key.
    EXPECT_EQ(tokens.result.size(), 1u);
    request(id, "textDocument/foldingRange", {{"textDocument", doc("untitled:a")}});
    EXPECT_TRUE(response(id++).result.is_array());
}

TEST_F(ServerLoop, UnknownMethodsAndUndecodableParamsGetErrors) {
    start();
    // initialize counts as unknown here, since run_server is handed its InitializeParams when it
    // starts.
    for (const char* method : {"workspace/symbol", "initialize", "textDocument/references"}) {
        request(1, method, json::object());
        const Response r = response(1);
        ASSERT_TRUE(r.error) << method;
        EXPECT_EQ(r.error->code, -32601);
        EXPECT_EQ(r.error->message, "method not found");
        EXPECT_FALSE(r.error->data);
    }
    // hover without a position fails decoding with -32602 and a message that names that member.
    request(2, "textDocument/hover", {{"textDocument", doc("file:///a.wgsl")}});
    Response r = response(2);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, -32602);
    EXPECT_NE(r.error->message.find("position"), std::string::npos) << r.error->message;

    // A text that is not a URI in textDocument also fails decoding, with -32602.
    request(3, "textDocument/documentSymbol", {{"textDocument", doc("not a uri")}});
    r = response(3);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, -32602);

    // Responses from the client are dropped.
    send(make_result_response(RequestId{std::int64_t{42}}, nullptr));
    // The response sent by the client draws no message of its own.
    expect_nothing_sent();
}

TEST_F(ServerLoop, DocumentNotificationsPublishDiagnostics) {
    start();
    open("untitled:a", "fn f() {\n  let x = ;\n}\n");
    json params = published();
    // The params carry two members, uri and diagnostics, with no version.
    EXPECT_EQ(params.size(), 2u);  // uri and diagnostics, no version
    EXPECT_EQ(params["uri"], "untitled:a");
    ASSERT_EQ(params["diagnostics"].size(), 1u);
    EXPECT_EQ(params["diagnostics"][0]["range"]["start"]["line"], 1);

    // Two changes: the last one is the whole new text, its range ignored.
    const json range = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 1}}}};
    // If applied, broken( would give a diagnostic, so the empty list below shows that only the
    // last text is kept.
    json changes = json::array();
    changes.push_back({{"text", "broken("}});
    changes.push_back({{"range", range}, {"text", "fn f() {}\n"}});
    notify("textDocument/didChange",
           {{"textDocument", {{"uri", "untitled:a"}, {"version", 2}}}, {"contentChanges", changes}});
    params = published();
    EXPECT_EQ(params["diagnostics"], json::array());

    // No change: nothing happens.
    notify("textDocument/didChange", {{"textDocument", {{"uri", "untitled:a"}, {"version", 3}}},
                                      {"contentChanges", json::array()}});
    // An empty contentChanges list publishes nothing.
    expect_nothing_sent();

    // Closing publishes an empty list, so the client drops the old one;
    // saving an untitled document does nothing.
    notify("textDocument/didClose", {{"textDocument", doc("untitled:a")}});
    // The empty list is published under the same URI that was closed.
    params = published();
    EXPECT_EQ(params["uri"], "untitled:a");
    EXPECT_EQ(params["diagnostics"], json::array());
    // The save's text member is not compiled for an untitled document.
    notify("textDocument/didSave", {{"textDocument", doc("untitled:a")}, {"text", "fn g() {}"}});
    expect_nothing_sent();

    // Params that do not decode drop the notification.
    notify("textDocument/didOpen", {{"textDocument", {{"uri", "untitled:b"}, {"text", "x"}}}});
    notify("initialized", json::object());
    // exit before any shutdown does not end the loop: the probe request below still gets its
    // answer.
    notify("exit", nullptr);
    expect_nothing_sent();
}

TEST_F(ServerLoop, SaveReadsTheFileFromDisk) {
    testing::TempDir dir;
    // The file on disk holds a syntax error.
    const auto file = dir.write("a.wgsl", "fn f( {\n");
    // The URI is built from the canonical path and compared with the published uri below.
    const std::string uri = path_to_uri(std::filesystem::canonical(file));
    start(dir.path());
    // The save carries valid text, yet one diagnostic comes back, so the file is compiled from
    // disk and not from this text.
    notify("textDocument/didSave", {{"textDocument", doc(uri)}, {"text", "fn fine() {}"}});
    json params = published();
    EXPECT_EQ(params["uri"], uri);
    EXPECT_EQ(params["diagnostics"].size(), 1u);

    // After the file is fixed on disk, a save without text publishes an empty list.
    dir.write("a.wgsl", "fn f() {}\n");
    notify("textDocument/didSave", {{"textDocument", doc(uri)}});
    EXPECT_EQ(published()["diagnostics"], json::array());

    // A save for a file that does not exist publishes nothing.
    notify("textDocument/didSave", {{"textDocument", doc(path_to_uri(dir.path() / "gone.wgsl"))}});
    expect_nothing_sent();
}

TEST_F(ServerLoop, ShutdownThenExitEndsWithSuccess) {
    start();
    // shutdown answers with a null result, and the exit that follows makes run_server return
    // success.
    request(1, "shutdown", nullptr);
    EXPECT_EQ(response(1).result, nullptr);
    notify("exit", nullptr);
    EXPECT_TRUE(finish());
}

// Each case runs its own server with a 200 ms exit_wait, sends shutdown, then breaks the wait for
// exit in one way: another message, the time limit running out, or a closed channel.
TEST_F(ServerLoop, ShutdownFailures) {
    struct Case {
        std::optional<Message> after;  // nothing: wait out the time limit
        bool close;
        std::string error;
    };
    const Case cases[] = {
        {Notification{.method = "textDocument/didChange", .params = json::object()}, false,
         "unexpected message during shutdown: "},
        {std::nullopt, false, "timed out waiting for exit notification"},
        {std::nullopt, true, "channel disconnected waiting for exit notification"},
    };
    for (const Case& c : cases) {
        MemoryConnection pipes = make_memory_connection();
        std::expected<void, ServerError> result;
        // The lambda captures pipes and result by reference; server.join below runs before either
        // leaves scope.
        std::thread server([&] { result = run_server(pipes.server, InitializeParams{}, ServerOptions{.exit_wait = 200ms}); });
        EXPECT_TRUE(pipes.client.sender.send(Request{.id = RequestId{std::int64_t{1}}, .method = "shutdown", .params = nullptr}));
        // Reads the null answer to shutdown before the case goes on.
        EXPECT_TRUE(pipes.client.receiver.recv_for(10s));  // the null answer
        if (c.after) {
            EXPECT_TRUE(pipes.client.sender.send(*c.after));
        }
        if (c.close) pipes.client.sender.close();
        server.join();
        ASSERT_FALSE(result) << c.error;
        // starts_with is used because the unexpected-message error continues past the given
        // prefix.
        EXPECT_TRUE(result.error().message.starts_with(c.error)) << result.error().message;
    }
}

TEST_F(ServerLoop, EndOfInputEndsWithSuccessAndAFailedSendWithAnError) {
    start();
    // Closing input on a running server ends run_server with success.
    EXPECT_TRUE(finish());

    MemoryConnection pipes = make_memory_connection();
    // With the client's receiver closed, any reply the server tries to send fails.
    pipes.client.receiver.close();  // the writer is gone
    // The unknown method foo draws an error reply, and the failed send of that reply ends the
    // server with this error.
    ASSERT_TRUE(pipes.client.sender.send(Request{.id = RequestId{std::int64_t{1}}, .method = "foo", .params = nullptr}));
    const auto result = run_server(pipes.server, InitializeParams{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "sending on a disconnected channel");
}

TEST(PublishDiagnostics, UrisThatAreNotUrisArePublishedAsUnknown) {
    MemoryConnection pipes = make_memory_connection();
    // A workspace with an empty root is enough for publishing.
    Workspace workspace("");
    ASSERT_TRUE(publish_diagnostics(pipes.server.sender, workspace, "not a uri"));
    auto message = pipes.client.receiver.recv_for(1s);
    ASSERT_TRUE(message);
    const auto& params = std::get<Notification>(*message).params;
    EXPECT_EQ(params["uri"], "file:///unknown");
    EXPECT_EQ(params["diagnostics"], json::array());
}

}  // namespace
}  // namespace trovik::lsp
