/*
 * Tests initialize_handshake, which runs the start of an LSP session over an in-memory connection.
 * The client end queues messages before the call, and the server end is read until an initialize
 * request arrives. That request is answered with the given capabilities and its params are
 * returned; the next message must then be the initialized notification. Early requests get a
 * ServerNotInitialized error response and other early notifications are dropped. An early exit, a
 * response, a wrong follow-up or the end of input makes the call fail, with a message naming what
 * arrived.
 */
#include "lsp/transport/handshake.h"

#include <chrono>

#include <gtest/gtest.h>

#include "lsp/transport/response_error.h"

namespace trovik::lsp {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The default params of nullptr appear as "params: null" in the debug text that the errors quote.
Request request(std::int64_t id, const char* method, Json params = nullptr) {
  return Request{RequestId(id), method, std::move(params)};
}

const Json kCapabilities = {{"hoverProvider", true}};

TEST(Handshake, AnswersInitializeWithCapabilitiesAndGivesItsParams) {
  auto [server, client] = make_memory_connection();
  ASSERT_TRUE(client.sender.send(request(1, "initialize", {{"rootUri", "file:///w"}})));
  // Both messages are queued before the call, so the handshake reads them without another thread.
  ASSERT_TRUE(client.sender.send(Notification{"initialized", Json::object()}));

  auto params = initialize_handshake(server, kCapabilities);
  ASSERT_TRUE(params) << params.error().message;
  EXPECT_EQ((*params)["rootUri"], "file:///w");

  auto response = std::get<Response>(client.receiver.recv().value());
  EXPECT_EQ(response.id, RequestId(std::int64_t{1}));
  EXPECT_EQ(response.result, Json({{"capabilities", kCapabilities}}));
}

TEST(Handshake, RequestsBeforeInitializeGetServerNotInitializedAndNotificationsAreDropped) {
  auto [server, client] = make_memory_connection();
  ASSERT_TRUE(client.sender.send(request(1, "shutdown")));
  ASSERT_TRUE(client.sender.send(Notification{"textDocument/didOpen", Json::object()}));
  // An initialized notification before initialize is dropped like any other notification and does
  // not count for the later step.
  ASSERT_TRUE(client.sender.send(Notification{"initialized", nullptr}));
  ASSERT_TRUE(client.sender.send(request(2, "initialize", Json::object())));
  ASSERT_TRUE(client.sender.send(Notification{"initialized", nullptr}));

  ASSERT_TRUE(initialize_handshake(server, kCapabilities));

  auto refused = std::get<Response>(client.receiver.recv().value());
  EXPECT_EQ(refused.id, RequestId(std::int64_t{1}));
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, error_code::kServerNotInitialized);
  // The error text embeds debug_string of the refused request.
  EXPECT_EQ(refused.error->message, R"(expected initialize request, got Request { id: 1, method: "shutdown", params: null })");
  // The only other answer is the one to initialize.
  EXPECT_EQ(std::get<Response>(client.receiver.recv().value()).id, RequestId(std::int64_t{2}));
  // A timeout here shows nothing else was sent: the dropped notifications got no reply.
  EXPECT_EQ(client.receiver.recv_for(1ms).error(), RecvTimeoutError::timeout);
}

struct HandshakeFailure {
  const char* name;
  std::vector<Message> sent;
  std::string error;
};

class HandshakeFails : public testing::TestWithParam<HandshakeFailure> {};

TEST_P(HandshakeFails, WithTheErrorText) {
  auto [server, client] = make_memory_connection();
  for (const auto& message : GetParam().sent) ASSERT_TRUE(client.sender.send(message));
  // With no sender left, the handshake's wait ends in the disconnected error instead of blocking.
  client.sender.close();  // end of input after the messages
  auto result = initialize_handshake(server, kCapabilities);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, HandshakeFails,
    testing::Values(
        HandshakeFailure{"end_of_input_before_initialize", {}, "disconnected channel"},
        HandshakeFailure{"exit_before_initialize",
                         {Notification{"exit", nullptr}},
                         R"(expected initialize request, got Notification { method: "exit", params: null })"},
        HandshakeFailure{"response_before_initialize",
                         {make_result_response(RequestId(std::int64_t{9}), nullptr)},
                         R"(expected initialize request, got Response { id: 9, result: null })"},
        HandshakeFailure{"end_of_input_after_initialize",
                         {request(1, "initialize", Json::object())},
                         "disconnected channel"},
        HandshakeFailure{"request_instead_of_initialized",
                         {request(1, "initialize", Json::object()), request(2, "textDocument/hover")},
                         R"(expected initialized notification, got: Request { id: 2, method: "textDocument/hover", params: null })"},
        HandshakeFailure{"other_notification_instead_of_initialized",
                         {request(1, "initialize", Json::object()), Notification{"exit", nullptr}},
                         R"(expected initialized notification, got: Notification { method: "exit", params: null })"}),
    [](const testing::TestParamInfo<HandshakeFailure>& info) { return std::string(info.param.name); });

TEST(Handshake, RequestInsteadOfInitializedGetsNoAnswer) {
  auto [server, client] = make_memory_connection();
  ASSERT_TRUE(client.sender.send(request(1, "initialize", Json::object())));
  ASSERT_TRUE(client.sender.send(request(2, "textDocument/hover")));
  ASSERT_FALSE(initialize_handshake(server, kCapabilities));
  // The initialize answer goes out before the bad follow-up is seen, and the hover request itself
  // is never answered.
  EXPECT_EQ(std::get<Response>(client.receiver.recv().value()).id, RequestId(std::int64_t{1}));
  EXPECT_EQ(client.receiver.recv_for(1ms).error(), RecvTimeoutError::timeout);
}

}  // namespace
}  // namespace trovik::lsp
