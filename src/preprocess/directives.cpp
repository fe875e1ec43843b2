#include "preprocess/directives.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "preprocess/evaluator.h"
#include "preprocess/include.h"
#include "preprocess/macros.h"
#include "preprocess/paths.h"
#include "preprocess/run.h"
#include "preprocess/text.h"

namespace trovik::preprocess {

std::optional<std::string_view> match_directive(std::string_view directive, std::string_view keyword) {
    if (!directive.starts_with(keyword)) return std::nullopt;
    const std::string_view argument = directive.substr(keyword.size());
    if (argument.empty() || argument.front() == ' ' || argument.front() == '\t') return argument;
    return std::nullopt;
}

bool match_closed_directive(std::string_view directive, std::string_view keyword) {
    if (!directive.starts_with(keyword)) return false;
    return directive.size() == keyword.size() || directive[keyword.size()] == ' ';
}

namespace {

// The name looked up for a block opened inside an inactive region; it is
// never actually looked up, since the region decides.
constexpr std::string_view kNeverDefined = "__NEVER_DEFINED__";

void push_defined_test(ConditionalStack& stack, std::string_view name, const DefineMap& defines, bool want) {
    if (!stack.empty() && !stack.back().active) {
        stack.push_back({false, false, false});
        return;
    }
    const bool defined = defines.find(name) != defines.end();
    const bool d = defined == want;
    stack.push_back({d, d, true});
}

bool region_active(const ConditionalStack& stack) { return stack.empty() || stack.back().active; }

// Ordinary lines whose first byte is ASCII, not white space and not "#"
// need no trimming to be recognised.
bool may_be_directive(std::string_view line) {
    if (line.empty()) return false;
    const auto first = static_cast<unsigned char>(line.front());
    return first >= 0x80 || first == '#' || is_unicode_space(first);
}

}  // namespace

void push_ifdef(ConditionalStack& stack, std::string_view name, const DefineMap& defines) {
    push_defined_test(stack, name, defines, true);
}

void push_ifndef(ConditionalStack& stack, std::string_view name, const DefineMap& defines) {
    push_defined_test(stack, name, defines, false);
}

namespace {

// What one directive line did.
enum class LineKind { directive, ordinary };

using LineResult = std::expected<LineKind, PreprocessError>;

class DirectiveLoop {
public:
    DirectiveLoop(PreprocessState& state, const std::filesystem::path& path) : state_(state), path_(path) {}

    std::expected<void, PreprocessError> run(std::string_view text) {
        const std::uint32_t file = file_index(state_.files, path_);
        LineReader reader(text);
        std::string_view line;
        std::uint32_t number = 0;
        while (reader.next(line)) {
            ++number;
            if (may_be_directive(line)) {
                const std::string_view trimmed = trim_start(line);
                if (!trimmed.empty() && trimmed.front() == '#') {
                    auto kind = directive(trim(trimmed.substr(1)), number);
                    if (!kind) return std::unexpected(std::move(kind.error()));
                    if (*kind == LineKind::directive) continue;
                }
            }
            if (!region_active(stack_)) continue;
            const LineOrigin origin{file, number};
            // Most lines name no macro; they are copied without expansion.
            if (state_.macros.empty() || !state_.macros.may_expand(line)) {
                state_.emit(origin, line);
            } else {
                const std::size_t budget = std::min(kMaxExpansionGrowth, state_.expansion_budget);
                const std::string expanded = expand_line(line, state_.macros, budget);
                if (expanded.size() > line.size()) {
                    state_.expansion_budget -= std::min(budget, expanded.size() - line.size());
                }
                state_.emit(origin, expanded);
            }
        }
        if (!stack_.empty()) {
            return std::unexpected(directive_error(
                path_, number,
                fmt::format("unterminated conditional block ({} unclosed #if/#ifdef/#ifndef)", stack_.size())));
        }
        return {};
    }

private:
    std::unexpected<PreprocessError> fail(std::uint32_t line, std::string message) const {
        return std::unexpected(directive_error(path_, line, std::move(message)));
    }

