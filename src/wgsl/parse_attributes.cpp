// Attributes (`@name`, `@name(args)`) and diagnostic controls.

#include <fmt/format.h>

#include "wgsl/parser_impl.h"

namespace trovik::wgsl::detail {
namespace {

// One row of the table that parse_attribute checks against. `min_args` of -1 means the attribute
// must be written with no parentheses; when `min_args` equals `max_args`, the error text says "N
// argument(s)" instead of giving a range.
struct AttributeInfo {
    std::string_view name;
    AttributeKind kind;
    int min_args;  // -1: no argument list at all
    int max_args;
    bool names;    // arguments are plain names (builtin, interpolate)
};

// Names not listed here are rejected as unknown attributes. "interpolate" takes one or two names
// and "workgroup_size" takes one to three expressions. The counts on the "diagnostic" row are
// never checked, because parse_attribute sends that kind to parse_diagnostic_control first.
constexpr AttributeInfo kAttributes[] = {
    {"align", AttributeKind::Align, 1, 1, false},
    {"binding", AttributeKind::Binding, 1, 1, false},
    {"blend_src", AttributeKind::BlendSrc, 1, 1, false},
    {"builtin", AttributeKind::Builtin, 1, 1, true},
    {"compute", AttributeKind::Compute, -1, -1, false},
    {"const", AttributeKind::Const, -1, -1, false},
    {"diagnostic", AttributeKind::Diagnostic, -1, -1, false},
    {"fragment", AttributeKind::Fragment, -1, -1, false},
    {"group", AttributeKind::Group, 1, 1, false},
    {"id", AttributeKind::Id, 1, 1, false},
    {"interpolate", AttributeKind::Interpolate, 1, 2, true},
    {"invariant", AttributeKind::Invariant, -1, -1, false},
    {"location", AttributeKind::Location, 1, 1, false},
    {"must_use", AttributeKind::MustUse, -1, -1, false},
    {"size", AttributeKind::Size, 1, 1, false},
    {"subgroup_size", AttributeKind::SubgroupSize, 1, 1, false},
    {"vertex", AttributeKind::Vertex, -1, -1, false},
    {"workgroup_size", AttributeKind::WorkgroupSize, 1, 3, false},
};

// Linear scan with exact, case-sensitive matching, so "Align" finds nothing and yields nullptr.
const AttributeInfo* find_attribute(std::string_view name) {
    for (const AttributeInfo& info : kAttributes) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// The error message in parse_diagnostic_control spells out these four words by hand, so the two
// must change together.
constexpr std::string_view kSeverities[] = {"error", "warning", "info", "off"};

}  // namespace

// Gathers attributes above `base` in the shared attr_scratch_ and, on success, flush moves that
// run into tree_.attributes and returns its range; with no '@' next the range is empty. On any
// failure the scratch is cut back to `base` and an empty range is returned, so no partial
// attribute list is left behind.
ListRange<Attribute> Parser::parse_attributes() {
    const std::size_t base = attr_scratch_.size();
    while (at(TokenKind::At) && !failed_) {
        Attribute attr;
        // Each false return from parse_attribute comes after a reported failure, so the failed_
        // check below discards what was gathered.
        if (!parse_attribute(attr)) break;
        attr_scratch_.push_back(attr);
    }
    if (failed_) {
        attr_scratch_.resize(base);
        return {};
    }
    return flush(attr_scratch_, base, tree_.attributes);
}

bool Parser::parse_attribute(Attribute& out) {
    // The start is taken before the '@' is consumed, so the attribute's span includes the '@'.
    const std::uint32_t start = cur().start;
    advance();  // '@'
    const Token name = cur();
    // "const" and "diagnostic" arrive as keyword tokens, not Ident, so they must be allowed here
    // for @const and @diagnostic(...) to parse.
    if (name.kind != TokenKind::Ident && name.kind != TokenKind::KwConst && name.kind != TokenKind::KwDiagnostic) {
        fail_expected("attribute name");
        return false;
    }
    advance();
    out.name = Ident{span_of(name)};
    const std::string_view text = tree_.text(out.name);
    const AttributeInfo* info = find_attribute(text);
    if (info == nullptr) {
        fail(span_of(name), fmt::format("unknown attribute '@{}'", text), "unknown attribute");
        return false;
    }
    out.kind = info->kind;
    // A diagnostic attribute's arguments are a severity and a rule name, not expressions. It is
    // stored in tree_.diagnostic_controls and `out.diagnostic` is its index; the parentheses are
    // required because parse_diagnostic_control expects '('.
    if (info->kind == AttributeKind::Diagnostic) {
        out.has_parens = true;
        DiagnosticControl control;
        if (!parse_diagnostic_control(control)) return false;
        out.diagnostic = static_cast<std::uint32_t>(tree_.diagnostic_controls.size());
        tree_.diagnostic_controls.push_back(control);
        out.span = Span{start, prev_end_};
        return true;
    }
    // Parentheses are optional at this point; the count checks below decide whether having them,
    // or lacking them, is an error.
    if (at(TokenKind::ParenLeft)) {
        out.has_parens = true;
        if (!parse_call_args(out.args)) return false;
    }
    out.span = Span{start, prev_end_};
    const int count = static_cast<int>(out.args.count);
    // "@vertex()" has parentheses with zero arguments and is rejected, while a bare "@vertex"
    // passes.
    if (info->min_args < 0) {
        if (out.has_parens) {
            fail(out.span, fmt::format("attribute '@{}' takes no arguments", text), "remove the argument list");
            return false;
        }
        return true;
    }
    // "@workgroup_size" alone reports "expects 1 to 3 arguments, found none". "@binding(0, 1)"
    // reports "expects 1 argument, found 2", and "@location()" reports found 0.
    if (!out.has_parens || count < info->min_args || count > info->max_args) {
        const std::string expected = info->min_args == info->max_args
                                         ? fmt::format("{} argument{}", info->min_args, info->min_args == 1 ? "" : "s")
                                         : fmt::format("{} to {} arguments", info->min_args, info->max_args);
        fail(out.span,
             fmt::format("attribute '@{}' expects {}, found {}", text, expected,
                         out.has_parens ? fmt::format("{}", count) : std::string("none")),
             fmt::format("expected {}", expected));
        return false;
    }
    // For builtin and interpolate, "@builtin(position)" passes. "@builtin(a + b)" or a templated
    // name such as "@builtin(f<i32>)" fails at the first argument that is not a bare name.
    if (info->names) {
        for (ExprId arg : tree_.list(out.args)) {
            const Expression e = tree_.expr(arg);
            const auto* ident = std::get_if<IdentExpr>(&e.node);
            if (ident == nullptr || tree_.ident(ident->ident).has_template_list()) {
                fail(tree_.expr(arg).span, fmt::format("expected a name in '@{}', found an expression", text),
                     "expected a name");
                return false;
            }
        }
    }
    return true;
}

// `( severity , rule_name [. rule_name] ,? )`
bool Parser::parse_diagnostic_control(DiagnosticControl& out) {
    // The control's span starts at '(' and ends at ')'.
    const std::uint32_t start = cur().start;
    if (!expect(TokenKind::ParenLeft, "'('")) return false;
    if (!parse_ident(out.severity, "diagnostic severity")) return false;
    const std::string_view severity = tree_.text(out.severity);
    bool known = false;
    for (std::string_view s : kSeverities) known = known || s == severity;
    if (!known) {
        fail(out.severity.span,
             fmt::format("unknown diagnostic severity '{}': expected 'error', 'warning', 'info' or 'off'", severity),
             "unknown severity");
        return false;
    }
    if (!expect(TokenKind::Comma, "','")) return false;
    if (!parse_ident(out.rule, "diagnostic rule name")) return false;
    // The rule may have two parts: "foo.bar" stores "foo" in `rule` and "bar" in `rule_suffix`.
    if (accept(TokenKind::Period) && !parse_ident(out.rule_suffix, "diagnostic rule name")) return false;
    // A trailing comma before ')' is accepted.
    accept(TokenKind::Comma);
    if (!expect(TokenKind::ParenRight, "')'")) return false;
    out.span = Span{start, prev_end_};
    return true;
}

}  // namespace trovik::wgsl::detail
