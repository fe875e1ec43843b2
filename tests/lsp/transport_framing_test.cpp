/*
 * Drives read_message and write_message over string streams. read_message takes one Content-Length
 * framed message and gives an expected value: an error with a message, an empty optional when
 * input ends cleanly between messages, or the parsed Message. Bad headers, bad bodies and missing
 * bytes come back as errors whose text the parameterised cases match by substring. Writing and
 * then reading reproduces the same JSON.
 */
#include "lsp/transport/framing.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace trovik::lsp {
namespace {

// The length is body.size(), so it counts bytes, not characters.
std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(Framing, ReadsConsecutiveMessagesAndEndsCleanlyAtEndOfInput) {
  // The second header is lower case, has extra blanks after the colon and adds a Content-Type
  // line. Its length of 48 is the 47-byte JSON plus one trailing space.
  std::istringstream in(frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})") +
                        "content-length:   48\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n" +
                        R"({"jsonrpc":"2.0","method":"exit","params":null})" + " ");
  auto first = read_message(in);
  ASSERT_TRUE(first && *first) << (first ? "" : first.error().message);
  EXPECT_EQ(std::get<Request>(**first).method, "initialize");
  auto second = read_message(in);
  ASSERT_TRUE(second && *second) << (second ? "" : second.error().message);
  EXPECT_TRUE(is_notification(**second, "exit"));
  // The trailing blank was part of the second body, so the input now ends cleanly.
  auto end = read_message(in);
  ASSERT_TRUE(end);
  // A successful read that holds no message marks the clean end, unlike an error.
  EXPECT_FALSE(*end);
}

TEST(Framing, BodyMayContainNewlinesAndMultiByteText) {
  // The body holds a raw newline between members, and the escaped \r\n inside the string value
  // decodes to real CR and LF bytes.
  std::string body = "{\"jsonrpc\":\"2.0\",\"method\":\"m\",\n\"params\":{\"t\":\"\xC3\xA9\\r\\n\"}}";
  std::istringstream in(frame(body));
  auto message = read_message(in);
  ASSERT_TRUE(message && *message);
  EXPECT_EQ(std::get<Notification>(**message).params["t"], "\xC3\xA9\r\n");
}

// String values land where they were written, in objects nested in arrays
// and back, and a body much larger than one read piece arrives whole.
TEST(Framing, StringValuesKeepTheirPlacesInNestedValues) {
  const std::string big(300 * 1024, 'x');
  nlohmann::json params = {{"a", "1"},
                           {"list", {"2", {{"k", "3"}, {"deep", {"4", "5"}}}, "6"}},
                           {"z", big},
                           {"after", {{"m", "7"}}}};
  const std::string body = nlohmann::json{{"jsonrpc", "2.0"}, {"method", "m"}, {"params", params}}.dump();
  std::istringstream in(frame(body));
  auto message = read_message(in);
  ASSERT_TRUE(message && *message) << (message ? "" : message.error().message);
  // The whole params object is compared, so any dropped or misplaced string fails the equality.
  EXPECT_EQ(std::get<Notification>(**message).params, params);
}

