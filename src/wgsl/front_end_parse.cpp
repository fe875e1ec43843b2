/*
 * Each parse overload runs syntax parsing and then resolution, and returns the first error from
 * either stage unchanged.
 */
#include "wgsl/front_end.h"
#include "wgsl/parser.h"
#include "wgsl/resolver/resolver.h"

namespace trovik::wgsl {

std::expected<Module, ParseError> parse(std::string_view source, const ParseOptions& options) {
    auto tree = parse_syntax(source, options);
    // Resolution runs only on a tree that parsed; the syntax error passes through as it is.
    if (!tree) return std::unexpected(std::move(tree.error()));
    return resolve(std::move(*tree));
}

std::expected<Module, ParseError> parse(std::shared_ptr<const std::string> source, const ParseOptions& options) {
    // The length is read into a local first, because inside the call's argument list
    // `source->size()` could be evaluated after the shared-pointer parameter has been
    // move-constructed from `source`.
    const std::size_t length = source->size();
    return parse(std::move(source), length, options);
}

std::expected<Module, ParseError> parse(std::shared_ptr<const std::string> source, std::size_t length,
                                        const ParseOptions& options) {
    auto tree = parse_syntax(std::move(source), length, options);
    if (!tree) return std::unexpected(std::move(tree.error()));
    return resolve(std::move(*tree));
}

}  // namespace trovik::wgsl
