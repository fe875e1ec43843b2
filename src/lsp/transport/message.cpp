/*
 * Converts between the Message variant and its JSON-RPC object form and renders messages for logs.
 * message_from_json decides the kind by which members are present: "method" makes a request or
 * notification, and "id" alone makes a response. The id, params and error are checked by small
 * readers that give a text naming the fault. Params and result are moved out of the parsed value
 * rather than copied. message_to_json builds the reverse form. debug_string renders each part
 * through short_dump so that log lines stay bounded.
 */
#include "lsp/transport/message.h"

#include <limits>

#include <fmt/format.h>

namespace trovik::lsp {
namespace {

using Json = nlohmann::json;

// Longest rendering of a JSON value inside a debug text; the rest is cut so
// that a huge message does not make a huge log line.
constexpr std::size_t kMaxDebugJson = 1000;

std::string short_dump(const Json& value) {
  // ensure_ascii escapes every non-ASCII character and replace turns invalid UTF-8 into a
  // replacement character, so the text is printable ASCII.
  std::string text = value.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
  if (text.size() > kMaxDebugJson) {
    // A 1500-byte dump keeps its first 1000 bytes followed by "...".
    text.resize(kMaxDebugJson);
    text += "...";
  }
  return text;
}

std::expected<RequestId, std::string> read_id(const Json& id) {
  // Floating numbers such as 1.0 are not integers here and are refused as ids.
  if (id.is_number_integer()) {
    // Parsed non-negative integers are held as unsigned, so 9223372036854775808 lands here and is
    // refused, while negative ids pass.
    if (id.is_number_unsigned() &&
        id.get<Json::number_unsigned_t>() >
            static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected("id out of range");
    }
    return RequestId(id.get<std::int64_t>());
  }
  if (id.is_string()) return RequestId(id.get<std::string>());
  return std::unexpected("id must be an integer or a string");
}

// Moves the params out of `object`: a document's text is not copied.
std::expected<Json, std::string> read_params(Json& object) {
  auto it = object.find("params");
  // A missing and a null params both read as null, which message_to_json then leaves out again.
  if (it == object.end() || it->is_null()) return Json(nullptr);
  if (!it->is_object() && !it->is_array()) return std::unexpected("params must be an object or an array");
  // Moving leaves a null in the object, which is not read again for params.
  return std::move(*it);
}

std::expected<ResponseError, std::string> read_error(const Json& error) {
  if (!error.is_object()) return std::unexpected("error must be an object");
  auto code = error.find("code");
  if (code == error.end() || !code->is_number_integer()) {
    return std::unexpected("error.code must be an integer");
  }
  auto message = error.find("message");
  if (message == error.end() || !message->is_string()) {
    return std::unexpected("error.message must be a string");
  }
  // Any integer is accepted; one beyond the 64-bit range is kept at its end.
  const std::int64_t value =
      code->is_number_unsigned() &&
              code->get<Json::number_unsigned_t>() >
                  static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())
          ? std::numeric_limits<std::int64_t>::max()
          : code->get<std::int64_t>();
  // With the check above, a code of 18446744073709551615 becomes INT64_MAX, and a code such as
  // -32601 is kept as is.
  ResponseError result{value, message->get<std::string>(), std::nullopt};
  // Any value under "data" is kept, a null included.
  if (auto data = error.find("data"); data != error.end()) result.data = *data;
  return result;
}

}  // namespace

Json message_to_json(const Message& message) {
  Json j = {{"jsonrpc", "2.0"}};
  if (const auto* request = std::get_if<Request>(&message)) {
    j["id"] = request_id_to_json(request->id);
    j["method"] = request->method;
    if (!request->params.is_null()) j["params"] = request->params;
  } else if (const auto* notification = std::get_if<Notification>(&message)) {
    j["method"] = notification->method;
    if (!notification->params.is_null()) j["params"] = notification->params;
  } else {
    const auto& response = std::get<Response>(message);
    // A response without an id is written with "id": null.
    j["id"] = response.id ? request_id_to_json(*response.id) : Json(nullptr);
    if (response.error) {
      // An error takes precedence; result is written only without one, even when it is null.
      j["error"] = *response.error;
    } else {
      j["result"] = response.result;
    }
  }
  return j;
}

std::expected<Message, std::string> message_from_json(Json json) {
  if (!json.is_object()) return std::unexpected("message must be a JSON object");
  // A missing "jsonrpc" is accepted; only a present value other than the string "2.0" is refused,
  // the number 2.0 included.
  if (auto version = json.find("jsonrpc"); version != json.end() && *version != "2.0") {
    return std::unexpected("jsonrpc must be \"2.0\"");
  }
  auto id = json.find("id");
  // "method" decides the kind even when "result" or "error" is also present.
  if (auto method = json.find("method"); method != json.end()) {
    if (!method->is_string()) return std::unexpected("method must be a string");
    auto params = read_params(json);
    if (!params) return std::unexpected(params.error());
    if (id == json.end()) return Message(Notification{method->get<std::string>(), std::move(*params)});
    // A present "id": null is refused here rather than read as a notification.
    auto request_id = read_id(*id);
    if (!request_id) return std::unexpected(request_id.error());
    return Message(Request{std::move(*request_id), method->get<std::string>(), std::move(*params)});
  }
  if (id == json.end()) return std::unexpected("message has neither method nor id");
  Response response;
  // A null id is allowed for a response and leaves its id empty.
  if (!id->is_null()) {
    auto response_id = read_id(*id);
    if (!response_id) return std::unexpected(response_id.error());
    response.id = std::move(*response_id);
  }
  auto error = json.find("error");
  auto result = json.find("result");
  // A null "error" counts as absent, and an error wins when both members are present.
  if (error != json.end() && !error->is_null()) {
    auto read = read_error(*error);
    if (!read) return std::unexpected(read.error());
    response.error = std::move(*read);
  } else if (result != json.end()) {
    response.result = std::move(*result);
  } else {
    return std::unexpected("response has neither result nor error");
  }
  return Message(std::move(response));
}

std::string debug_string(const Message& message) {
  if (const auto* request = std::get_if<Request>(&message)) {
    // The method goes through short_dump, so it appears quoted as a JSON string.
    return fmt::format("Request {{ id: {}, method: {}, params: {} }}", request_id_to_string(request->id),
                       short_dump(request->method), short_dump(request->params));
  }
  if (const auto* notification = std::get_if<Notification>(&message)) {
    return fmt::format("Notification {{ method: {}, params: {} }}", short_dump(notification->method),
                       short_dump(notification->params));
  }
  const auto& response = std::get<Response>(message);
  std::string id = response.id ? request_id_to_string(*response.id) : "null";
  if (response.error) {
    return fmt::format("Response {{ id: {}, error: {} }}", id, short_dump(Json(*response.error)));
  }
  return fmt::format("Response {{ id: {}, result: {} }}", id, short_dump(response.result));
}

bool is_notification(const Message& message, std::string_view method) {
  const auto* notification = std::get_if<Notification>(&message);
  // A request with the same method does not match.
  return notification != nullptr && notification->method == method;
}

}  // namespace trovik::lsp
