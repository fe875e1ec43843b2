// trovik-lsp on Windows with URIs as VS Code sends them there: a lower-case
// drive letter with its colon escaped ("file:///c%3A/Users/..."), blanks as
// %20. The document opens from disk, its includes resolve next to it, a
// package from a trovik.json that names a Windows path resolves, and the
// definition answers are URIs a client can open.

#include <cctype>
#include <filesystem>

#include <gtest/gtest.h>

#include "lsp/workspace.h"
#include "process_harness.h"

namespace trovik::lsp::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The URI of an absolute Windows path as VS Code writes it.
std::string vscode_uri(const fs::path& path) {
    const std::string text = path.generic_string();
    std::string uri = "file:///";
    uri += static_cast<char>(std::tolower(static_cast<unsigned char>(text.at(0))));
    uri += "%3A";
    for (const char c : text.substr(2)) {
        if (c == ' ') uri += "%20";
        else uri += c;
    }
    return uri;
}

// Whether `uri` is a file URI that names the file at `path`, written as a
// client expects one: forward slashes only, the drive after "file:///".
::testing::AssertionResult names_file(const std::string& uri, const fs::path& path) {
    if (uri.find('\\') != std::string::npos || uri.find(' ') != std::string::npos)
        return ::testing::AssertionFailure() << uri << " holds a backslash or a blank";
    if (!uri.starts_with("file:///") || uri.size() < 11 || !std::isalpha(static_cast<unsigned char>(uri[8])))
        return ::testing::AssertionFailure() << uri << " does not start with file:/// and a drive";
    const auto named = uri_to_path(uri);
    std::error_code error;
    if (!named || !fs::equivalent(*named, path, error))
        return ::testing::AssertionFailure() << uri << " does not name " << path.string();
    return ::testing::AssertionSuccess();
}

class ProcessWindowsUris : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dir_.path().root_name().string().size(), 2u) << "expected a drive: " << dir_.path().string();
        root_ = dir_.path() / "my shaders";
        common_ = dir_.write("my shaders/src/common.wgsl", "struct Light {\n    color: vec3<f32>,\n}\n");
        lib_ = dir_.write("my shaders/libs/pkg/lib.wgsl", "fn scale() -> f32 { return 2.0; }\n");
        main_ = dir_.write("my shaders/src/shader.wgsl", kMain);
        // The package path as a Windows user writes it: absolute, with backslashes.
        const json config = {{"packages", {{{"name", "pkg"}, {"path", (root_ / "libs" / "pkg").make_preferred().string()}}}}};
        dir_.write("my shaders/trovik.json", config.dump());

        uri_ = vscode_uri(main_);
        server_ = std::make_unique<LspProcess>(dir_.path());
        ASSERT_TRUE(server_->started()) << server_->start_error();
        ASSERT_TRUE(server_->initialize({{"capabilities", json::object()}, {"rootUri", vscode_uri(root_)}}));
        server_->did_open(uri_, kMain);
    }

    void TearDown() override {
        if (!server_ || !server_->started()) return;
        EXPECT_EQ(server_->shut_down(), 0);
    }

    json definition(std::uint32_t line, std::uint32_t character) {
        server_->request(++id_, "textDocument/definition",
                         {{"textDocument", {{"uri", uri_}}}, {"position", {{"line", line}, {"character", character}}}});
        const auto response = server_->response(id_);
        EXPECT_TRUE(response);
        return response ? (*response)["result"] : json();
    }

    static constexpr const char* kMain =
        "#include \"common.wgsl\"\n"                                   // 0
        "#include <pkg/lib.wgsl>\n"                                    // 1
        "@group(0) @binding(0) var<uniform> light: Light;\n"           // 2
        "@fragment\n"                                                  // 3
        "fn fs() -> @location(0) vec4<f32> {\n"                        // 4
        "    return vec4<f32>(light.color * scale(), 1.0);\n"          // 5
        "}\n";

    TempDir dir_;
    fs::path root_, common_, lib_, main_;
    std::string uri_;
    std::unique_ptr<LspProcess> server_;
    std::int64_t id_ = 0;
};

TEST_F(ProcessWindowsUris, DocumentCompilesWithItsIncludeAndPackage) {
    // Diagnostics come back for the client's own URI text; none means both
    // includes were found.
    const auto published = server_->diagnostics_for(uri_);
    ASSERT_TRUE(published);
    EXPECT_EQ((*published)["params"]["diagnostics"], json::array()) << published->dump();
    EXPECT_NE(server_->stderr_text().find("Loaded config from "), std::string::npos) << server_->stderr_text();
}

TEST_F(ProcessWindowsUris, DefinitionsAnswerUrisTheClientCanOpen) {
    ASSERT_TRUE(server_->diagnostics_for(uri_));
    const struct {
        const char* what;
        std::uint32_t line, character;
        const fs::path* file;
    } cases[] = {
        {"relative include", 0, 12, &common_},
        {"package include", 1, 12, &lib_},
        {"struct in the included file", 2, 45, &common_},
        {"function in the package", 5, 36, &lib_},
    };
    for (const auto& c : cases) {
        const json target = definition(c.line, c.character);
        ASSERT_TRUE(target.is_object()) << c.what << ": " << target.dump();
        EXPECT_TRUE(names_file(target["uri"].get<std::string>(), *c.file)) << c.what;
    }
    // A name declared in the document itself answers with the client's URI.
    EXPECT_EQ(definition(5, 22)["uri"], uri_);
}

}  // namespace
}  // namespace trovik::lsp::testing
