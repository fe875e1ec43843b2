#pragma once
// The front end's entry points as the language server uses them:
// parse (lex, parse, resolve) -> Module or ParseError; validate -> ModuleInfo
// or ValidationError; write -> WGSL text.

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wgsl/module.h"
#include "wgsl/module_info.h"
#include "wgsl/parse_error.h"
#include "wgsl/parse_options.h"
#include "wgsl/span.h"

namespace trovik::wgsl {

// Lexes, parses and resolves `source`. Errors of syntax and of resolution
// (unknown names, type errors found while resolving, const-evaluation
// failures) are ParseErrors. Stops at the first error.
std::expected<Module, ParseError> parse(std::string_view source, const ParseOptions& options = {});

// As above, for a text that the module then shares instead of copying.
std::expected<Module, ParseError> parse(std::shared_ptr<const std::string> source, const ParseOptions& options = {});

// As above, for the first `length` bytes of the shared text.
std::expected<Module, ParseError> parse(std::shared_ptr<const std::string> source, std::size_t length,
                                        const ParseOptions& options = {});

struct ValidationError {
    std::string message;       // the error's own message
    std::vector<Label> spans;  // labelled spans, the offending construct first
};

// Validates with every check and every capability enabled.
std::expected<ModuleInfo, ValidationError> validate(const Module& module);

struct WriterFlags {};
struct WriteError { std::string message; };

// Writes the module back as WGSL source.
std::expected<std::string, WriteError> write_wgsl(const Module& module, const ModuleInfo& info,
                                                   const WriterFlags& flags = {});

}  // namespace trovik::wgsl