TEST(Framing, LoneSurrogateEscapesDecodeAsReplacementCharacter) {
  // What JSON.stringify sends for half of a pair, high or low; a whole pair
  // and an escaped backslash before "u" stay as they are.
  std::istringstream in(
      frame(R"({"jsonrpc":"2.0","method":"m","params":{"t":"a\ud83d|\uDE00b|\ud83d\ude00|\\ud83d|\ud83d\ud83d\ude00"}})"));
  auto message = read_message(in);
  ASSERT_TRUE(message && *message) << (message ? "" : message.error().message);
  EXPECT_EQ(std::get<Notification>(**message).params["t"],
            "a\xEF\xBF\xBD|\xEF\xBF\xBD" "b|\xF0\x9F\x98\x80|\\ud83d|\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

struct BadStream {
  const char* name;
  std::string input;
  std::string error_part;
};

class FramingRejects : public testing::TestWithParam<BadStream> {};

// Each case must fail outright, not yield a message or a clean end, and the error text need only
// contain error_part.
TEST_P(FramingRejects, WithAnIoError) {
  std::istringstream in(GetParam().input);
  auto message = read_message(in);
  ASSERT_FALSE(message) << "accepted " << GetParam().name;
  EXPECT_NE(message.error().message.find(GetParam().error_part), std::string::npos) << message.error().message;
}

// A minimal valid notification, used as the body after broken headers so that only the header is
// at fault.
const std::string kNote = R"({"jsonrpc":"2.0","method":"m"})";

// A number too big for any integer type is reported as over the limit, not as invalid. A zero
// length fails as a malformed body because empty text is not JSON. [1,2] is valid JSON but no
// message. The NUL case adds a zero byte and an x after a valid body. 70 KiB with no line end
// stops as an overlong header.
INSTANTIATE_TEST_SUITE_P(
    BadInput, FramingRejects,
    testing::Values(
        BadStream{"no_content_length", "Content-Type: x\r\n\r\n" + kNote, "missing Content-Length"},
        BadStream{"not_a_number", "Content-Length: 12a\r\n\r\n" + kNote, "invalid Content-Length"},
        BadStream{"negative", "Content-Length: -5\r\n\r\n" + kNote, "invalid Content-Length"},
        BadStream{"empty_value", "Content-Length:\r\n\r\n" + kNote, "invalid Content-Length"},
        BadStream{"over_bound", "Content-Length: 67108865\r\n\r\n{}", "exceeds the limit"},
        BadStream{"huge_number", "Content-Length: 99999999999999999999999999\r\n\r\n{}", "exceeds the limit"},
        BadStream{"header_without_colon", "Content-Length 5\r\n\r\n{}", "invalid header line"},
        BadStream{"duplicate_length", "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", "duplicate"},
        BadStream{"eof_in_header", "Content-Length: 2\r\n", "end of input in message header"},
        BadStream{"eof_in_body", "Content-Length: 100\r\n\r\n{\"a\":", "end of input in message body"},
        // A body at the bound is announced but never sent: the reader must fail
        // on the missing bytes, not set aside 64 MiB for them.
        BadStream{"bound_announced_not_sent", "Content-Length: 67108864\r\n\r\n{}", "end of input in message body"},
        BadStream{"not_json", frame("{not json}"), "malformed message body"},
        BadStream{"zero_length", "Content-Length: 0\r\n\r\n", "malformed message body"},
        BadStream{"invalid_utf8", frame("{\"method\":\"\xFF\"}"), "malformed message body"},
        BadStream{"duplicate_member", frame(R"({"method":"a","method":"b"})"), "duplicate member"},
        BadStream{"too_deep", frame(std::string(300, '[') + std::string(300, ']')), "nested deeper"},
        BadStream{"not_a_message", frame("[1,2]"), "malformed message"},
        BadStream{"nul_after_the_value", frame(kNote + std::string("\0x", 2)), "NUL byte"},
        BadStream{"endless_header", std::string(70 * 1024, 'x'), "header longer"}),
    [](const testing::TestParamInfo<BadStream>& info) { return std::string(info.param.name); });

TEST(Framing, WriteThenReadGivesTheSameMessage) {
  std::stringstream stream;
  Message sent = Request{RequestId("abc"), "textDocument/hover", {{"position", {{"line", 1}}}}};
  ASSERT_TRUE(write_message(stream, sent));
  EXPECT_TRUE(stream.str().starts_with("Content-Length: "));
  auto read = read_message(stream);
  ASSERT_TRUE(read && *read);
  // Compared in JSON form, so the string id, the method and the nested params must all survive the
  // round trip.
  EXPECT_EQ(message_to_json(**read), message_to_json(sent));
}

TEST(Framing, WritingInvalidUtf8TextReplacesItInsteadOfFailing) {
  std::ostringstream out;
  Message sent = Notification{"n", {{"text", "bad \xFF byte"}}};
  // Writing succeeds although the text is not valid UTF-8; the bad byte is swapped for the
  // replacement character in the output.
  ASSERT_TRUE(write_message(out, sent));
  EXPECT_NE(out.str().find("bad \xEF\xBF\xBD byte"), std::string::npos);
}

}  // namespace
}  // namespace trovik::lsp
