/*
 * Tests start_stream_transport, which reads Content-Length framed JSON from an input stream into
 * connection.receiver and writes whatever is sent on connection.sender to an output stream. Each
 * test reads what it needs, closes the connection and then joins the transport's threads, whose
 * result carries any reading or writing error. frame builds input with the same header format, and
 * read_all parses the output with read_message and message_to_json from framing.h, so the written
 * messages can be compared as JSON.
 */
#include "lsp/transport/transport.h"

#include <sstream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include "lsp/transport/framing.h"

namespace trovik::lsp {
namespace {

using Json = nlohmann::json;

// For example, {{"a", 1}} dumps to {"a":1}, 7 bytes, giving "Content-Length: 7\r\n\r\n{"a":1}".
std::string frame(const Json& body) {
  std::string text = body.dump();
  return "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

std::vector<Json> read_all(const std::string& output) {
  std::istringstream in(output);
  std::vector<Json> messages;
  // The loop ends on a failed read and also on an empty inner value, so only messages read before
  // either are returned.
  while (auto message = read_message(in)) {
    if (!*message) break;
    messages.push_back(message_to_json(**message));
  }
  return messages;
}

TEST(StreamTransport, ReaderStopsAfterExitAndWriterFlushesEverythingBeforeJoin) {
  // The third message comes after exit and must never reach the receiver.
  std::istringstream in(frame({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "shutdown"}}) +
                        frame({{"jsonrpc", "2.0"}, {"method", "exit"}}) +
                        frame({{"jsonrpc", "2.0"}, {"method", "after-exit"}}));
  std::ostringstream out;
  auto transport = start_stream_transport(in, out);

  auto first = transport.connection.receiver.recv();
  ASSERT_TRUE(first);
  EXPECT_EQ(std::get<Request>(*first).method, "shutdown");
  // Responses with ids and results 0, 1 and 2 are sent while reading is still going on; all three
  // must appear in the output after join.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(transport.connection.sender.send(make_result_response(RequestId(std::int64_t{i}), i)));
  }
  EXPECT_TRUE(is_notification(transport.connection.receiver.recv().value(), "exit"));
  // After exit the receiver yields nothing more, so "after-exit" is never delivered.
  EXPECT_FALSE(transport.connection.receiver.recv());  // nothing after exit is read

  // The connection is closed before join; join must succeed here because neither the input nor the
  // output failed.
  transport.connection.close();
  ASSERT_TRUE(transport.threads.join());
  auto written = read_all(out.str());
  // Exactly three frames were written, and the last one is checked to show that order and content
  // were kept.
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[2], Json::parse(R"({"jsonrpc":"2.0","id":2,"result":2})"));
}

TEST(StreamTransport, UnreadableMessageClosesTheChannelAndJoinReportsIt) {
  // One valid message followed by a header whose length is not a number.
  std::istringstream in(frame({{"jsonrpc", "2.0"}, {"method", "one"}}) + "Content-Length: x\r\n\r\n");
  std::ostringstream out;
  auto transport = start_stream_transport(in, out);
  EXPECT_TRUE(is_notification(transport.connection.receiver.recv().value(), "one"));
  // The bad header ends reading, so the receiver gives nothing after "one".
  EXPECT_FALSE(transport.connection.receiver.recv());
  transport.connection.close();
  auto joined = transport.threads.join();
  ASSERT_FALSE(joined);
  // Only part of the error message is checked, so the rest of its wording may change.
  EXPECT_NE(joined.error().message.find("invalid Content-Length"), std::string::npos);
}

// An output that refuses every write, as a closed pipe does.
class BrokenBuffer : public std::streambuf {
 protected:
  // overflow returning eof and xsputn writing nothing make both single-character and bulk writes
  // fail.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(StreamTransport, SendsFailOnceTheWriterHasGone) {
  std::istringstream in("");
  BrokenBuffer broken;
  std::ostream out(&broken);
  auto transport = start_stream_transport(in, out);
  bool failed = false;
  // Early sends may be accepted before the writer has tried the broken output, so the loop sends
  // up to 100 times and stops at the first refused send.
  for (int i = 0; i < 100 && !failed; ++i) {
    auto sent = transport.connection.sender.send(Notification{"n", nullptr});
    if (!sent) {
      failed = true;
      EXPECT_EQ(sent.error().message(), "sending on a disconnected channel");
    }
  }
  EXPECT_TRUE(failed);
  transport.connection.close();
  // join fails because the output refused the writer.
  EXPECT_FALSE(transport.threads.join());
}

}  // namespace
}  // namespace trovik::lsp
