#pragma once
// Writes a syntax tree back as WGSL source in the project's fixed layout:
// four-space indentation, one statement per line, spaces around binary
// operators and after commas, attributes before what they apply to, one
// blank line between module-scope declarations and closing braces on their
// own line. The code is written as it was spelled: names, literals, types,
// parentheses and declaration order are the user's; nothing is expanded,
// evaluated or inferred. Comments are kept in place (see LayoutPrinter).

#include <span>
#include <string>
#include <string_view>

#include "wgsl/syntax_tree.h"
#include "wgsl/writer/layout_printer.h"

namespace trovik::wgsl::writer {

// The spelling of a binary operator (`+`, `<<`, `&&`, ...).
std::string_view binary_text(BinaryOp op);

class SyntaxWriter {
public:
    explicit SyntaxWriter(const SyntaxTree& tree) : tree_(tree), out_(tree) {}

    // The whole module's text.
    std::string write_module();

private:
    // Module scope (write_declarations.cpp)
    void write_directive(const Directive& directive);
    void write_declaration(const GlobalDecl& decl);
    void write_function(const FunctionDecl& function);
    void write_struct(const StructDecl& decl);
    void write_var(const VarDecl& decl);
    void write_value(const ValueDecl& decl);
    void write_attributes(std::span<const Attribute> attributes);  // each followed by a space
    void write_attribute(const Attribute& attribute);
    void write_diagnostic_control(const DiagnosticControl& control);
    void write_ident(Ident ident);

    // Statements (write_statements.cpp)
    void write_block(StmtId compound);  // attributes, braces and statements; no line end after '}'
    void write_block_items(std::span<const StmtId> statements);
    void write_statement(StmtId id);
    void write_simple(const StatementNode& node);  // a statement that may stand in a `for` header, no ';'
    void write_if(const IfStmt& statement);
    void write_switch(const SwitchStmt& statement, std::uint32_t end);  // `end`: the statement's
    void write_loop(const LoopStmt& statement);
    void write_for(const ForStmt& statement);

    // Expressions (write_expressions.cpp)
    void write_expression(ExprId id);
    void write_templated(TemplatedIdentId id);
    void write_list(std::span<const ExprId> items);  // `a, b, c`

    const SyntaxTree& tree_;
    LayoutPrinter out_;
};

}  // namespace trovik::wgsl::writer
