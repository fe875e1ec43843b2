/*
 * Turns statement nodes of the syntax tree back into WGSL text by emitting tokens through out_.
 * write_statement dispatches on each node's variant type and hands blocks, if chains, switches,
 * loops and for headers to their own writers. Those writers call back into write_statement,
 * write_block and write_expression for nested parts. Source offsets from statement spans go to
 * begin_item, token and close_block alongside the text. Simple statements are written without a
 * terminator so that the for header can reuse them, and callers add the ';'.
 */
#include <type_traits>

#include "wgsl/writer/syntax_writer.h"

namespace trovik::wgsl::writer {

void SyntaxWriter::write_block(StmtId compound) {
    const Statement& statement = tree_.stmt(compound);
    const auto* block = std::get_if<CompoundStmt>(&statement.node);
    // A non-compound statement is written as it stands, without braces. write_statement's
    // CompoundStmt branch comes back here, where the get_if succeeds, so the two never recurse
    // endlessly.
    if (block == nullptr) return write_statement(compound);
    write_attributes(tree_.list(block->attributes));
    out_.next("{");
    out_.end_line();
    out_.indent();
    write_block_items(tree_.list(block->statements));
    out_.close_block(statement.span.end - 1);
}

void SyntaxWriter::write_block_items(std::span<const StmtId> statements) {
    for (StmtId id : statements) {
        // Each item starts at its own statement's source offset, and end_line follows every
        // statement, so each statement gets its own line.
        out_.begin_item(tree_.stmt(id).span.start);
        write_statement(id);
        out_.end_line();
    }
}

void SyntaxWriter::write_statement(StmtId id) {
    const Statement& statement = tree_.stmt(id);
    // The branch is chosen at compile time from the active alternative's type. Any type not named
    // falls to the last branch; a kind write_simple does not know then comes out as a bare ';'.
    std::visit(
        [&](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, EmptyStmt>) {
                out_.next(";");
            } else if constexpr (std::is_same_v<T, CompoundStmt>) {
                write_block(id);
            } else if constexpr (std::is_same_v<T, ReturnStmt>) {
                out_.next("return");
                // A missing value gives 'return;' and a present one 'return <expr>;', with the
                // space only in the second case.
                if (is_set(node.value)) {
                    out_.space();
                    write_expression(node.value);
                }
                out_.next(";");
            } else if constexpr (std::is_same_v<T, IfStmt>) {
                write_if(node);
            } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                write_switch(node, tree_.stmt(id).span.end);
            } else if constexpr (std::is_same_v<T, LoopStmt>) {
                write_loop(node);
            } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                out_.next("continuing");
                out_.space();
                write_block(node.body);
            } else if constexpr (std::is_same_v<T, BreakIfStmt>) {
                out_.next("break");
                out_.space();
                out_.next("if");
                out_.space();
                write_expression(node.condition);
                out_.next(";");
            } else if constexpr (std::is_same_v<T, ForStmt>) {
                write_for(node);
            } else if constexpr (std::is_same_v<T, WhileStmt>) {
                write_attributes(tree_.list(node.attributes));
                out_.next("while");
                out_.space();
                write_expression(node.condition);
                out_.space();
                write_block(node.body);
            } else if constexpr (std::is_same_v<T, BreakStmt>) {
                out_.next("break");
                out_.next(";");
            } else if constexpr (std::is_same_v<T, ContinueStmt>) {
                out_.next("continue");
                out_.next(";");
            } else if constexpr (std::is_same_v<T, DiscardStmt>) {
                out_.next("discard");
                out_.next(";");
            } else if constexpr (std::is_same_v<T, ConstAssertStmt>) {
                out_.next("const_assert");
                out_.space();
                write_expression(node.condition);
                out_.next(";");
            } else {
                // The terminator is added here and not in write_simple because the for header
                // reuses write_simple for init and update, where no trailing ';' belongs.
                write_simple(statement.node);
                out_.next(";");
            }
        },
        statement.node);
}

