#pragma once
// The ids by which syntax tree nodes refer to each other, the runs of list
// arenas, and names as written.

#include <cstdint>
#include <limits>

#include "wgsl/span.h"

namespace trovik::wgsl {

enum class ExprId : std::uint32_t {};
enum class StmtId : std::uint32_t {};
enum class TemplatedIdentId : std::uint32_t {};

inline constexpr ExprId kNoExpr{std::numeric_limits<std::uint32_t>::max()};
inline constexpr StmtId kNoStmt{std::numeric_limits<std::uint32_t>::max()};
inline constexpr TemplatedIdentId kNoTemplatedIdent{std::numeric_limits<std::uint32_t>::max()};

constexpr bool is_set(ExprId id) { return id != kNoExpr; }
constexpr bool is_set(StmtId id) { return id != kNoStmt; }
constexpr bool is_set(TemplatedIdentId id) { return id != kNoTemplatedIdent; }

// A contiguous run of `count` elements of the list arena that holds T,
// starting at index `first`.
template <class T>
struct ListRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    constexpr bool empty() const { return count == 0; }
    constexpr std::uint32_t size() const { return count; }
    friend constexpr bool operator==(const ListRange&, const ListRange&) = default;
};

// A name as written: an identifier token (its text is tree.text(span)).
// An absent optional name has an empty span.
struct Ident {
    Span span;
    constexpr bool empty() const { return span.start == span.end; }
    friend constexpr bool operator==(const Ident&, const Ident&) = default;
};

}  // namespace trovik::wgsl
