#pragma once
// Helpers for validation tests: run a snippet through parse and validate and
// describe the outcome, so that a table of cases can state each expectation
// as the message substring and the text under the error's first span.

#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "wgsl/front_end.h"

namespace trovik::wgsl::testing {

struct ValidationCase {
    std::string_view source;
    std::string_view message;  // empty: the source must validate
    std::string_view span;     // the text under the first span
};

inline void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.source; }

inline void expect_validation(const ValidationCase& c) {
    auto module = parse(c.source);
    ASSERT_TRUE(module.has_value()) << "parse failed: " << module.error().message << "\n" << c.source;
    auto info = validate(*module);
    if (c.message.empty()) {
        EXPECT_TRUE(info.has_value()) << "rejected: " << info.error().message << "\n" << c.source;
        return;
    }
    ASSERT_FALSE(info.has_value()) << "accepted, expected '" << c.message << "'\n" << c.source;
    const ValidationError& e = info.error();
    EXPECT_NE(e.message.find(c.message), std::string::npos) << "message: " << e.message << "\n" << c.source;
    ASSERT_FALSE(e.spans.empty()) << c.source;
    Span s = e.spans.front().span;
    EXPECT_EQ(c.source.substr(s.start, s.end - s.start), c.span) << e.message << "\n" << c.source;
}

// As expect_validation, but the error may also come from parsing and
// resolution (type rules the resolver checks), whichever comes first.
inline void expect_front_end(const ValidationCase& c) {
    auto module = parse(c.source);
    if (module) {
        expect_validation(c);
        return;
    }
    ASSERT_FALSE(c.message.empty()) << "rejected: " << module.error().message << "\n" << c.source;
    const ParseError& e = module.error();
    EXPECT_NE(e.message.find(c.message), std::string::npos) << "message: " << e.message << "\n" << c.source;
    ASSERT_FALSE(e.labels.empty()) << c.source;
    Span s = e.labels.front().span;
    EXPECT_EQ(c.source.substr(s.start, s.end - s.start), c.span) << e.message << "\n" << c.source;
}

// A case with a name for the test list.
struct NamedCase {
    std::string_view name;
    ValidationCase c;
};

inline void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.c.source; }

inline std::string case_name(const ::testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); }

}  // namespace trovik::wgsl::testing
