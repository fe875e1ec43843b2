/*
 * Checks message_from_json, which sorts a JSON object into a Request (id and method), a
 * Notification (method without id) or a Response (id with result or error). Also checks
 * message_to_json for the reverse and debug_string for log text. Ids may be strings or integers
 * within the signed 64-bit range, and a response may carry a null id.
 */
#include "lsp/transport/message.h"

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace trovik::lsp {
namespace {

using Json = nlohmann::json;

TEST(Message, ReadsTheThreeKinds) {
  auto request = message_from_json(Json::parse(R"({"jsonrpc":"2.0","id":"x7","method":"m","params":[1]})"));
  ASSERT_TRUE(request);
  EXPECT_EQ(std::get<Request>(*request).id, RequestId("x7"));
  EXPECT_EQ(std::get<Request>(*request).params, Json::array({1}));

  auto notification = message_from_json(Json::parse(R"({"jsonrpc":"2.0","method":"initialized"})"));
  ASSERT_TRUE(notification);
  // Missing params read as JSON null.
  EXPECT_TRUE(std::get<Notification>(*notification).params.is_null());

  auto result = message_from_json(Json::parse(R"({"jsonrpc":"2.0","id":4,"result":null})"));
  ASSERT_TRUE(result);
  EXPECT_EQ(std::get<Response>(*result).id, RequestId(std::int64_t{4}));
  EXPECT_FALSE(std::get<Response>(*result).error);

  auto error = message_from_json(
      Json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"bad","data":3}})"));
  ASSERT_TRUE(error);
  const auto& response = std::get<Response>(*error);
  // A null id gives a response whose id is empty.
  EXPECT_FALSE(response.id);
  ASSERT_TRUE(response.error);
  EXPECT_EQ(response.error->code, -32700);
  EXPECT_EQ(response.error->data, Json(3));

  // A client's error codes may be any integer, non-negative ones included.
  for (const char* code : {"0", "1", "1099511627776", "-9223372036854775808", "18446744073709551615"}) {
    auto any = message_from_json(Json::parse(fmt::format(R"({{"id":1,"error":{{"code":{},"message":"m"}}}})", code)));
    ASSERT_TRUE(any) << code << ": " << any.error();
    EXPECT_TRUE(std::get<Response>(*any).error) << code;
  }
  EXPECT_EQ(std::get<Response>(*message_from_json(Json::parse(R"({"id":1,"error":{"code":1,"message":"m"}})")))
                .error->code,
            1);
}

TEST(Message, RejectsWhatIsNotAJsonRpcMessage) {
  // Each is rejected in turn: a non-object, a wrong version, a non-string method, a request id
  // that is fractional, null, boolean or past the signed 64-bit maximum, string params, an id
  // alone, a result without id, and an error with a string code or no message.
  const char* cases[] = {
      R"([])",
      R"({"jsonrpc":"1.0","method":"m"})",
      R"({"method":5})",
      R"({"id":1.5,"method":"m"})",
      R"({"id":null,"method":"m"})",
      R"({"id":true,"result":1})",
      R"({"id":9223372036854775808,"method":"m"})",
      R"({"method":"m","params":"text"})",
      R"({"id":1})",
      R"({"result":1})",
      R"({"id":1,"error":{"code":"x","message":"m"}})",
      R"({"id":1,"error":{"code":1}})",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(message_from_json(Json::parse(text))) << text;
  }
}

TEST(Message, JsonFormLeavesOutNullParamsAndCarriesTheVersion) {
  // params is left out when null, while a null result is kept.
  EXPECT_EQ(message_to_json(Notification{"exit", nullptr}), Json::parse(R"({"jsonrpc":"2.0","method":"exit"})"));
  EXPECT_EQ(message_to_json(make_result_response(RequestId(std::int64_t{3}), nullptr)),
            Json::parse(R"({"jsonrpc":"2.0","id":3,"result":null})"));
  EXPECT_EQ(message_to_json(make_error_response(RequestId("a"), -32601, "method not found")),
            Json::parse(R"({"jsonrpc":"2.0","id":"a","error":{"code":-32601,"message":"method not found"}})"));
}

TEST(Message, DebugStringNamesKindIdMethodAndCutsHugeParams) {
  EXPECT_EQ(debug_string(Request{RequestId(std::int64_t{1}), "shutdown", nullptr}),
            R"(Request { id: 1, method: "shutdown", params: null })");
  EXPECT_EQ(debug_string(Notification{"exit", nullptr}), R"(Notification { method: "exit", params: null })");
  EXPECT_EQ(debug_string(make_result_response(RequestId("r"), 5)), R"(Response { id: "r", result: 5 })");

  // 100000 characters of params shrink below 2000 with an ellipsis, which keeps log lines for huge
  // messages short.
  std::string huge = debug_string(Notification{"n", {{"text", std::string(100000, 'a')}}});
  EXPECT_LT(huge.size(), 2000u);
  EXPECT_NE(huge.find("..."), std::string::npos);
}

}  // namespace
}  // namespace trovik::lsp
