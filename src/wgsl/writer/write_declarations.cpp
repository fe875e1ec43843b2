/*
 * Writes module-scope text: directives first, then declarations separated by blank lines, all
 * through the shared LayoutPrinter out_. Keywords and punctuation go through out_.next, which
 * finds them at their source offsets after the last written token. Names and `@` go through
 * out_.token at their own offsets. In both cases comments before a token are placed ahead of it.
 * write_var and write_value write no `;`, so write_declaration adds it for module-scope
 * declarations.
 */
#include <type_traits>

#include "wgsl/writer/syntax_writer.h"

namespace trovik::wgsl::writer {

std::string SyntaxWriter::write_module() {
    // first stays true until something has been written, so a module with no directives gets no
    // blank line before its first declaration.
    bool first = true;
    for (const Directive& directive : tree_.directives) {
        out_.begin_item(directive.span.start);
        write_directive(directive);
        out_.end_line();
        first = false;
    }
    for (const GlobalDecl decl : tree_.decls) {
        // Each declaration after anything else gets one blank line. A source gap that begin_item
        // also sees adds no second one, because blank_allowed rejects it.
        if (!first) out_.blank_line();
        first = false;
        out_.begin_item(decl.span.start);
        write_declaration(decl);
        out_.skip(";");  // a lone `;` between declarations is not kept
        out_.end_line();
    }
    return out_.finish();
}

void SyntaxWriter::write_directive(const Directive& directive) {
    switch (directive.kind) {
        case DirectiveKind::Enable:
        case DirectiveKind::Requires: {
            // The keyword is written at the directive's start offset, so comments before the
            // directive are placed ahead of it.
            out_.token(directive.span.start, directive.kind == DirectiveKind::Enable ? "enable" : "requires");
            out_.space();
            const auto names = tree_.list(directive.names);
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (i > 0) {
                    out_.next(",");
                    out_.space();
                }
                write_ident(names[i]);
            }
            break;
        }
        case DirectiveKind::Diagnostic:
            out_.token(directive.span.start, "diagnostic");
            write_diagnostic_control(directive.diagnostic);
            break;
    }
    // The terminator is looked for after the last name or `)`; where the source lacks it, next
    // appends it anyway.
    out_.next(";");
}

void SyntaxWriter::write_declaration(const GlobalDecl& decl) {
    std::visit(
        [&](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, FunctionDecl>) {
                write_function(node);
            } else if constexpr (std::is_same_v<T, VarDecl>) {
                // write_var and write_value end without `;`, so module-scope declarations get
                // theirs here; functions and structs end with `}` and take none.
                write_var(node);
                out_.next(";");
            } else if constexpr (std::is_same_v<T, ValueDecl>) {
                write_value(node);
                out_.next(";");
            } else if constexpr (std::is_same_v<T, StructDecl>) {
                write_struct(node);
            } else if constexpr (std::is_same_v<T, AliasDecl>) {
                out_.next("alias");
                out_.space();
                write_ident(node.name);
                out_.space();
                out_.next("=");
                out_.space();
                write_templated(node.type);
                out_.next(";");
            } else if constexpr (std::is_same_v<T, ConstAssertDecl>) {
                out_.next("const_assert");
                out_.space();
                write_expression(node.condition);
                out_.next(";");
            }
        },
        decl.node);
}

void SyntaxWriter::write_function(const FunctionDecl& function) {
    // A function's attributes stand on the line before it.
    const auto attributes = tree_.list(function.attributes);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        // Attributes are joined by single spaces. The end_line that follows also takes any comment
        // that sat after them on their source line.
        if (i > 0) out_.space();
        write_attribute(attributes[i]);
    }
    if (!attributes.empty()) out_.end_line();
    out_.next("fn");
    out_.space();
    write_ident(function.name);
    out_.next("(");
    const auto params = tree_.list(function.params);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i > 0) {
            out_.next(",");
            out_.space();
        }
        write_attributes(tree_.list(params[i].attributes));
        write_ident(params[i].name);
        out_.next(":");
        out_.space();
        // No trailing comma is written: a source `,` after the last parameter is dropped by the
        // next(")") below.
        write_templated(params[i].type);
    }
    out_.next(")");
    if (is_set(function.return_type)) {
        out_.space();
        // Produces, for example, `-> @location(0) vec4<f32>`; write_attributes puts a space after
        // each attribute.
        out_.next("->");
        out_.space();
        write_attributes(tree_.list(function.return_attributes));
        write_templated(function.return_type);
    }
    out_.space();
    // write_block leaves the line open after `}`, and write_module's end_line closes it.
    write_block(function.body);
}

