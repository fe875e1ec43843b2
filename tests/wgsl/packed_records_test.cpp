// The packed forms in which the module keeps per-expression and
// per-identifier results give back exactly what was stored.

#include <gtest/gtest.h>

#include <vector>

#include "wgsl/module_detail.h"

namespace trovik::wgsl {
namespace {

// Every address space is listed so the loop below can pack each of them with every access mode.
constexpr AddressSpace kSpaces[] = {AddressSpace::Function, AddressSpace::Private,   AddressSpace::WorkGroup,
                                    AddressSpace::Uniform,  AddressSpace::Storage,   AddressSpace::Handle,
                                    AddressSpace::Immediate, AddressSpace::TaskPayload};
constexpr AccessMode kAccesses[] = {AccessMode::Read, AccessMode::Write, AccessMode::ReadWrite};
constexpr EvaluationStage kStages[] = {EvaluationStage::Const, EvaluationStage::Override, EvaluationStage::Runtime};

// Type, stage and recorded-constant index must all survive the round trip.
void expect_same(const ExpressionInfo& a, const ExpressionInfo& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(a.constant, b.constant);
}

TEST(PackedRecords, ExpressionInfoRoundTrips) {
    ConstantTable constants;
    // Indices 0 and 1 are placeholders, so the recorded value sits at index 2. Its first field is
    // 41, the same as the type of the recorded-value expression below.
    constants.push_back(ConstantValue{});
    constants.push_back(ConstantValue{});
    constants.push_back(ConstantValue{41, std::int64_t{1}, {}});
    for (EvaluationStage stage : kStages) {
        // A value, a value without a type, and every reference view.
        ExpressionInfo value{ExpressionType{0xfffffffeu, std::nullopt}, stage};
        expect_same(PackedExpressionInfo(value, constants).get(constants), value);
        ExpressionInfo none{ExpressionType{kNoType, std::nullopt}, stage};
        expect_same(PackedExpressionInfo(none, constants).get(constants), none);
        for (AddressSpace space : kSpaces) {
            for (AccessMode access : kAccesses) {
                ExpressionInfo ref{ExpressionType{7, ReferenceView{space, access}}, stage};
                // The trace number labels the space/access pair being packed, so a failure names
                // the combination.
                SCOPED_TRACE(static_cast<int>(space) * 3 + static_cast<int>(access));
                expect_same(PackedExpressionInfo(ref, constants).get(constants), ref);
            }
        }
    }
    // An expression with a recorded value takes its type from the value.
    ExpressionInfo constant{ExpressionType{41, std::nullopt}, EvaluationStage::Const, 2};
    const PackedExpressionInfo packed(constant, constants);
    // Packing keeps the index of the recorded value, here 2.
    EXPECT_TRUE(packed.has_constant());
    EXPECT_EQ(packed.constant(), 2u);
    expect_same(packed.get(constants), constant);
}

TEST(PackedRecords, ResolutionRoundTrips) {
    // The cases reach the extremes: the largest index, an index with the top bit set, the largest
    // member, and a nonzero member.
    const Resolution cases[] = {
        {ResolutionKind::Unresolved, 0, 0},
        {ResolutionKind::ModuleDecl, 0xffffffffu, 0},
        {ResolutionKind::Parameter, 12, PackedResolution::kMaxMember},
        {ResolutionKind::Local, 0x80000000u, 0},
        {ResolutionKind::Enumerant, 3, 1},
    };
    for (const Resolution& r : cases) {
        const Resolution back = PackedResolution(r).get();
        EXPECT_EQ(back.kind, r.kind);
        EXPECT_EQ(back.index, r.index);
        EXPECT_EQ(back.member, r.member);
    }
}

// The one-word forms, at the edges of what fits in the word and just past
// them, where the record goes to the overflow list.
TEST(PackedRecords, CompactExpressionInfoRoundTripsAndSpillsPastTheWord) {
    // The recorded value at index 2 has type 0xfffffff0, far too large to fit in the word on its
    // own.
    ConstantTable constants;
    constants.push_back(ConstantValue{});
    constants.push_back(ConstantValue{});
    constants.push_back(ConstantValue{0xfffffff0u, 2.5, {}});
    struct Case {
        const char* name;
        ExpressionInfo info;
        bool spills;
    };
    // A type up to 0x7ffffe fits in the word and 0x7fffff spills. A large type with a reference
    // spills, but a small one fits. A Const expression with a recorded value fits even though its
    // type is huge, because the type is taken from the value. The same value at the Override stage
    // spills.
    const Case cases[] = {
        {"small type", {ExpressionType{5, std::nullopt}, EvaluationStage::Runtime}, false},
        {"no type", {ExpressionType{kNoType, std::nullopt}, EvaluationStage::Override}, false},
        {"largest type in the word", {ExpressionType{0x7ffffeu, std::nullopt}, EvaluationStage::Const}, false},
        {"first type past the word", {ExpressionType{0x7fffffu, std::nullopt}, EvaluationStage::Runtime}, true},
        {"large type", {ExpressionType{0xfffffffeu, ReferenceView{AddressSpace::TaskPayload, AccessMode::ReadWrite}},
                        EvaluationStage::Runtime},
         true},
        {"reference", {ExpressionType{9, ReferenceView{AddressSpace::TaskPayload, AccessMode::ReadWrite}},
                       EvaluationStage::Runtime},
         false},
        {"recorded value", {ExpressionType{0xfffffff0u, std::nullopt}, EvaluationStage::Const, 2}, false},
        {"recorded value of another stage", {ExpressionType{0xfffffff0u, std::nullopt}, EvaluationStage::Override, 2},
         true},
    };
    // One overflow list is shared by all the words, which keep positions into it.
    std::vector<PackedExpressionInfo> overflow;
    std::vector<CompactExpressionInfo> words;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = overflow.size();
        words.emplace_back(c.info, constants, overflow);
        // A spilled record adds exactly one entry to the overflow list, and a record that fits
        // adds none.
        EXPECT_EQ(overflow.size() - before, c.spills ? 1u : 0u);
    }
    // Read back only after all were stored: a spilled record stays put.
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        expect_same(words[i].get(constants, overflow), cases[i].info);
        // constant() takes the list because a spilled word must read its index from the overflow
        // record.
        EXPECT_EQ(words[i].constant(overflow), cases[i].info.constant);
    }
    // A default-constructed word reads back as a default ExpressionInfo.
    expect_same(CompactExpressionInfo().get(constants, overflow), ExpressionInfo{});
}

