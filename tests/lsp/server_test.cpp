/*
 * Unit tests for helpers the server uses. They cover finding the word at a cursor, choosing the
 * workspace root from initialize params, and salvaging roots from params that fail to decode. They
 * also cover matching a request or notification to a method and decoding its params, and the
 * capability JSON with the position encoding it names. Each test feeds literal inputs, mostly from
 * tables of cases, and compares exact outputs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "lsp/capabilities.h"
#include "lsp/path_text.h"
#include "lsp/protocol/text_document_position_params.h"
#include "lsp/server.h"

namespace trovik::lsp {
namespace {

TEST(WordAtPosition, IdentifierRunAroundTheCursor) {
    struct Case {
        const char* text;
        std::uint32_t line;
        std::uint32_t character;
        std::optional<std::string_view> word;
    };
    // A word is a run of letters, digits and _ that holds the cursor or ends just before it. For
    // example, at character 9 of "let alpha = 1;" the cursor is on the blank after alpha, so alpha
    // is returned; "a + b" at 2 has a blank before the cursor and gives nothing.
    const Case cases[] = {
        {"let alpha = 1;", 0, 4, "alpha"},
        {"let alpha = 1;", 0, 6, "alpha"},
        {"let alpha = 1;", 0, 9, "alpha"},    // on the blank right after it
        {"a+b", 0, 1, "a"},                   // on "+": the bytes before count
        {"a + b", 0, 2, std::nullopt},
        {"x\nfoo_1", 1, 5, std::nullopt},     // at the end of the line
        {"x\nfoo_1", 1, 4, "foo_1"},
        {"x\r\nfoo\r\n", 1, 3, std::nullopt}, // "\r" is not part of the line
        {"one\n", 1, 0, std::nullopt},        // no line after the final "\n"
        {"\xC3\xA9t\xC3\xA9", 0, 2, "t"},     // non-ASCII bytes end words
        {"", 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(word_at_position(c.text, c.line, c.character), c.word)
            << c.text << " @" << c.line << ":" << c.character;
    }
}

// Sets only the two root members and leaves every other member at its default.
InitializeParams params_with(std::optional<std::string> root_uri, std::optional<std::string> root_path) {
    InitializeParams params;
    if (root_uri) params.root_uri = Uri::parse(*root_uri);
    params.root_path = std::move(root_path);
    return params;
}

TEST(RootFromParams, FileUriThenRootPathThenCurrentDirectory) {
    // A file URI wins over rootPath. Its path is percent-decoded, so my%20dir becomes "my dir",
    // and c%3A becomes C: with the drive letter in upper case.
    EXPECT_EQ(path_text(root_from_params(params_with("file:///C:/work", std::nullopt))), "C:/work");
    EXPECT_EQ(path_text(root_from_params(params_with("file:///home/w", "D:/proj"))), "/home/w");
    EXPECT_EQ(path_text(root_from_params(params_with("file:///home/me/my%20dir", std::nullopt))), "/home/me/my dir");
    EXPECT_EQ(path_text(root_from_params(params_with("file:///c%3A/work", std::nullopt))), "C:/work");
    // A non-file scheme, and FILE in upper case, both fall back to rootPath.
    EXPECT_EQ(path_text(root_from_params(params_with("untitled:x", "D:/proj"))), "D:/proj");
    EXPECT_EQ(path_text(root_from_params(params_with("FILE:///x", "D:/proj"))), "D:/proj");
    // With neither root present, the current directory is used.
    EXPECT_EQ(root_from_params(params_with(std::nullopt, std::nullopt)), std::filesystem::current_path());
}

TEST(DecodeInitializeParams, UsableRootsSurviveParamsThatDoNotDecode) {
    // "capabilities" is missing, and processId has the wrong type.
    const auto params = decode_initialize_params(
        {{"processId", "x"}, {"rootUri", "file:///w/root"}, {"rootPath", "/other"}});
    // The whole decode fails, yet the roots that are well-formed are still read.
    ASSERT_TRUE(params.root_uri);
    EXPECT_EQ(params.root_uri->str(), "file:///w/root");
    EXPECT_EQ(params.root_path, "/other");

    // A rootUri that is not a URI and a rootPath that is not a string are both dropped without
    // failing the call.
    const auto unusable = decode_initialize_params({{"rootUri", "not a uri"}, {"rootPath", 5}});
    EXPECT_FALSE(unusable.root_uri);
    EXPECT_FALSE(unusable.root_path);
    // Params that are not an object yield no roots.
    EXPECT_FALSE(decode_initialize_params(nlohmann::json::array()).root_uri);

    const auto good = decode_initialize_params({{"capabilities", nlohmann::json::object()}, {"rootPath", "/p"}});
    EXPECT_EQ(good.root_path, "/p");
}

TEST(CastRequest, GivesMismatchesBackAndDecodesMatches) {
    const Request request{.id = RequestId{std::int64_t{7}}, .method = "textDocument/hover",
                          .params = {{"textDocument", {{"uri", "file:///a.wgsl"}}},
                                     {"position", {{"line", 1}, {"character", 2}}}}};
    // On a method mismatch, the error carries the request's own method and params unchanged.
    auto other = cast_request<TextDocumentPositionParams>(request, "textDocument/definition");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().method, "textDocument/hover");
    EXPECT_EQ(other.error().params, request.params);

    auto hover = cast_request<TextDocumentPositionParams>(request, "textDocument/hover");
    ASSERT_TRUE(hover);
    EXPECT_EQ(hover->id, request.id);
    ASSERT_TRUE(hover->params);
    EXPECT_EQ(hover->params->position, (Position{1, 2}));

    const Notification notification{.method = "textDocument/didClose", .params = {{"textDocument", {}}}};
    // The method matches, so the outer result is set, but the params lack a uri and position, so
    // the inner one is empty.
    auto close = cast_notification<TextDocumentPositionParams>(notification, "textDocument/didClose");
    ASSERT_TRUE(close);
    EXPECT_FALSE(*close);  // matched, but the params do not decode
}

TEST(ServerCapabilities, ExactJsonForm) {
    nlohmann::json expected = {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync", 1},
        {"hoverProvider", true},
        {"completionProvider", {{"triggerCharacters", {".", "#", "<", "\""}}}},
        {"definitionProvider", true},
        {"documentSymbolProvider", true},
        {"documentFormattingProvider", true},
        {"foldingRangeProvider", true},
        {"semanticTokensProvider",
         {{"legend",
           {{"tokenTypes", {"function", "type", "variable", "parameter", "keyword", "comment", "macro", "string",
                            "number", "decorator"}},
            {"tokenModifiers", nlohmann::json::array()}}},
          {"full", true}}},
    };
    // The two encodings produce the same JSON except for positionEncoding.
    EXPECT_EQ(server_capabilities_json(PositionEncoding::utf16), expected);
    expected["positionEncoding"] = "utf-8";
    EXPECT_EQ(server_capabilities_json(PositionEncoding::utf8), expected);
}

TEST(PositionEncodingChoice, Utf8OnlyWhenTheClientOffersIt) {
    // UTF-8 is chosen only when the client's positionEncodings list holds the string utf-8, in any
    // position. Any other input gives UTF-16, including a list with only other strings, a single
    // string, or a null general.
    const auto choice = [](const nlohmann::json& capabilities) {
        return choose_position_encoding(
            decode_initialize_params({{"capabilities", capabilities}}).position_encodings);
    };
    using enum PositionEncoding;
    EXPECT_EQ(choice(nlohmann::json::object()), utf16);
    EXPECT_EQ(choice({{"general", {{"positionEncodings", {"utf-16"}}}}}), utf16);
    EXPECT_EQ(choice({{"general", {{"positionEncodings", {"utf-32", "utf-16"}}}}}), utf16);
    EXPECT_EQ(choice({{"general", {{"positionEncodings", {"utf-16", "utf-8"}}}}}), utf8);
    EXPECT_EQ(choice({{"general", {{"positionEncodings", {7, "utf-8"}}}}}), utf8);  // other entries ignored
    EXPECT_EQ(choice({{"general", {{"positionEncodings", "utf-8"}}}}), utf16);      // not a list
    EXPECT_EQ(choice({{"general", nullptr}}), utf16);
}

}  // namespace
}  // namespace trovik::lsp