    // Executes the directive text `d` of line `n`. A line that no keyword
    // claims is an ordinary line (dropped in an inactive region).
    LineResult directive(std::string_view d, std::uint32_t n) {
        const bool active = region_active(stack_);
        if (auto a = match_directive(d, "ifdef")) {
            push_ifdef(stack_, active ? trim(*a) : kNeverDefined, state_.defines);
            return LineKind::directive;
        }
        if (auto a = match_directive(d, "ifndef")) {
            if (active) {
                push_ifndef(stack_, trim(*a), state_.defines);
            } else {
                push_ifdef(stack_, kNeverDefined, state_.defines);
            }
            return LineKind::directive;
        }
        if (auto a = match_directive(d, "if")) {
            if (!active) {
                push_ifdef(stack_, kNeverDefined, state_.defines);
                return LineKind::directive;
            }
            auto value = evaluate_condition(trim(*a), state_.defines);
            if (!value) return fail(n, std::move(value.error()));
            stack_.push_back({*value, *value, true});
            return LineKind::directive;
        }
        if (auto a = match_directive(d, "elif")) {
            if (stack_.empty()) return fail(n, "#elif without matching #if");
            ConditionalFrame& top = stack_.back();
            if (top.taken || !top.parent_active) {
                top.active = false;
                return LineKind::directive;
            }
            auto value = evaluate_condition(trim(*a), state_.defines);
            if (!value) return fail(n, std::move(value.error()));
            top.active = *value;
            if (*value) top.taken = true;
            return LineKind::directive;
        }
        if (match_closed_directive(d, "else")) {
            if (stack_.empty()) return fail(n, "#else without matching #if");
            ConditionalFrame& top = stack_.back();
            if (top.taken || !top.parent_active) {
                top.active = false;
            } else {
                top.taken = true;
                top.active = true;
            }
            return LineKind::directive;
        }
        if (match_closed_directive(d, "endif")) {
            if (stack_.empty()) return fail(n, "#endif without matching #if");
            stack_.pop_back();
            return LineKind::directive;
        }
        if (!active) return LineKind::ordinary;  // dropped by the caller

        if (auto a = match_directive(d, "pragma")) {
            if (trim(*a) == "once") {
                if (!contains_path(state_.once_files, path_)) state_.once_files.push_back(path_);
                return LineKind::directive;
            }
            return LineKind::ordinary;
        }
        if (auto a = match_directive(d, "include")) return include(trim(*a), n);
        if (auto a = match_directive(d, "define")) {
            auto parsed = parse_define(trim(*a));
            if (!parsed) return fail(n, std::move(parsed.error()));
            const auto* object = std::get_if<MacroDef::ObjectLike>(&parsed->def.form);
            state_.defines.insert_or_assign(parsed->name, object ? object->body : std::string());
            state_.macros.set(std::move(parsed->name), std::move(parsed->def));
            return LineKind::directive;
        }
        if (auto a = match_directive(d, "undef")) {
            const std::string_view name = trim(*a);
            if (const auto it = state_.defines.find(name); it != state_.defines.end()) state_.defines.erase(it);
            state_.macros.erase(name);
            return LineKind::directive;
        }
        return LineKind::ordinary;
    }

    LineResult include(std::string_view argument, std::uint32_t n) {
        auto parsed = parse_include(argument);
        if (!parsed) return fail(n, std::move(parsed.error()));
        auto resolved = resolve_include(*parsed, path_, state_.options);
        if (!resolved) return fail(n, std::move(resolved.error()));
        auto canonical = canonical_path(*resolved);
        if (!canonical) return std::unexpected(io_error(*resolved, canonical.error()));
        auto processed = process_file(state_, *canonical);
        if (!processed) return std::unexpected(std::move(processed.error()));
        return LineKind::directive;
    }

    PreprocessState& state_;
    const std::filesystem::path& path_;
    ConditionalStack stack_;
};

}  // namespace

std::expected<void, PreprocessError> process_lines(PreprocessState& state, std::string_view text,
                                                   const std::filesystem::path& path) {
    return DirectiveLoop(state, path).run(text);
}

}  // namespace trovik::preprocess
