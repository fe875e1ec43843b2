/*
 * Renders a SyntaxTree back to text, one declaration per line, with expressions as parenthesized
 * prefix forms such as (+ a b) and statements laid out close to source order. dump_module walks
 * the tree's declarations and hands each to dump_decl, which descends through dump_stmt,
 * dump_block, dump_expr and dump_ident; these call one another recursively, so dump_expr and
 * dump_stmt are declared before their first users. Every printer reads text back through spans in
 * the tree it is given, and an unset id prints as "-" so a missing part still shows in the
 * expected string.
 */
#pragma once
// Test helper: prints syntax-tree shapes as compact S-expressions so that
// tests can state the expected tree in one line.

#include <string>

#include "wgsl/syntax_tree.h"

namespace trovik::wgsl::testing {

// Maps each binary operator to its source spelling; AssignStmt reuses it for compound operators,
// so a shift-right assignment prints as "x >>= y".
inline const char* binary_op_text(BinaryOp op) {
    switch (op) {
    case BinaryOp::Mul: return "*";
    case BinaryOp::Div: return "/";
    case BinaryOp::Mod: return "%";
    case BinaryOp::Add: return "+";
    case BinaryOp::Sub: return "-";
    case BinaryOp::ShiftLeft: return "<<";
    case BinaryOp::ShiftRight: return ">>";
    case BinaryOp::Less: return "<";
    case BinaryOp::Greater: return ">";
    case BinaryOp::LessEqual: return "<=";
    case BinaryOp::GreaterEqual: return ">=";
    case BinaryOp::Equal: return "==";
    case BinaryOp::NotEqual: return "!=";
    case BinaryOp::LogicalAnd: return "&&";
    case BinaryOp::LogicalOr: return "||";
    case BinaryOp::BitAnd: return "&";
    case BinaryOp::BitOr: return "|";
    case BinaryOp::BitXor: return "^";
    }
    // Reached only for a value outside the listed enumerators, since the switch has no default.
    return "?";
}

// Negate and the pointer operators get word names instead of their symbols, so (neg x), (deref p)
// and (addr v) cannot be confused with binary -, * and & in the same dump.
inline const char* unary_op_text(UnaryOp op) {
    switch (op) {
    case UnaryOp::Negate: return "neg";
    case UnaryOp::Not: return "!";
    case UnaryOp::Complement: return "~";
    case UnaryOp::Deref: return "deref";
    case UnaryOp::AddressOf: return "addr";
    }
    return "?";
}

// Declared ahead because dump_ident prints template arguments through it before its definition.
std::string dump_expr(const SyntaxTree& t, ExprId id);

// `name` or `name<a, b>`
inline std::string dump_ident(const SyntaxTree& t, TemplatedIdentId id) {
    if (!is_set(id)) return "-";
    const TemplatedIdent& ti = t.ident(id);
    std::string out(t.text(ti.name));
    // Arguments are joined with ", ", so a two-argument template list prints as array<f32, 4>.
    if (ti.has_template_list()) {
        out += '<';
        bool first = true;
        for (ExprId a : t.list(ti.template_args)) {
            if (!first) out += ", ";
            first = false;
            out += dump_expr(t, a);
        }
        out += '>';
    }
    return out;
}

inline std::string dump_expr(const SyntaxTree& t, ExprId id) {
    if (!is_set(id)) return "-";
    const Expression& e = t.expr(id);
    // The visitor keeps the whole Expression as well as the node, because a literal's text comes
    // from the expression's span, not from the LiteralExpr alternative.
    struct V {
        const SyntaxTree& t;
        const Expression& e;
        std::string operator()(const LiteralExpr&) const { return std::string(t.text(e.span)); }
        std::string operator()(const IdentExpr& x) const { return dump_ident(t, x.ident); }
        // Arguments follow the callee separated by spaces, so f(1, 2) becomes (call f 1 2) and a
        // call with no arguments becomes (call f).
        std::string operator()(const CallExpr& x) const {
            std::string out = "(call " + dump_ident(t, x.callee);
            for (ExprId a : t.list(x.args)) out += " " + dump_expr(t, a);
            return out + ")";
        }
        // Parentheses stay as their own node, so (a + b) * c prints as (* (paren (+ a b)) c) and a
        // test can tell grouping from precedence.
        std::string operator()(const ParenExpr& x) const { return "(paren " + dump_expr(t, x.inner) + ")"; }
        std::string operator()(const UnaryExpr& x) const {
            return std::string("(") + unary_op_text(x.op) + " " + dump_expr(t, x.operand) + ")";
        }
        std::string operator()(const BinaryExpr& x) const {
            return std::string("(") + binary_op_text(x.op) + " " + dump_expr(t, x.lhs) + " " + dump_expr(t, x.rhs) + ")";
        }
        std::string operator()(const IndexExpr& x) const {
            return "(index " + dump_expr(t, x.base) + " " + dump_expr(t, x.index) + ")";
        }
        // The member is an Ident, not an expression, so its raw text is printed: s.x becomes (. s
        // x).
        std::string operator()(const MemberExpr& x) const {
            return "(. " + dump_expr(t, x.base) + " " + std::string(t.text(x.member)) + ")";
        }
    };
    // std::visit needs an operator() in V for every alternative of the node variant, so adding an
    // expression kind without a case here fails to compile.
    return std::visit(V{t, e}, e.node);
}

// Each attribute prints as @name followed by a space, so a non-empty result ends in a space and
// the caller can append its keyword directly; no attributes give an empty string.
inline std::string dump_attrs(const SyntaxTree& t, ListRange<Attribute> attrs) {
    std::string out;
    for (const Attribute& a : t.list(attrs)) {
        out += "@" + std::string(t.text(a.name));
        // Diagnostic attributes print from their separate control record as @name(severity rule),
        // adding .suffix only when rule_suffix is non-empty.
        if (a.kind == AttributeKind::Diagnostic) {
            const DiagnosticControl& d = t.diagnostic(a);
            out += "(" + std::string(t.text(d.severity)) + " " + std::string(t.text(d.rule));
            if (!d.rule_suffix.empty()) out += "." + std::string(t.text(d.rule_suffix));
            out += ")";
        } else if (a.has_parens) {
            out += "(";
            bool first = true;
            for (ExprId e : t.list(a.args)) {
                if (!first) out += " ";
                first = false;
                out += dump_expr(t, e);
            }
            out += ")";
        }
        out += " ";
    }
    return out;
}

// Prints attributes, var, the optional template list in angle brackets, then the name, with ":
// type" and " = initializer" only when those ids are set.
inline std::string dump_var(const SyntaxTree& t, const VarDecl& v) {
    std::string out = dump_attrs(t, v.attributes) + "var";
    if (v.has_template_list()) {
        out += "<";
        bool first = true;
        for (ExprId e : t.list(v.template_args)) {
            if (!first) out += ", ";
            first = false;
            out += dump_expr(t, e);
        }
        out += ">";
    }
    out += " " + std::string(t.text(v.name));
    if (is_set(v.type)) out += ": " + dump_ident(t, v.type);
    if (is_set(v.initializer)) out += " = " + dump_expr(t, v.initializer);
    return out;
}

inline std::string dump_value(const SyntaxTree& t, const ValueDecl& v) {
    // Indexed by the ValueKind's integer value, so this relies on Const, Let and Override being
    // enumerators 0, 1 and 2 in that order.
    static const char* kinds[] = {"const", "let", "override"};
    std::string out = dump_attrs(t, v.attributes) + kinds[static_cast<int>(v.kind)];
    out += " " + std::string(t.text(v.name));
    if (is_set(v.type)) out += ": " + dump_ident(t, v.type);
    if (is_set(v.initializer)) out += " = " + dump_expr(t, v.initializer);
    return out;
}

// Declared ahead for dump_block, which prints each inner statement through it.
std::string dump_stmt(const SyntaxTree& t, StmtId id);

inline std::string dump_block(const SyntaxTree& t, StmtId id) {
    if (!is_set(id)) return "-";
    const Statement block = t.stmt(id);
    const auto* c = std::get_if<CompoundStmt>(&block.node);
    // Any statement other than a CompoundStmt prints as "<not a block>", so a body of the wrong
    // kind shows up in the expected string.
    if (c == nullptr) return "<not a block>";
    std::string out = dump_attrs(t, c->attributes) + "{";
    // Each inner statement gets a leading space and a trailing ;, so an empty block prints as "{
    // }" and one return as "{ return x; }".
    for (StmtId s : t.list(c->statements)) out += " " + dump_stmt(t, s) + ";";
    return out + " }";
}

inline std::string dump_stmt(const SyntaxTree& t, StmtId id) {
    if (!is_set(id)) return "-";
    const Statement& s = t.stmt(id);
    struct V {
        const SyntaxTree& t;
        // The id is carried so the CompoundStmt case can pass it to dump_block, which looks the
        // statement up again and prints its attributes.
        StmtId id;
        std::string operator()(const EmptyStmt&) const { return "empty"; }
        std::string operator()(const CompoundStmt&) const { return dump_block(t, id); }
        std::string operator()(const ReturnStmt& x) const { return "return " + dump_expr(t, x.value); }
        std::string operator()(const IfStmt& x) const {
            std::string out = dump_attrs(t, x.attributes) + "if " + dump_expr(t, x.condition) + " " + dump_block(t, x.body);
            if (is_set(x.else_branch)) {
                // An else that is another if prints through dump_stmt, giving "else if ..."; any
                // other else branch goes through dump_block and must be a block.
                const bool is_if = std::holds_alternative<IfStmt>(t.stmt(x.else_branch).node);
                out += " else " + (is_if ? dump_stmt(t, x.else_branch) : dump_block(t, x.else_branch));
            }
            return out;
        }
        std::string operator()(const SwitchStmt& x) const {
            std::string out = dump_attrs(t, x.attributes) + "switch " + dump_expr(t, x.selector) + " " +
                              dump_attrs(t, x.body_attributes) + "{";
            for (const SwitchClause& c : t.list(x.clauses)) {
                out += c.is_default_clause ? " default" : " case";
                // A selector with no expression is the default keyword inside a case list, so case
                // 1, default {} prints as " case 1 default { }".
                for (const CaseSelector& sel : t.list(c.selectors)) out += " " + (is_set(sel.expr) ? dump_expr(t, sel.expr) : "default");
                out += " " + dump_block(t, c.body);
            }
            return out + " }";
        }
        std::string operator()(const LoopStmt& x) const {
            std::string out = dump_attrs(t, x.attributes) + "loop " + dump_block(t, x.body);
            // The continuing part is its own statement id, so it prints through dump_stmt as
            // "continuing { ... }" after the loop body.
            if (is_set(x.continuing)) out += " " + dump_stmt(t, x.continuing);
            return out;
        }
        std::string operator()(const ContinuingStmt& x) const { return "continuing " + dump_block(t, x.body); }
        std::string operator()(const BreakIfStmt& x) const { return "break if " + dump_expr(t, x.condition); }
        std::string operator()(const ForStmt& x) const {
            // Missing init, condition or update each print as "-", so for (;;) {} becomes "for (-;
            // -; -) { }".
            return dump_attrs(t, x.attributes) + "for (" + dump_stmt(t, x.init) + "; " + dump_expr(t, x.condition) +
                   "; " + dump_stmt(t, x.update) + ") " + dump_block(t, x.body);
        }
        std::string operator()(const WhileStmt& x) const {
            return dump_attrs(t, x.attributes) + "while " + dump_expr(t, x.condition) + " " + dump_block(t, x.body);
        }
        std::string operator()(const BreakStmt&) const { return "break"; }
        std::string operator()(const ContinueStmt&) const { return "continue"; }
        std::string operator()(const DiscardStmt&) const { return "discard"; }
        std::string operator()(const CallStmt& x) const { return dump_expr(t, x.call); }
        std::string operator()(const VarStmt& x) const { return dump_var(t, x.decl); }
        std::string operator()(const ValueStmt& x) const { return dump_value(t, x.decl); }
        std::string operator()(const AssignStmt& x) const {
            // A plain assignment prints as "lhs = rhs"; a compound one puts the operator right
            // before =, as in "x += 1".
            return dump_expr(t, x.lhs) + " " + (x.compound ? binary_op_text(x.op) : "") + "= " + dump_expr(t, x.rhs);
        }
        std::string operator()(const PhonyAssignStmt& x) const { return "_ = " + dump_expr(t, x.value); }
        std::string operator()(const IncDecStmt& x) const {
            return dump_expr(t, x.target) + (x.increment ? "++" : "--");
        }
        std::string operator()(const ConstAssertStmt& x) const { return "const_assert " + dump_expr(t, x.condition); }
    };
    return std::visit(V{t, id}, s.node);
}

inline std::string dump_decl(const SyntaxTree& t, const GlobalDecl& d) {
    struct V {
        const SyntaxTree& t;
        std::string operator()(const FunctionDecl& f) const {
            std::string out = dump_attrs(t, f.attributes) + "fn " + std::string(t.text(f.name)) + "(";
            bool first = true;
            // Parameters are comma-separated, each as its attributes, then "name: type".
            for (const Param p : t.list(f.params)) {
                if (!first) out += ", ";
                first = false;
                out += dump_attrs(t, p.attributes) + std::string(t.text(p.name)) + ": " + dump_ident(t, p.type);
            }
            out += ")";
            // Return attributes print between -> and the type, and only when a return type is set.
            if (is_set(f.return_type)) out += " -> " + dump_attrs(t, f.return_attributes) + dump_ident(t, f.return_type);
            return out + " " + dump_block(t, f.body);
        }
        std::string operator()(const VarDecl& v) const { return dump_var(t, v); }
        std::string operator()(const ValueDecl& v) const { return dump_value(t, v); }
        std::string operator()(const StructDecl& s) const {
            std::string out = "struct " + std::string(t.text(s.name)) + " {";
            for (const StructMemberDecl& m : t.list(s.members)) {
                // Every member, the last included, is followed by a comma: "struct S { a: f32, b:
                // u32, }".
                out += " " + dump_attrs(t, m.attributes) + std::string(t.text(m.name)) + ": " + dump_ident(t, m.type) + ",";
            }
            return out + " }";
        }
        std::string operator()(const AliasDecl& a) const {
            return "alias " + std::string(t.text(a.name)) + " = " + dump_ident(t, a.type);
        }
        std::string operator()(const ConstAssertDecl& c) const { return "const_assert " + dump_expr(t, c.condition); }
    };
    return std::visit(V{t}, d.node);
}

// Every declaration, one per line.
inline std::string dump_module(const SyntaxTree& t) {
    std::string out;
    // Each declaration's line ends in a newline, so an empty module dumps as an empty string.
    for (const GlobalDecl d : t.decls) out += dump_decl(t, d) + "\n";
    return out;
}

}  // namespace trovik::wgsl::testing
