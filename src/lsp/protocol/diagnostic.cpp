/*
 * Converts a diagnostic to and from JSON: range and message are required and severity and source
 * are optional. The severity number is checked against 1 to 4 before it becomes a
 * DiagnosticSeverity.
 */
#include "lsp/protocol/diagnostic.h"

#include "lsp/protocol/json_fields.h"

namespace trovik::lsp {

void to_json(nlohmann::json& j, const Diagnostic& diagnostic) {
  j = nlohmann::json{{"range", diagnostic.range}};
  // The severity goes out as its protocol number; for example, `warning` is written as 2.
  if (diagnostic.severity) j["severity"] = static_cast<int>(*diagnostic.severity);
  json_fields::put_optional(j, "source", diagnostic.source);
  j["message"] = diagnostic.message;
}

template <>
Decoded<Diagnostic> decode<Diagnostic>(const nlohmann::json& json) {
  json_fields::ObjectReader r(json);
  auto range = r.required<Range>("range");
  auto severity = r.optional<std::int32_t>("severity");
  auto source = r.optional<std::string>("source");
  auto message = r.required<std::string>("message");
  if (!r.ok()) return std::unexpected(r.error());
  // This check runs only after the reader succeeds; a severity of 0 or 5 is rejected under the
  // path "severity".
  if (severity && (*severity < 1 || *severity > 4)) {
    return std::unexpected(make_decode_error("severity", "expected a number from 1 to 4"));
  }
  // The severity is left empty here and cast only after the range check above, so no unchecked
  // number becomes an enum.
  Diagnostic diagnostic{*range, std::nullopt, std::move(source), std::move(*message)};
  if (severity) diagnostic.severity = static_cast<DiagnosticSeverity>(*severity);
  return diagnostic;
}

}  // namespace trovik::lsp