void SyntaxWriter::write_simple(const StatementNode& node) {
    if (const auto* call = std::get_if<CallStmt>(&node)) {
        write_expression(call->call);
    } else if (const auto* var = std::get_if<VarStmt>(&node)) {
        write_var(var->decl);
    } else if (const auto* value = std::get_if<ValueStmt>(&node)) {
        write_value(value->decl);
    } else if (const auto* assign = std::get_if<AssignStmt>(&node)) {
        write_expression(assign->lhs);
        out_.space();
        if (assign->compound) {
            // A compound assignment appends '=' to the operator's binary text, so an operator
            // whose binary_text is '+' is written '+='.
            out_.next(std::string(binary_text(assign->op)) + "=");
        } else {
            out_.next("=");
        }
        out_.space();
        write_expression(assign->rhs);
    } else if (const auto* phony = std::get_if<PhonyAssignStmt>(&node)) {
        out_.next("_");
        out_.space();
        out_.next("=");
        out_.space();
        write_expression(phony->value);
    } else if (const auto* step = std::get_if<IncDecStmt>(&node)) {
        write_expression(step->target);
        out_.next(step->increment ? "++" : "--");
    }
}

void SyntaxWriter::write_if(const IfStmt& statement) {
    write_attributes(tree_.list(statement.attributes));
    out_.next("if");
    out_.space();
    write_expression(statement.condition);
    out_.space();
    write_block(statement.body);
    if (!is_set(statement.else_branch)) return;
    out_.space();
    out_.next("else");
    out_.space();
    const Statement& other = tree_.stmt(statement.else_branch);
    // An else branch that is itself an if is written right after 'else ' as 'else if ...',
    // recursing down the chain; any other branch goes through write_block.
    if (const auto* chained = std::get_if<IfStmt>(&other.node)) return write_if(*chained);
    write_block(statement.else_branch);
}

void SyntaxWriter::write_switch(const SwitchStmt& statement, std::uint32_t end) {
    write_attributes(tree_.list(statement.attributes));
    out_.next("switch");
    out_.space();
    write_expression(statement.selector);
    out_.space();
    write_attributes(tree_.list(statement.body_attributes));
    out_.next("{");
    out_.end_line();
    out_.indent();
    for (const SwitchClause& clause : tree_.list(statement.clauses)) {
        out_.begin_item(clause.span.start);
        if (clause.is_default_clause) {
            out_.next("default");
        } else {
            out_.next("case");
            out_.space();
            const auto selectors = tree_.list(clause.selectors);
            for (std::size_t i = 0; i < selectors.size(); ++i) {
                if (i > 0) {
                    out_.next(",");
                    out_.space();
                }
                // A selector with no expression stands for the default keyword inside a case list,
                // as in 'case 1, default:', and is written at its own source offset.
                if (is_set(selectors[i].expr)) {
                    write_expression(selectors[i].expr);
                } else {
                    out_.token(selectors[i].span.start, "default");
                }
            }
        }
        out_.next(":");
        out_.space();
        write_block(clause.body);
        out_.end_line();
    }
    out_.close_block(end - 1);
}

void SyntaxWriter::write_loop(const LoopStmt& statement) {
    write_attributes(tree_.list(statement.attributes));
    out_.next("loop");
    out_.space();
    const Statement& body = tree_.stmt(statement.body);
    // std::get throws std::bad_variant_access unless the loop body is a CompoundStmt. The body's
    // braces are written here rather than by write_block so that the continuing statement can go
    // inside them.
    const auto& block = std::get<CompoundStmt>(body.node);
    write_attributes(tree_.list(block.attributes));
    out_.next("{");
    out_.end_line();
    out_.indent();
    write_block_items(tree_.list(block.statements));
    // The continuing statement becomes the last item inside the loop's braces, as in 'loop { a;
    // continuing { b; } }', before the block closes at the body's span end.
    if (is_set(statement.continuing)) {
        out_.begin_item(tree_.stmt(statement.continuing).span.start);
        write_statement(statement.continuing);
        out_.end_line();
    }
    out_.close_block(body.span.end - 1);
}

void SyntaxWriter::write_for(const ForStmt& statement) {
    write_attributes(tree_.list(statement.attributes));
    out_.next("for");
    out_.space();
    out_.next("(");
    // Init and update go through write_simple, so they carry no ';' of their own. Both separators
    // are always written, so with every part unset the header is the tokens '(' ';' ';' ')'.
    if (is_set(statement.init)) write_simple(tree_.stmt(statement.init).node);
    out_.next(";");
    if (is_set(statement.condition)) {
        out_.space();
        write_expression(statement.condition);
    }
    out_.next(";");
    if (is_set(statement.update)) {
        out_.space();
        write_simple(tree_.stmt(statement.update).node);
    }
    out_.next(")");
    out_.space();
    write_block(statement.body);
}

}  // namespace trovik::wgsl::writer
