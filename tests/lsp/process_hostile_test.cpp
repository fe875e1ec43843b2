// trovik-lsp as a child process against hostile input: special files and
// oversized files among the includes and the configuration, JSON that the
// reader must repair or tolerate, and a client that stops reading. Each
// case ends with its diagnostic or answer, and the server still answers
// the next request.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "lsp/workspace.h"
#include "preprocess/file_io.h"
#include "process_harness.h"

namespace trovik::lsp::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr std::string_view kDocument = "untitled:doc";

bool make_fifo(const fs::path& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

// A didOpen of `text`, written by hand so that the text may hold escapes
// that the JSON writer would not produce.
std::string did_open_frame(std::string_view escaped_text) {
    const std::string body = R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
                             R"({"uri":"untitled:doc","languageId":"wgsl","version":1,"text":")" +
                             std::string(escaped_text) + R"("}}})";
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Hostile {
    const char* name;
    bool posix_only;
    // Prepares the workspace folder (canonical) before the server starts.
    std::function<void(const fs::path& root)> prepare;
    // Sends the hostile input, once the server is initialized.
    std::function<void(LspProcess& server, const fs::path& root)> send;
    // The diagnostic message published for the document; nothing when the
    // case publishes nothing.
    std::function<std::optional<std::string>(const fs::path& root)> message;
};

std::string json_path(const fs::path& path) { return json(path.string()).dump(); }

std::string include_line(const fs::path& path) { return "#include " + json_path(path); }

void open_including(LspProcess& server, const fs::path& path) {
    server.notify("textDocument/didOpen", {{"textDocument",
                                            {{"uri", kDocument},
                                             {"languageId", "wgsl"},
                                             {"version", 1},
                                             {"text", "// hostile\n" + include_line(path) + "\n"}}}});
}

const Hostile kCases[] = {
    {"fifo_include", true, [](const fs::path& root) { ASSERT_TRUE(make_fifo(root / "pipe.wgsl")); },
     [](LspProcess& server, const fs::path& root) { open_including(server, root / "pipe.wgsl"); },
     [](const fs::path& root) -> std::optional<std::string> {
         return "I/O error reading " + (root / "pipe.wgsl").string() + ": not a regular file";
     }},
    {"fifo_configuration", true, [](const fs::path& root) { ASSERT_TRUE(make_fifo(root / "trovik.json")); },
     [](LspProcess&, const fs::path&) {}, [](const fs::path&) -> std::optional<std::string> { return std::nullopt; }},
    {"dev_zero_include", true, [](const fs::path&) {},
     [](LspProcess& server, const fs::path&) { open_including(server, "/dev/zero"); },
     [](const fs::path&) -> std::optional<std::string> { return "I/O error reading /dev/zero: not a regular file"; }},
    {"file_over_the_limit", false,
     [](const fs::path& root) {
         // Sparse: the size alone refuses it, nothing is written or read.
         { std::ofstream(root / "big.wgsl"); }
         fs::resize_file(root / "big.wgsl", preprocess::kMaxFileBytes + 1);
     },
     [](LspProcess& server, const fs::path& root) { open_including(server, root / "big.wgsl"); },
     [](const fs::path& root) -> std::optional<std::string> {
         return "I/O error reading " + (root / "big.wgsl").string() + ": file too large: 67108865 bytes, limit 64 MiB";
     }},
    {"include_fan_out", false,
     [](const fs::path& root) {
         // Each file includes the next twice, without "#pragma once": 2^30
         // inclusions unless the run is bounded.
         for (int i = 0; i < 30; ++i) {
             std::ofstream(root / ("f" + std::to_string(i) + ".wgsl"))
                 << "#include \"f" << i + 1 << ".wgsl\"\n#include \"f" << i + 1 << ".wgsl\"\n";
         }
         std::ofstream(root / "f30.wgsl") << "const x = 1;\n";
     },
     [](LspProcess& server, const fs::path& root) { open_including(server, root / "f0.wgsl"); },
     [](const fs::path& root) -> std::optional<std::string> {
         return (root / "f27.wgsl").string() + ":1: too many includes (more than 65536)";
     }},
    {"lone_surrogate_in_did_open", false, [](const fs::path&) {},
     [](LspProcess& server, const fs::path&) { server.send_raw(did_open_frame(R"(fn f() {}\n// \ud83d half a pair)")); },
     [](const fs::path&) -> std::optional<std::string> { return ""; }},
    {"error_response_with_code_1", false, [](const fs::path&) {},
     [](LspProcess& server, const fs::path&) {
         server.send({{"jsonrpc", "2.0"}, {"id", 99}, {"error", {{"code", 1}, {"message", "client trouble"}}}});
     },
     [](const fs::path&) -> std::optional<std::string> { return std::nullopt; }},
};

class ProcessHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(ProcessHostile, EndsWithItsAnswerAndTheServerGoesOn) {
    const Hostile& c = GetParam();
#ifdef _WIN32
    if (c.posix_only) GTEST_SKIP() << "special files are POSIX only";
#endif
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    c.prepare(root);
    if (::testing::Test::HasFatalFailure()) return;
    LspProcess server(root);
    ASSERT_TRUE(server.initialize({{"capabilities", json::object()}, {"rootUri", path_to_uri(root)}}));
    c.send(server, root);
    if (const auto expected = c.message(root)) {
        const auto published = server.diagnostics_for(kDocument);
        ASSERT_TRUE(published) << server.stderr_text();
        const json& diagnostics = (*published)["params"]["diagnostics"];
        if (expected->empty()) {
            EXPECT_EQ(diagnostics, json::array());
        } else {
            ASSERT_EQ(diagnostics.size(), 1u) << diagnostics;
            EXPECT_EQ(diagnostics[0]["message"], *expected);
        }
    }
    ASSERT_TRUE(server.request(7, "textDocument/formatting",
                               {{"textDocument", {{"uri", kDocument}}},
                                {"options", {{"tabSize", 4}, {"insertSpaces", true}}}}));
    const auto answer = server.response(7);
    ASSERT_TRUE(answer) << server.stderr_text();
    EXPECT_TRUE((*answer)["result"].is_array()) << *answer;
    EXPECT_EQ(server.stderr_text().find("Loaded config"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ProcessHostile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST(ProcessHostileClient, ClosedStandardOutputEndsTheServerWithStatusOne) {
    TempDir dir;
    LspProcess server(dir.path(), {}, /*stdout_closed=*/true);
    ASSERT_TRUE(server.request(1, "initialize", {{"capabilities", json::object()}}));
    ASSERT_TRUE(server.notify("initialized", json::object()));
    // The first failed write ends the writer; the next send of the loop
    // then fails. Requests go on until the server has ended (a loaded
    // machine may take many rounds, so the bound is a generous time).
    std::optional<int> status;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int id = 2; !status && std::chrono::steady_clock::now() < give_up; ++id) {
        server.request(id, "textDocument/formatting",
                       {{"textDocument", {{"uri", kDocument}}}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}});
        status = server.wait_exit(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(status, 1) << server.stderr_text();
    EXPECT_NE(server.stderr_text().find("Server error: sending on a disconnected channel"), std::string::npos)
        << server.stderr_text();
}

}  // namespace
}  // namespace trovik::lsp::testing
