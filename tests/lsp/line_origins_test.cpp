/*
 * Checks that LineOrigins, built from a per-line list of (file, line) origins, groups consecutive
 * lines into runs and that its view hands back each line's origin by index. The expected counts
 * show that a run continues only while the file stays the same and the line number rises by one,
 * and that line-0 entries each stand alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lsp/line_origins.h"

namespace trovik::lsp {
namespace {

using preprocess::LineOrigin;

// Every line reads back the origin it was given, however the list is cut
// into runs.
TEST(LineOrigins, EveryLineReadsBackItsOrigin) {
    struct Case {
        const char* name;
        std::vector<LineOrigin> origins;
        std::size_t runs;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one file as written", {{0, 1}, {0, 2}, {0, 3}, {0, 4}}, 1},
        {"an include in the middle", {{0, 1}, {1, 1}, {1, 2}, {0, 3}, {0, 4}}, 3},
        {"a dropped line", {{0, 1}, {0, 3}, {0, 4}}, 2},
        {"lines without an origin", {{0, 1}, {0, 0}, {0, 0}, {0, 2}}, 4},
        {"the same line twice", {{2, 7}, {2, 7}, {2, 8}}, 2},
        {"another file at the next line number", {{0, 1}, {1, 2}}, 2},
    };
    for (const Case& c : cases) {
        const LineOrigins origins(c.origins);
        const LineOriginView view = origins.view();
        EXPECT_EQ(view.runs().size(), c.runs) << c.name;
        // ASSERT rather than EXPECT, because the loop below indexes the view up to the list's
        // size.
        ASSERT_EQ(view.size(), c.origins.size()) << c.name;
        for (std::size_t i = 0; i < c.origins.size(); ++i) EXPECT_EQ(view[i], c.origins[i]) << c.name << " line " << i;
    }
}

}  // namespace
}  // namespace trovik::lsp
