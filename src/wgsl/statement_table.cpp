/*
 * Packs statements into fixed 20-byte records plus one shared word arena, and unpacks them again.
 * add stores the StatementNode's alternative index as the record's kind. Kinds whose fields fit
 * keep them directly in x, y and the small fields a and b. Kinds with longer payloads append their
 * fields to operands_ through Words and keep the offset of the first word in x. operator[]
 * rebuilds a default node of the stored kind and reads the fields back, from the record or through
 * a Reader at that offset, so the put calls in add and the get calls in operator[] must match word
 * for word for each kind.
 */
#include "wgsl/statement_table.h"

#include <type_traits>

namespace trovik::wgsl {
namespace {

// Turns a 32-bit id enum into its plain index, both for storing it in a record or word and for
// indexing records_.
template <class Id>
constexpr std::uint32_t raw(Id id) {
    return static_cast<std::uint32_t>(id);
}

// Appends a payload's words to the operand arena.
struct Words {
    std::vector<std::uint32_t>& out;
    // Each id takes one word; a ListRange takes two (first, then count) and an Ident two (span
    // start, then end).
    template <class Id>
        requires std::is_enum_v<Id>
    void put(Id id) {
        out.push_back(raw(id));
    }
    void put(std::uint32_t v) { out.push_back(v); }
    template <class T>
    void put(ListRange<T> r) {
        out.push_back(r.first);
        out.push_back(r.count);
    }
    void put(Ident i) {
        out.push_back(i.span.start);
        out.push_back(i.span.end);
    }
};

// Reads a payload's words back in the order they were put.
struct Reader {
    // Cursor into operands_; each word() reads one word and moves on, so the gets must follow the
    // order and number of the puts that wrote the payload.
    const std::uint32_t* at;
    std::uint32_t word() { return *at++; }
    template <class Id>
        requires std::is_enum_v<Id>
    void get(Id& id) {
        id = static_cast<Id>(word());
    }
    void get(std::uint32_t& v) { v = word(); }
    template <class T>
    void get(ListRange<T>& r) {
        r.first = word();
        r.count = word();
    }
    void get(Ident& i) {
        i.span.start = word();
        i.span.end = word();
    }
};

// Flags of a declaration's optional lists (record field `b`).
constexpr std::uint8_t kHasAttributes = 1;
constexpr std::uint8_t kHasTemplateArgs = 2;

}  // namespace

// The new id is the record count before the push, so ids run 0, 1, 2 in the order statements are
// added and each indexes its own record.
StmtId StatementTable::add(const StatementNode& node, Span span) {
    const auto id = static_cast<StmtId>(records_.size());
    Record r;
    r.span = span;
    // operator[] turns this index back into an alternative through make_default, so a stored kind
    // names the right type only while StatementNode keeps its order of alternatives.
    r.kind = static_cast<std::uint8_t>(node.index());
    Words w{operands_};
    // The offset the next put will use; each payload branch reads it into x before its first put,
    // since each put moves it on.
    const auto here = [&] { return static_cast<std::uint32_t>(operands_.size()); };
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, CompoundStmt>) {
                // A block without attributes fits the record: x and y hold its statement run, e.g.
                // statements {first 7, count 3} gives x = 7, y = 3 and no arena words.
                if (n.attributes.empty()) {
                    r.x = n.statements.first;
                    r.y = n.statements.count;
                } else {
                    r.b = kHasAttributes;
                    r.x = here();
                    w.put(n.statements);
                    w.put(n.attributes);
                }
            } else if constexpr (std::is_same_v<T, ReturnStmt>) {
                r.x = raw(n.value);
            } else if constexpr (std::is_same_v<T, IfStmt>) {
                // For example, with 10 words already in operands_, x = 10, words 10 and 11 are the
                // attribute run, 12 the condition, 13 the body and 14 the else branch, leaving 15
                // words.
                r.x = here();
                w.put(n.attributes);
                w.put(n.condition);
                w.put(n.body);
                w.put(n.else_branch);
            } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                // Eight words: two each for the attributes, body attributes and clauses, one for
                // the selector and one for body_start.
                r.x = here();
                w.put(n.attributes);
                w.put(n.selector);
                w.put(n.body_attributes);
                w.put(n.clauses);
                w.put(n.body_start);
            } else if constexpr (std::is_same_v<T, LoopStmt>) {
                r.x = here();
                w.put(n.attributes);
                w.put(n.body);
                w.put(n.continuing);
            } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                r.x = raw(n.body);
            } else if constexpr (std::is_same_v<T, BreakIfStmt>) {
                r.x = raw(n.condition);
            } else if constexpr (std::is_same_v<T, ForStmt>) {
                r.x = here();
                w.put(n.attributes);
                w.put(n.init);
                w.put(n.condition);
                w.put(n.update);
                w.put(n.body);
            } else if constexpr (std::is_same_v<T, WhileStmt>) {
                r.x = here();
                w.put(n.attributes);
                w.put(n.condition);
                w.put(n.body);
            } else if constexpr (std::is_same_v<T, CallStmt>) {
                r.x = raw(n.call);
            } else if constexpr (std::is_same_v<T, VarStmt>) {
                const VarDecl& d = n.decl;
                r.x = here();
                w.put(d.name);
                w.put(d.type);
                w.put(d.initializer);
                // Optional lists take words only when non-empty, and the flag in b tells
                // operator[] whether to read them.
                if (!d.template_args.empty()) {
                    r.b |= kHasTemplateArgs;
                    w.put(d.template_args);
                }
                if (!d.attributes.empty()) {
                    r.b |= kHasAttributes;
                    w.put(d.attributes);
                }
            } else if constexpr (std::is_same_v<T, ValueStmt>) {
                const ValueDecl& d = n.decl;
                // Whether the statement is `let` or `const` is kept in a, outside the arena words.
                r.a = static_cast<std::uint8_t>(d.kind);
                r.x = here();
                w.put(d.name);
                w.put(d.type);
                w.put(d.initializer);
                if (!d.attributes.empty()) {
                    r.b |= kHasAttributes;
                    w.put(d.attributes);
                }
            } else if constexpr (std::is_same_v<T, AssignStmt>) {
                // The compound flag, the operator and both sides all fit in the record, so an
                // assignment takes no arena words.
                r.a = n.compound ? 1 : 0;
                r.b = static_cast<std::uint8_t>(n.op);
                r.x = raw(n.lhs);
                r.y = raw(n.rhs);
            } else if constexpr (std::is_same_v<T, PhonyAssignStmt>) {
                r.x = raw(n.value);
            } else if constexpr (std::is_same_v<T, IncDecStmt>) {
                r.a = n.increment ? 1 : 0;
                r.x = raw(n.target);
            } else if constexpr (std::is_same_v<T, ConstAssertStmt>) {
                r.x = raw(n.condition);
            }
        },
        node);
    // EmptyStmt, BreakStmt, ContinueStmt and DiscardStmt match no branch above and store only
    // their kind and span.
    records_.push_back(r);
    return id;
}

