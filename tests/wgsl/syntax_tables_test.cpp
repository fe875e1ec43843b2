// The packed tables of the syntax tree give back every node as it was added:
// template lists found across 64-id words, names and parameters with and
// without their rare parts, declarations packed or kept whole, and each
// expression and statement kind with ids at the ends of their range.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "wgsl/syntax_tree.h"

namespace trovik::wgsl {
namespace {

// 0xfffffffe is the largest id these tests store, so id fields are checked at the top of their
// range.
constexpr ExprId kLastExpr{0xfffffffeu};
constexpr StmtId kLastStmt{0xfffffffeu};

TEST(SyntaxTables, TemplatedIdentsComeBackAsAdded) {
    // Template lists wherever they fall across 64-id words, and name lengths
    // around the one-byte limit (longer names keep their length aside).
    TemplatedIdentTable table;
    std::vector<bool> templated(200, false);
    // Templated ids cover the first two, both sides of the 64 and 128 boundaries and the last id,
    // 199.
    for (std::uint32_t i : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 130u, 199u}) templated[i] = true;
    // Names are 3 long by default; 254, 255 and 256 sit around the one-byte limit, 0xfffff is the
    // longest that fits before the next name's start, and id 199 checks 255 at the very end.
    std::vector<std::uint32_t> length(200, 3);
    length[2] = 254;
    length[3] = 255;
    length[64] = 256;
    length[100] = 0xfffffu;
    length[199] = 255;
    // Name starts are 0x100000 apart, so id 199 starts at 0xc700000 and even a 0xfffff-long name
    // ends before the next start.
    const auto name_of = [&](std::uint32_t i) { return Span{i * 0x100000u, i * 0x100000u + length[i]}; };
    for (std::uint32_t i = 0; i < templated.size(); ++i) {
        // An untemplated ident ends where its name ends; a templated one gets 1 to 3 arguments at
        // i*7 and ends 6 past its name, so id 130 has arguments {910, 2}.
        TemplatedIdent ti{Ident{name_of(i)}, {}, name_of(i).end};
        if (templated[i]) {
            ti.template_args = ListRange<ExprId>{i * 7, 1 + i % 3};
            ti.end = name_of(i).end + 6;
        }
        // add must hand out ids in insertion order, starting at 0.
        EXPECT_EQ(static_cast<std::uint32_t>(table.add(ti)), i);
    }
    for (std::uint32_t i = 0; i < templated.size(); ++i) {
        // Every entry is read back after all adds, so later inserts must leave earlier entries
        // intact.
        const TemplatedIdent ti = table[TemplatedIdentId{i}];
        EXPECT_EQ(ti.name.span, name_of(i)) << i;
        EXPECT_EQ(ti.has_template_list(), templated[i]) << i;
        if (templated[i]) {
            EXPECT_EQ(ti.template_args, (ListRange<ExprId>{i * 7, 1 + i % 3})) << i;
            EXPECT_EQ(ti.span(), (Span{name_of(i).start, name_of(i).end + 6})) << i;
        } else {
            // Without a template list, span() equals the name's span.
            EXPECT_EQ(ti.span(), ti.name.span) << i;
        }
    }
}

TEST(SyntaxTables, ParamsComeBackAsAdded) {
    // A plain parameter keeps only name and type; one with attributes, or
    // whose span is not name through type, keeps the rest aside.
    TemplatedIdentTable idents;
    // This type ends exactly at its name's end, while the templated type below ends at 0xffffffff,
    // the largest 32-bit value.
    const TemplatedIdentId plain_type = idents.add(TemplatedIdent{Ident{Span{20, 23}}, {}, 23});
    const TemplatedIdentId templated_type =
        idents.add(TemplatedIdent{Ident{Span{40, 44}}, ListRange<ExprId>{0, 1}, 0xffffffffu});
    // In order: a plain parameter spanning name through type; one whose span ends at the 32-bit
    // maximum; one with attributes near the top of the id range and a span starting before its
    // name; one starting one before its name; one ending one past its type.
    const std::vector<Param> params = {
        Param{{}, Ident{Span{10, 11}}, plain_type, Span{10, 23}},
        Param{{}, Ident{Span{30, 31}}, templated_type, Span{30, 0xffffffffu}},
        Param{ListRange<Attribute>{0xfffffff0u, 2}, Ident{Span{30, 31}}, plain_type, Span{25, 23}},
        Param{{}, Ident{Span{10, 11}}, plain_type, Span{9, 23}},
        Param{{}, Ident{Span{10, 11}}, plain_type, Span{10, 24}},
    };
    ParamTable table;
    // add is given the type's end from the ident table, so the table can compare the span against
    // name start through type end.
    for (const Param& p : params) table.add(p, idents[p.type].end);
    // The list is built over both tables, because the type end passed to add lives in the ident
    // table.
    const ParamList list(table, idents, ListRange<Param>{0, static_cast<std::uint32_t>(params.size())});
    ASSERT_EQ(list.size(), params.size());
    std::uint32_t i = 0;
    for (const Param p : list) {
        EXPECT_EQ(p.attributes, params[i].attributes) << i;
        EXPECT_EQ(p.name, params[i].name) << i;
        EXPECT_EQ(p.type, params[i].type) << i;
        EXPECT_EQ(p.span, params[i].span) << i;
        ++i;
    }
    EXPECT_EQ(i, params.size());
}

TEST(SyntaxTables, DeclarationsComeBackAsAdded) {
    // A plain function is packed; attributes, documentation, a long name or
    // many parameters, and every other kind keep the whole declaration.
    const Span span{3, 0xffffffffu};
    const Ident name{Span{7, 10}};
    // The plain function has no attributes, a 3-character name, 255 parameters starting near the
    // top of the id range, a return type and the largest body id.
    const FunctionDecl plain{{}, name, ListRange<Param>{0xfffffff0u, 255}, {}, TemplatedIdentId{4}, kLastStmt};
    FunctionDecl no_result = plain;
    no_result.return_type = kNoTemplatedIdent;
    FunctionDecl attributed = plain;
    attributed.attributes = ListRange<Attribute>{1, 2};
    FunctionDecl result_attributed = plain;
    result_attributed.return_attributes = ListRange<Attribute>{5, 1};
    FunctionDecl long_name = plain;
    long_name.name = Ident{Span{7, 7 + 256}};
    FunctionDecl longest_short_name = plain;
    longest_short_name.name = Ident{Span{7, 7 + 255}};
    FunctionDecl many_params = plain;
    many_params.params.count = 256;
    // Each function variant differs from plain in one way: no return type (with an empty span at
    // 0), a doc comment, attributes, result attributes, a 256-character name, a 255-character
    // name, or 256 parameters; then one entry for each other declaration kind.
    const std::vector<GlobalDecl> decls = {
        GlobalDecl{plain, {}, span},
        GlobalDecl{no_result, {}, Span{0, 0}},
        GlobalDecl{plain, ListRange<Comment>{2, 1}, span},
        GlobalDecl{attributed, {}, span},
        GlobalDecl{result_attributed, {}, span},
        GlobalDecl{long_name, {}, span},
        GlobalDecl{longest_short_name, {}, span},
        GlobalDecl{many_params, {}, span},
        GlobalDecl{VarDecl{ListRange<Attribute>{1, 1}, ListRange<ExprId>{2, 2}, name, TemplatedIdentId{1}, ExprId{3}}, {}, span},
        GlobalDecl{ValueDecl{ValueKind::Override, {}, name, kNoTemplatedIdent, kNoExpr}, {}, span},
        GlobalDecl{StructDecl{name, ListRange<StructMemberDecl>{4, 5}, Span{20, 30}}, ListRange<Comment>{0, 1}, span},
        GlobalDecl{AliasDecl{name, TemplatedIdentId{9}}, {}, span},
        GlobalDecl{ConstAssertDecl{ExprId{6}}, {}, span},
    };
    DeclTable table;
    for (const GlobalDecl& d : decls) table.push_back(d);
    ASSERT_EQ(table.size(), decls.size());
    std::size_t i = 0;
    for (const GlobalDecl got : table) {
        const GlobalDecl& want = decls[i];
        EXPECT_EQ(got.span, want.span) << i;
        EXPECT_EQ(got.doc, want.doc) << i;
        // The alternative must match before std::get below, which would throw
        // std::bad_variant_access otherwise; ASSERT stops the test at the first mismatch.
        ASSERT_EQ(got.node.index(), want.node.index()) << i;
        std::visit(
            [&](const auto& g) {
                using T = std::decay_t<decltype(g)>;
                const T& w = std::get<T>(want.node);
                if constexpr (std::is_same_v<T, FunctionDecl>) {
                    EXPECT_EQ(g.attributes, w.attributes) << i;
                    EXPECT_EQ(g.name, w.name) << i;
                    EXPECT_EQ(g.params, w.params) << i;
                    EXPECT_EQ(g.return_attributes, w.return_attributes) << i;
                    EXPECT_EQ(g.return_type, w.return_type) << i;
                    EXPECT_EQ(g.body, w.body) << i;
                } else if constexpr (std::is_same_v<T, VarDecl>) {
                    EXPECT_EQ(g.attributes, w.attributes) << i;
                    EXPECT_EQ(g.template_args, w.template_args) << i;
                    EXPECT_EQ(g.initializer, w.initializer) << i;
                } else if constexpr (std::is_same_v<T, ValueDecl>) {
                    EXPECT_EQ(g.kind, w.kind) << i;
                } else if constexpr (std::is_same_v<T, StructDecl>) {
                    EXPECT_EQ(g.members, w.members) << i;
                    EXPECT_EQ(g.body_span, w.body_span) << i;
                } else if constexpr (std::is_same_v<T, AliasDecl>) {
                    EXPECT_EQ(g.type, w.type) << i;
                } else {
                    EXPECT_EQ(g.condition, w.condition) << i;
                }
            },
            got.node);
        ++i;
    }
    EXPECT_EQ(i, decls.size());
}

TEST(SyntaxTables, ExpressionsComeBackAsAdded) {
    // Every expression shares this span, whose end is the 32-bit maximum.
    const Span span{5, 0xffffffffu};
    // The two literals set the two flags in opposite ways; the first call's 15 arguments start at
    // 0xfffffff0 and end at 0xffffffff.
    const std::vector<ExpressionNode> nodes = {
        LiteralExpr{LiteralKind::Float, LiteralSuffix::H, true, false},
        LiteralExpr{LiteralKind::Bool, LiteralSuffix::None, false, true},
        IdentExpr{TemplatedIdentId{0xfffffffeu}},
        CallExpr{TemplatedIdentId{7}, ListRange<ExprId>{0xfffffff0u, 15}},
        ParenExpr{kLastExpr},
        UnaryExpr{UnaryOp::AddressOf, kLastExpr},
        BinaryExpr{BinaryOp::BitXor, ExprId{3}, kLastExpr},
        IndexExpr{kLastExpr, ExprId{0}},
        MemberExpr{ExprId{9}, Ident{Span{0xfffffff0u, span.end}}},
        // Operands that are the expression right before (as the parser
        // builds them), and a call with a long argument run.
        BinaryExpr{BinaryOp::Sub, kLastExpr, ExprId{8}},
        IndexExpr{kLastExpr, ExprId{9}},
        MemberExpr{ExprId{10}, Ident{Span{0xfffffff0u, span.end}}},
        CallExpr{TemplatedIdentId{7}, ListRange<ExprId>{3, 0x10000}},
        CallExpr{TemplatedIdentId{7}, ListRange<ExprId>{3, 0xffff}},
    };
    ExpressionTable table;
    for (const ExpressionNode& n : nodes) table.add(n, span);
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
        // Expressions are read back by their insertion index, since ids follow insertion order.
        const Expression e = table[ExprId{i}];
        EXPECT_EQ(e.span, span);
        ASSERT_EQ(e.node.index(), nodes[i].index()) << i;
        std::visit(
            [&](const auto& got) {
                using T = std::decay_t<decltype(got)>;
                const T& want = std::get<T>(nodes[i]);
                if constexpr (std::is_same_v<T, LiteralExpr>) {
                    EXPECT_EQ(got.kind, want.kind);
                    EXPECT_EQ(got.suffix, want.suffix);
                    EXPECT_EQ(got.hex, want.hex);
                    EXPECT_EQ(got.bool_value, want.bool_value);
                } else if constexpr (std::is_same_v<T, IdentExpr>) {
                    EXPECT_EQ(got.ident, want.ident);
                } else if constexpr (std::is_same_v<T, CallExpr>) {
                    EXPECT_EQ(got.callee, want.callee);
                    EXPECT_EQ(got.args, want.args);
                } else if constexpr (std::is_same_v<T, ParenExpr>) {
                    EXPECT_EQ(got.inner, want.inner);
                } else if constexpr (std::is_same_v<T, UnaryExpr>) {
                    EXPECT_EQ(got.op, want.op);
                    EXPECT_EQ(got.operand, want.operand);
                } else if constexpr (std::is_same_v<T, BinaryExpr>) {
                    EXPECT_EQ(got.op, want.op);
                    EXPECT_EQ(got.lhs, want.lhs);
                    EXPECT_EQ(got.rhs, want.rhs);
                } else if constexpr (std::is_same_v<T, IndexExpr>) {
                    EXPECT_EQ(got.base, want.base);
                    EXPECT_EQ(got.index, want.index);
                } else if constexpr (std::is_same_v<T, MemberExpr>) {
                    EXPECT_EQ(got.base, want.base);
                    EXPECT_EQ(got.member, want.member);
                }
            },
            e.node);
    }
}

