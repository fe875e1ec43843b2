/*
 * Builds responses: a result response carries no error, and an error response carries a null
 * result and an error without data.
 */
#include "lsp/transport/response.h"

#include <utility>

namespace trovik::lsp {

Response make_result_response(RequestId id, nlohmann::json result) {
  return Response{std::move(id), std::move(result), std::nullopt};
}

Response make_error_response(RequestId id, std::int32_t code, std::string message) {
  return Response{std::move(id), nullptr, ResponseError{code, std::move(message), std::nullopt}};
}

}  // namespace trovik::lsp
