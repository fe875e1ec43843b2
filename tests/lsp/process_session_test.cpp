// trovik-lsp as a child process: start-up, the handshake, log lines and exit
// statuses.

#include <gtest/gtest.h>

#include "lsp/workspace.h"
#include "process_harness.h"

namespace trovik::lsp::testing {
namespace {

using nlohmann::json;

// Both logging variables unset unless a test sets them.
std::vector<std::pair<std::string, std::optional<std::string>>> log_env(std::optional<std::string> filter = {}) {
    // An empty optional asks for the variable to be removed from the child's environment rather
    // than set.
    return {{"TROVIK_LOG", std::move(filter)}, {"TROVIK_LOG_STYLE", std::nullopt}};
}

// Checks that the initialize result holds only capabilities, with full text sync (1) and a two-key
// semantic tokens provider. It also checks the order of the start log lines, the -32601 answer for
// an unhandled method, a null shutdown result and exit status 0.
TEST(ProcessSession, HandshakeLogLinesAndCleanExit) {
    TempDir dir;
    LspProcess server(dir.path(), log_env());
    ASSERT_TRUE(server.started()) << server.start_error();
    const auto init = server.initialize({{"capabilities", json::object()}, {"rootUri", path_to_uri(dir.path())}});
    ASSERT_TRUE(init);
    const json& result = (*init)["result"];
    ASSERT_EQ(result.size(), 1u) << result.dump();
    EXPECT_EQ(result["capabilities"]["textDocumentSync"], 1);
    EXPECT_EQ(result["capabilities"]["semanticTokensProvider"].size(), 2u);

    // The log can lag behind the initialize response, so the test waits for the last start line
    // before reading stderr.
    ASSERT_TRUE(server.wait_for_stderr("trovik LSP server started"));
    const std::string log = server.stderr_text();
    const auto starting = log.find("INFO  [trovik_lsp] trovik LSP server starting...");
    const auto started = log.find("INFO  [trovik_lsp::server] trovik LSP server started");
    ASSERT_NE(starting, std::string::npos) << log;
    // The wait above guarantees the started line is present, so this comparison checks order
    // rather than presence.
    EXPECT_LT(starting, started);
    // The folder has no trovik.json, so no configuration line may appear.
    EXPECT_EQ(log.find("Loaded config"), std::string::npos);

    server.request(1, "workspace/symbol", json::object());
    const auto unknown = server.response(1);
    ASSERT_TRUE(unknown);
    EXPECT_EQ((*unknown)["error"], (json{{"code", -32601}, {"message", "method not found"}}));

    server.request(2, "shutdown");
    const auto shutdown = server.response(2);
    ASSERT_TRUE(shutdown);
    EXPECT_EQ((*shutdown)["result"], nullptr);
    server.notify("exit");
    EXPECT_EQ(server.wait_exit(), 0);
    EXPECT_EQ(server.unread_stdout(), "");  // nothing but protocol on standard output
}

// With trovik.json present, the loaded-config line must fall between the two start lines. The
// workspace is given through rootPath instead of rootUri.
TEST(ProcessSession, ConfigurationLineSitsBetweenTheStartLines) {
    TempDir dir;
    dir.write("trovik.json", R"({"packages": []})");
    LspProcess server(dir.path(), log_env());
    ASSERT_TRUE(server.initialize({{"capabilities", json::object()}, {"rootPath", dir.path().string()}}));
    ASSERT_TRUE(server.wait_for_stderr("trovik LSP server started"));
    const std::string log = server.stderr_text();
    const auto loaded = log.find("INFO  [trovik_lsp::workspace] Loaded config from " + (dir.path() / "trovik.json").string());
    ASSERT_NE(loaded, std::string::npos) << log;
    EXPECT_LT(log.find("trovik LSP server starting..."), loaded);
    EXPECT_LT(loaded, log.find("trovik LSP server started"));
    server.close_stdin();
    // Closing stdin while the main loop runs is a normal ending and gives status 0, unlike end of
    // input after shutdown in LoopEndingsAndTheirStatuses.
    EXPECT_EQ(server.wait_exit(), 0);  // end of input in the loop
}

// Where the C library takes the request only at start-up, the server starts
// itself again once with huge-page heaps requested and then serves as usual;
// a setting of the user's own is left alone.
TEST(ProcessSession, RestartsOnceWithHugePagesRequested) {
    struct Case {
        std::optional<std::string> given;
        std::string seen;
    };
    // When the variable is unset, the restarted server is expected to show hugetlb=1. A value the
    // user set, here 0, must come through unchanged.
    for (const Case& c : {Case{std::nullopt, "glibc.malloc.hugetlb=1"}, Case{"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"}}) {
        SCOPED_TRACE(c.given.value_or("(unset)"));
        TempDir dir;
        auto env = log_env();
        env.emplace_back("GLIBC_TUNABLES", c.given);
        LspProcess server(dir.path(), env);
        ASSERT_TRUE(server.initialize());
        // Read from the running child, so it shows the environment after any restart.
        const auto tunables = server.environment_variable("GLIBC_TUNABLES");
#if defined(__GLIBC__) && defined(__linux__)
        EXPECT_EQ(tunables, c.seen);
#else
        // Off glibc Linux, the harness's child reports no variables at all.
        EXPECT_EQ(tunables, std::nullopt);
#endif
        EXPECT_EQ(server.shut_down(), 0);
    }
}

// Notifications sent before initialize are dropped without a reply. The first message received is
// therefore the -32002 refusal of request 5, and initialize still succeeds afterwards.
TEST(ProcessSession, MessagesBeforeInitialize) {
    TempDir dir;
    LspProcess server(dir.path(), log_env());
    server.notify("initialized", json::object());
    server.notify("textDocument/didOpen",
                  {{"textDocument", {{"uri", "untitled:a"}, {"languageId", "wgsl"}, {"version", 1}, {"text", "x"}}}});
    server.request(5, "shutdown");
    const auto refused = server.receive();  // the dropped notifications sent nothing
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["id"], 5);
    EXPECT_EQ((*refused)["error"]["code"], -32002);
    EXPECT_TRUE((*refused)["error"]["message"].get<std::string>().starts_with("expected initialize request, got "));
    ASSERT_TRUE(server.initialize());  // still waiting for initialize
    server.notify("exit");  // no shutdown first: the input ends after it
    // Status 0 even though shutdown was never requested.
    EXPECT_EQ(server.wait_exit(), 0);
}

// Each case breaks the handshake differently. Every one must end with status 1 and an ERROR line
// naming the cause. With the "error" filter, no INFO line may be printed.
TEST(ProcessSession, FailedHandshakesExitWithStatusOne) {
    struct Case {
        const char* name;
        std::optional<std::string> filter;
        void (*drive)(LspProcess&);
        const char* error;
    };
    const Case cases[] = {
        {"exit first", std::nullopt, [](LspProcess& s) { s.notify("exit"); },
         "Failed to initialize: expected initialize request, got "},
        {"end of input", std::nullopt, [](LspProcess& s) { s.close_stdin(); },
         "Failed to initialize: disconnected channel"},
        {"request instead of initialized", std::nullopt,
         [](LspProcess& s) {
             // A second request arrives where the initialized notification was expected.
             s.request(1, "initialize", {{"capabilities", json::object()}});
             s.request(2, "textDocument/hover", json::object());
         },
         "Failed to initialize: expected initialized notification, got: "},
        {"errors only", "error", [](LspProcess& s) { s.close_stdin(); }, "Failed to initialize: disconnected channel"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        LspProcess server(dir.path(), log_env(c.filter));
        c.drive(server);
        EXPECT_EQ(server.wait_exit(), 1) << c.name;
        const std::string log = server.stderr_text();
        EXPECT_NE(log.find(std::string("ERROR [trovik_lsp] ") + c.error), std::string::npos) << c.name << "\n" << log;
        if (c.filter) {
            EXPECT_EQ(log.find("INFO"), std::string::npos) << log;
        }
        // The request after the initialize response gets no answer.
        while (auto message = server.receive(std::chrono::milliseconds(200))) {
            EXPECT_NE((*message)["id"], 2) << c.name;
        }
    }
}

TEST(ProcessSession, LoopEndingsAndTheirStatuses) {
    {
        TempDir dir;  // end of input while waiting for exit after shutdown
        LspProcess server(dir.path(), log_env());
        ASSERT_TRUE(server.initialize());
        server.request(1, "shutdown");
        ASSERT_TRUE(server.response(1));
        server.close_stdin();
        // End of input while waiting for exit after shutdown is an error, so the status is 1, not
        // 0.
        EXPECT_EQ(server.wait_exit(), 1);
        EXPECT_NE(server.stderr_text().find("ERROR [trovik_lsp] Server error: channel disconnected waiting for exit notification"),
                  std::string::npos)
            << server.stderr_text();
    }
    {
        TempDir dir;  // any other message after shutdown
        LspProcess server(dir.path(), log_env());
        ASSERT_TRUE(server.initialize());
        server.request(1, "shutdown");
        ASSERT_TRUE(server.response(1));
        server.notify("textDocument/didChange", json::object());
        // Any message other than exit after shutdown ends the server with status 1.
        EXPECT_EQ(server.wait_exit(), 1);
        EXPECT_NE(server.stderr_text().find("Server error: unexpected message during shutdown: "), std::string::npos)
            << server.stderr_text();
    }
}

TEST(ProcessSession, UnreadableInputEndsWithATransportError) {
    // Covers a body shorter than its length, a header without Content-Length, a length too large
    // to parse and a body that is not valid UTF-8.
    const char* inputs[] = {
        "Content-Length: 5\r\n\r\n{\"a\":",                  // truncated body at end of input
        "garbage without a header\r\n\r\n",
        "Content-Length: 99999999999999999999\r\n\r\n",
        "Content-Length: 4\r\n\r\n\xFF\xFE\xFD\xFC",               // invalid UTF-8 body
    };
    for (const char* input : inputs) {
        TempDir dir;
        LspProcess server(dir.path(), log_env());
        ASSERT_TRUE(server.initialize());
        server.send_raw(input);
        server.close_stdin();
        const auto status = server.wait_exit();
        // The process must have exited; an empty optional means it was still running when the wait
        // ended.
        ASSERT_TRUE(status) << input;
        EXPECT_EQ(*status, 1) << input;
        EXPECT_NE(server.stderr_text().find("ERROR [trovik_lsp] Transport error: "), std::string::npos)
            << server.stderr_text();
    }
}

}  // namespace
}  // namespace trovik::lsp::testing