TEST(PackedRecords, CompactResolutionRoundTripsAndSpillsPastTheWord) {
    struct Case {
        const char* name;
        Resolution resolution;
        bool spills;
    };
    // A parameter fits when its declaration index is below 1 << 24 and its member is at most 31,
    // and spills one step past either limit. A Local index up to (1 << 29) - 2 fits and (1 << 29)
    // - 1 spills. An enumerant with a nonzero member spills, while a builtin with member 0 fits.
    const Case cases[] = {
        {"unresolved", {ResolutionKind::Unresolved, 0, 0}, false},
        {"parameter at the limits", {ResolutionKind::Parameter, (1u << 24) - 1, 31}, false},
        {"parameter past the member bits", {ResolutionKind::Parameter, 3, 32}, true},
        {"parameter past the declaration bits", {ResolutionKind::Parameter, 1u << 24, 0}, true},
        {"largest parameter", {ResolutionKind::Parameter, 12, PackedResolution::kMaxMember}, true},
        {"largest index in the word", {ResolutionKind::Local, (1u << 29) - 2, 0}, false},
        {"first index past the word", {ResolutionKind::Local, (1u << 29) - 1, 0}, true},
        {"large index", {ResolutionKind::ModuleDecl, 0x80000000u, 0}, true},
        {"no type", {ResolutionKind::PredeclaredType, kNoType, 0}, false},
        {"enumerant with a member", {ResolutionKind::Enumerant, 3, 1}, true},
        {"builtin", {ResolutionKind::BuiltinFunction, 77, 0}, false},
    };
    std::vector<PackedResolution> overflow;
    std::vector<CompactResolution> words;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = overflow.size();
        words.emplace_back(c.resolution, overflow);
        // Each case must add one overflow entry when it spills and none when it fits.
        EXPECT_EQ(overflow.size() - before, c.spills ? 1u : 0u);
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Resolution back = words[i].get(overflow);
        EXPECT_EQ(back.kind, cases[i].resolution.kind);
        EXPECT_EQ(back.index, cases[i].resolution.index);
        EXPECT_EQ(back.member, cases[i].resolution.member);
    }
    // A default-constructed word reads back as Unresolved.
    EXPECT_EQ(CompactResolution().get(overflow).kind, ResolutionKind::Unresolved);
}

}  // namespace
}  // namespace trovik::wgsl