TEST(SyntaxTables, StatementsComeBackAsAdded) {
    // Attributes start near the top of the id range, so attribute ranges are checked at their
    // largest values.
    const ListRange<Attribute> attrs{0xfffffff0u, 3};
    const Ident name{Span{11, 14}};
    // One var with only an initializer at the largest id, one with attributes, template arguments
    // and a type but no initializer.
    VarDecl plain_var{{}, {}, name, kNoTemplatedIdent, kLastExpr};
    VarDecl full_var{attrs, ListRange<ExprId>{4, 2}, name, TemplatedIdentId{8}, kNoExpr};
    ValueDecl let{ValueKind::Let, {}, name, TemplatedIdentId{2}, ExprId{1}};
    ValueDecl attributed{ValueKind::Const, attrs, name, kNoTemplatedIdent, kLastExpr};
    // Compound, var and value statements appear twice, with and without attributes or optional
    // parts; every other kind once.
    const std::vector<StatementNode> nodes = {
        EmptyStmt{},
        CompoundStmt{{}, ListRange<StmtId>{0xfffffff0u, 9}},
        CompoundStmt{attrs, ListRange<StmtId>{1, 2}},
        ReturnStmt{kNoExpr},
        IfStmt{attrs, ExprId{1}, StmtId{2}, kLastStmt},
        SwitchStmt{attrs, ExprId{1}, ListRange<Attribute>{7, 1}, ListRange<SwitchClause>{3, 4}, 0xfffffff0u},
        LoopStmt{attrs, StmtId{1}, kNoStmt},
        ContinuingStmt{kLastStmt},
        BreakIfStmt{kLastExpr},
        ForStmt{attrs, StmtId{1}, kNoExpr, StmtId{3}, kLastStmt},
        WhileStmt{{}, ExprId{1}, StmtId{2}},
        BreakStmt{},
        ContinueStmt{},
        DiscardStmt{},
        CallStmt{kLastExpr},
        VarStmt{plain_var},
        VarStmt{full_var},
        ValueStmt{let},
        ValueStmt{attributed},
        AssignStmt{true, BinaryOp::ShiftRight, ExprId{1}, kLastExpr},
        PhonyAssignStmt{ExprId{6}},
        IncDecStmt{false, kLastExpr},
        ConstAssertStmt{ExprId{2}},
    };
    StatementTable table;
    // Statement i gets span {i, i + 1}, so each span shows which entry came back.
    for (std::uint32_t i = 0; i < nodes.size(); ++i) table.add(nodes[i], Span{i, i + 1});
    // Changes only the end of statement 3, the ReturnStmt, to 40 after it was added; the check
    // below expects that entry alone to differ.
    table.set_end(StmtId{3}, 40);
    const auto same_var = [](const VarDecl& a, const VarDecl& b) {
        return a.attributes == b.attributes && a.template_args == b.template_args && a.name == b.name &&
               a.type == b.type && a.initializer == b.initializer;
    };
    const auto same_value = [](const ValueDecl& a, const ValueDecl& b) {
        return a.kind == b.kind && a.attributes == b.attributes && a.name == b.name && a.type == b.type &&
               a.initializer == b.initializer;
    };
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
        const Statement s = table[StmtId{i}];
        EXPECT_EQ(s.span, (Span{i, i == 3 ? 40 : i + 1})) << i;
        ASSERT_EQ(s.node.index(), nodes[i].index()) << i;
        // Each kind yields one bool, so a mismatch is reported once with its statement index.
        const bool same = std::visit(
            [&](const auto& got) {
                using T = std::decay_t<decltype(got)>;
                const T& want = std::get<T>(nodes[i]);
                if constexpr (std::is_same_v<T, CompoundStmt>) {
                    return got.attributes == want.attributes && got.statements == want.statements;
                } else if constexpr (std::is_same_v<T, ReturnStmt>) {
                    return got.value == want.value;
                } else if constexpr (std::is_same_v<T, IfStmt>) {
                    return got.attributes == want.attributes && got.condition == want.condition &&
                           got.body == want.body && got.else_branch == want.else_branch;
                } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                    return got.attributes == want.attributes && got.selector == want.selector &&
                           got.body_attributes == want.body_attributes && got.clauses == want.clauses &&
                           got.body_start == want.body_start;
                } else if constexpr (std::is_same_v<T, LoopStmt>) {
                    return got.attributes == want.attributes && got.body == want.body &&
                           got.continuing == want.continuing;
                } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                    return got.body == want.body;
                } else if constexpr (std::is_same_v<T, BreakIfStmt> || std::is_same_v<T, ConstAssertStmt>) {
                    return got.condition == want.condition;
                } else if constexpr (std::is_same_v<T, ForStmt>) {
                    return got.attributes == want.attributes && got.init == want.init &&
                           got.condition == want.condition && got.update == want.update && got.body == want.body;
                } else if constexpr (std::is_same_v<T, WhileStmt>) {
                    return got.attributes == want.attributes && got.condition == want.condition &&
                           got.body == want.body;
                } else if constexpr (std::is_same_v<T, CallStmt>) {
                    return got.call == want.call;
                } else if constexpr (std::is_same_v<T, VarStmt>) {
                    return same_var(got.decl, want.decl);
                } else if constexpr (std::is_same_v<T, ValueStmt>) {
                    return same_value(got.decl, want.decl);
                } else if constexpr (std::is_same_v<T, AssignStmt>) {
                    return got.compound == want.compound && got.op == want.op && got.lhs == want.lhs &&
                           got.rhs == want.rhs;
                } else if constexpr (std::is_same_v<T, PhonyAssignStmt>) {
                    return got.value == want.value;
                } else if constexpr (std::is_same_v<T, IncDecStmt>) {
                    return got.increment == want.increment && got.target == want.target;
                } else {
                    // EmptyStmt, BreakStmt, ContinueStmt and DiscardStmt land here; only the
                    // alternative check above applies to them.
                    return true;  // no fields
                }
            },
            s.node);
        EXPECT_TRUE(same) << "statement " << i;
    }
}

}  // namespace
}  // namespace trovik::wgsl