void SyntaxWriter::write_struct(const StructDecl& decl) {
    out_.next("struct");
    out_.space();
    write_ident(decl.name);
    out_.space();
    // `{` ends its line, and the members are indented one level; close_block takes that level
    // back.
    out_.next("{");
    out_.end_line();
    out_.indent();
    for (const StructMemberDecl& member : tree_.list(decl.members)) {
        out_.begin_item(member.span.start);
        write_attributes(tree_.list(member.attributes));
        write_ident(member.name);
        out_.next(":");
        out_.space();
        write_templated(member.type);
        // Every member gets a `,`, including the last one and including one where the source had
        // none: `a: i32 }` becomes `a: i32,`.
        out_.next(",");
        out_.end_line();
    }
    // The `}` is at the last offset of the body span, so comments before it are written inside the
    // block, at member indentation.
    out_.close_block(decl.body_span.end - 1);
}

void SyntaxWriter::write_var(const VarDecl& decl) {
    write_attributes(tree_.list(decl.attributes));
    out_.next("var");
    // The template list follows `var` with no space, as in `var<storage, read>`.
    if (decl.has_template_list()) {
        out_.next("<");
        write_list(tree_.list(decl.template_args));
        out_.next(">");
    }
    out_.space();
    write_ident(decl.name);
    if (is_set(decl.type)) {
        out_.next(":");
        out_.space();
        write_templated(decl.type);
    }
    if (is_set(decl.initializer)) {
        out_.space();
        out_.next("=");
        out_.space();
        write_expression(decl.initializer);
    }
}

void SyntaxWriter::write_value(const ValueDecl& decl) {
    write_attributes(tree_.list(decl.attributes));
    switch (decl.kind) {
        case ValueKind::Const: out_.next("const"); break;
        case ValueKind::Let: out_.next("let"); break;
        case ValueKind::Override: out_.next("override"); break;
    }
    out_.space();
    write_ident(decl.name);
    if (is_set(decl.type)) {
        out_.next(":");
        out_.space();
        write_templated(decl.type);
    }
    if (is_set(decl.initializer)) {
        out_.space();
        out_.next("=");
        out_.space();
        write_expression(decl.initializer);
    }
}

void SyntaxWriter::write_attributes(std::span<const Attribute> attributes) {
    for (const Attribute& attribute : attributes) {
        write_attribute(attribute);
        out_.space();
    }
}

void SyntaxWriter::write_attribute(const Attribute& attribute) {
    // The `@` is anchored at the attribute's start offset, and the name follows with no space.
    out_.token(attribute.span.start, "@");
    write_ident(attribute.name);
    // A diagnostic attribute's parentheses hold a severity and a rule, so they are written by
    // write_diagnostic_control and not as a plain argument list.
    if (attribute.kind == AttributeKind::Diagnostic) return write_diagnostic_control(tree_.diagnostic(attribute));
    // Parentheses are written only where the source had them, and empty ones are kept as `()`.
    if (!attribute.has_parens) return;
    out_.next("(");
    write_list(tree_.list(attribute.args));
    out_.next(")");
}

void SyntaxWriter::write_diagnostic_control(const DiagnosticControl& control) {
    out_.next("(");
    write_ident(control.severity);
    out_.next(",");
    out_.space();
    write_ident(control.rule);
    // A two-part rule is written as `rule.suffix`, with no spaces around the dot.
    if (!control.rule_suffix.empty()) {
        out_.next(".");
        write_ident(control.rule_suffix);
    }
    out_.next(")");
}

// The name's text is copied from the source at its own offset and never respelled.
void SyntaxWriter::write_ident(Ident ident) { out_.token(ident.span.start, tree_.text(ident)); }

}  // namespace trovik::wgsl::writer