namespace {

template <std::size_t I>
using Alternative = std::variant_alternative_t<I, StatementNode>;

// Emplaces the default-constructed alternative whose index equals kind; the fold tries each index
// and at most one matches. A kind outside the variant leaves the default first alternative,
// EmptyStmt.
template <std::size_t... I>
StatementNode make_default(std::size_t kind, std::index_sequence<I...>) {
    StatementNode node;
    ((kind == I ? (node.template emplace<I>(), 0) : 0), ...);
    return node;
}

}  // namespace

// Rebuilds the statement on each call and returns it by value, so changes to the result do not
// reach the table.
Statement StatementTable::operator[](StmtId id) const {
    const Record& r = records_[raw(id)];
    Statement out{make_default(r.kind, std::make_index_sequence<std::variant_size_v<StatementNode>>{}), r.span};
    // Words in the operand arena exist only for the kinds that put them, so
    // the reader is made only there.
    const auto words = [&] { return Reader{operands_.data() + r.x}; };
    std::visit(
        [&](auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, CompoundStmt>) {
                if (r.b & kHasAttributes) {
                    Reader in = words();
                    in.get(n.statements);
                    in.get(n.attributes);
                } else {
                    // An attribute-free block: its run comes straight from x and y, and attributes
                    // stay the empty default.
                    n.statements = ListRange<StmtId>{r.x, r.y};
                }
            } else if constexpr (std::is_same_v<T, ReturnStmt>) {
                n.value = static_cast<ExprId>(r.x);
            } else if constexpr (std::is_same_v<T, IfStmt>) {
                Reader in = words();
                in.get(n.attributes);
                in.get(n.condition);
                in.get(n.body);
                in.get(n.else_branch);
            } else if constexpr (std::is_same_v<T, SwitchStmt>) {
                Reader in = words();
                in.get(n.attributes);
                in.get(n.selector);
                in.get(n.body_attributes);
                in.get(n.clauses);
                in.get(n.body_start);
            } else if constexpr (std::is_same_v<T, LoopStmt>) {
                Reader in = words();
                in.get(n.attributes);
                in.get(n.body);
                in.get(n.continuing);
            } else if constexpr (std::is_same_v<T, ContinuingStmt>) {
                n.body = static_cast<StmtId>(r.x);
            } else if constexpr (std::is_same_v<T, BreakIfStmt>) {
                n.condition = static_cast<ExprId>(r.x);
            } else if constexpr (std::is_same_v<T, ForStmt>) {
                Reader in = words();
                in.get(n.attributes);
                in.get(n.init);
                in.get(n.condition);
                in.get(n.update);
                in.get(n.body);
            } else if constexpr (std::is_same_v<T, WhileStmt>) {
                Reader in = words();
                in.get(n.attributes);
                in.get(n.condition);
                in.get(n.body);
            } else if constexpr (std::is_same_v<T, CallStmt>) {
                n.call = static_cast<ExprId>(r.x);
            } else if constexpr (std::is_same_v<T, VarStmt>) {
                VarDecl& d = n.decl;
                Reader in = words();
                in.get(d.name);
                in.get(d.type);
                in.get(d.initializer);
                // Read in the order add wrote them, template arguments before attributes; an
                // absent list comes back as the default {0, 0}, whatever first the empty range had
                // when added.
                if (r.b & kHasTemplateArgs) in.get(d.template_args);
                if (r.b & kHasAttributes) in.get(d.attributes);
            } else if constexpr (std::is_same_v<T, ValueStmt>) {
                ValueDecl& d = n.decl;
                d.kind = static_cast<ValueKind>(r.a);
                Reader in = words();
                in.get(d.name);
                in.get(d.type);
                in.get(d.initializer);
                if (r.b & kHasAttributes) in.get(d.attributes);
            } else if constexpr (std::is_same_v<T, AssignStmt>) {
                n.compound = r.a != 0;
                n.op = static_cast<BinaryOp>(r.b);
                n.lhs = static_cast<ExprId>(r.x);
                n.rhs = static_cast<ExprId>(r.y);
            } else if constexpr (std::is_same_v<T, PhonyAssignStmt>) {
                n.value = static_cast<ExprId>(r.x);
            } else if constexpr (std::is_same_v<T, IncDecStmt>) {
                n.increment = r.a != 0;
                n.target = static_cast<ExprId>(r.x);
            } else if constexpr (std::is_same_v<T, ConstAssertStmt>) {
                n.condition = static_cast<ExprId>(r.x);
            }
        },
        out.node);
    return out;
}

}  // namespace trovik::wgsl
