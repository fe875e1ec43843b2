// The packed forms in which the module keeps per-expression and
// per-identifier results give back exactly what was stored.

#include <gtest/gtest.h>

#include <deque>

#include "wgsl/module_detail.h"

namespace trovik::wgsl {
namespace {

constexpr AddressSpace kSpaces[] = {AddressSpace::Function, AddressSpace::Private,   AddressSpace::WorkGroup,
                                    AddressSpace::Uniform,  AddressSpace::Storage,   AddressSpace::Handle,
                                    AddressSpace::Immediate, AddressSpace::TaskPayload};
constexpr AccessMode kAccesses[] = {AccessMode::Read, AccessMode::Write, AccessMode::ReadWrite};
constexpr EvaluationStage kStages[] = {EvaluationStage::Const, EvaluationStage::Override, EvaluationStage::Runtime};

void expect_same(const ExpressionInfo& a, const ExpressionInfo& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(a.constant, b.constant);
}

TEST(PackedRecords, ExpressionInfoRoundTrips) {
    std::deque<ConstantValue> constants(3);
    constants[2].type = 41;
    for (EvaluationStage stage : kStages) {
        // A value, a value without a type, and every reference view.
        ExpressionInfo value{ExpressionType{0xfffffffeu, std::nullopt}, stage};
        expect_same(PackedExpressionInfo(value, constants).get(constants), value);
        ExpressionInfo none{ExpressionType{kNoType, std::nullopt}, stage};
        expect_same(PackedExpressionInfo(none, constants).get(constants), none);
        for (AddressSpace space : kSpaces) {
            for (AccessMode access : kAccesses) {
                ExpressionInfo ref{ExpressionType{7, ReferenceView{space, access}}, stage};
                SCOPED_TRACE(static_cast<int>(space) * 3 + static_cast<int>(access));
                expect_same(PackedExpressionInfo(ref, constants).get(constants), ref);
            }
        }
    }
    // An expression with a recorded value takes its type from the value.
    ExpressionInfo constant{ExpressionType{41, std::nullopt}, EvaluationStage::Const, 2};
    const PackedExpressionInfo packed(constant, constants);
    EXPECT_TRUE(packed.has_constant());
    EXPECT_EQ(packed.constant(), 2u);
    expect_same(packed.get(constants), constant);
}

TEST(PackedRecords, ResolutionRoundTrips) {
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

}  // namespace
}  // namespace trovik::wgsl
