/*
 * Tests handle_shutdown over an in-memory connection. A request other than shutdown is left alone
 * and reported as not handled. A shutdown request is answered with a null result, and then the
 * next client message must be the exit notification, which must arrive within the given timeout.
 * handle_shutdown reads the server receiver before it returns, so each test queues client
 * messages, or closes one side, before calling it. Failures come back as an error whose message
 * says what went wrong.
 */
#include "lsp/transport/shutdown.h"

#include <chrono>

#include <gtest/gtest.h>

namespace trovik::lsp {
namespace {

using namespace std::chrono_literals;

// The shutdown request used by most tests; its id 5 is checked against the id of the response.
const Request kShutdown{RequestId(std::int64_t{5}), "shutdown", nullptr};

TEST(Shutdown, OtherRequestsPassThroughUntouched) {
  auto [server, client] = make_memory_connection();
  ASSERT_TRUE(client.sender.send(Notification{"exit", nullptr}));
  // A true result holding false means the request was not handled: the queued exit must stay
  // unread and nothing may be written back.
  auto result = handle_shutdown(server, Request{RequestId(std::int64_t{1}), "textDocument/hover", nullptr}, 1ms);
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_EQ(client.receiver.recv_for(1ms).error(), RecvTimeoutError::timeout);  // nothing answered
  EXPECT_TRUE(is_notification(server.receiver.recv().value(), "exit"));        // nothing taken
}

TEST(Shutdown, AnswersWithNullAndEndsOnExit) {
  auto [server, client] = make_memory_connection();
  ASSERT_TRUE(client.sender.send(Notification{"exit", nullptr}));
  auto result = handle_shutdown(server, kShutdown, 1s);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
  auto response = std::get<Response>(client.receiver.recv().value());
  EXPECT_EQ(response.id, RequestId(std::int64_t{5}));
  EXPECT_TRUE(response.result.is_null());
  EXPECT_FALSE(response.error);
}

TEST(Shutdown, ErrorsWhenExitDoesNotFollow) {
  {
    auto [server, client] = make_memory_connection();
    // Nothing is queued, so only the 20ms wait can end the call, which keeps the test short.
    auto result = handle_shutdown(server, kShutdown, 20ms);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "timed out waiting for exit notification");
  }
  {
    auto [server, client] = make_memory_connection();
    // Closing the client's sender disconnects the server's receiver, so the call fails at once
    // rather than after the 1s timeout.
    client.sender.close();
    auto result = handle_shutdown(server, kShutdown, 1s);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "channel disconnected waiting for exit notification");
  }
  {
    auto [server, client] = make_memory_connection();
    // Any message other than exit ends shutdown with an error, even a notification, and the error
    // quotes that message in a debug-like form.
    ASSERT_TRUE(client.sender.send(Notification{"textDocument/didChange", nullptr}));
    auto result = handle_shutdown(server, kShutdown, 1s);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              R"(unexpected message during shutdown: Notification { method: "textDocument/didChange", params: null })");
  }
}

TEST(Shutdown, AFailedAnswerIsIgnored) {
  auto [server, client] = make_memory_connection();
  ASSERT_TRUE(client.sender.send(Notification{"exit", nullptr}));
  client.receiver.close();  // the writer has gone
  // The response cannot be delivered, but the call still succeeds because the queued exit is read.
  auto result = handle_shutdown(server, kShutdown, 1s);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
}

}  // namespace
}  // namespace trovik::lsp
