#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/value/uvalue.h"
#include "project/audio/aspeakerarrsolocontroller.h"
#include "studio/ports/aspeakerarrangement.h"
#include "studio/studio/istudiohost.h"

namespace solocontroller_test {

namespace {

class ModifierHost : public IStudioHost {
public:
    int32_t getKeyModifiers() override { return modifiers; }
    int32_t modifiers = 0;
};

// Installs a host whose modifiers a test sets, and puts the previous one back.
class SpeakerSolo : public ::testing::Test {
protected:
    void SetUp() override { m_previous = setStudioHost(&host); }
    void TearDown() override { setStudioHost(m_previous); }

    // As a click on a value: stored, then sent to the controller.
    static void click(ASpeakerArrSoloController& c, int32_t tag, int32_t value)
    {
        c.valueOf(tag)->setValueAndSend(value);
    }
    static std::vector<int32_t> soloed(ASpeakerArrSoloController& c)
    {
        std::vector<int32_t> types;
        for (int32_t t = 0; t < 20; ++t)
            if (c.valueOf(t)->getValue() == 1)
                types.push_back(t);
        return types;
    }

    ModifierHost host;

private:
    IStudioHost* m_previous = nullptr;
};

} // namespace

TEST_F(SpeakerSolo, FollowsClicksModifiersAndGroups)
{
    auto fiveOne =
        Orvantide::IPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement(ASpeakerArrangement::k51));
    struct Step {
        const char* what;
        int32_t modifiers;
        int32_t tag;
        int32_t value;
        std::vector<int32_t> soloed;
    };
    const Step steps[] = {
        {"a plain click solos one speaker", 0, 3, 1, {3}},
        {"Ctrl solos front left alone", ASpeakerArrSoloController::kModifierCtrl, 1, 1, {1}},
        {"Shift solos the front group", ASpeakerArrSoloController::kModifierShift, 1, 1, {1, 2, 3}},
        {"rear solos Ls and Rs", 0, ASpeakerArrSoloController::kRear, 1, {5, 6}},
        {"LR solos left and right", 0, ASpeakerArrSoloController::kLeftRight, 1, {1, 2}},
        {"front solos every front speaker", 0, ASpeakerArrSoloController::kFront, 1, {1, 2, 3}},
        {"Ctrl on a soloed speaker unsolos it and solos the rest",
         ASpeakerArrSoloController::kModifierCtrl,
         3,
         0,
         {1, 2, 4, 5, 6}},
        {"cancel clears every solo", 0, ASpeakerArrSoloController::kCancel, 1, {}},
    };
    ASpeakerArrSoloController controller;
    controller.setArrangement(fiveOne.get());
    for (const auto& s : steps) {
        host.modifiers = s.modifiers;
        click(controller, s.tag, s.value);
        EXPECT_EQ(soloed(controller), s.soloed) << s.what;
    }
    EXPECT_EQ(controller.valueOf(ASpeakerArrSoloController::kCancel)->getValue(), 0);
    host.modifiers = 0;
    click(controller, 1, 1);
    click(controller, 2, 1);
    EXPECT_EQ(controller.valueOf(ASpeakerArrSoloController::kLeftRight)->getValue(), 1)
        << "groups follow the mask";
    EXPECT_EQ(controller.valueOf(ASpeakerArrSoloController::kCancel)->getValue(), 1);
    EXPECT_EQ(controller.getSoloMask(), 0x6u);
}

TEST_F(SpeakerSolo, OffersWhatTheArrangementHas)
{
    ASpeakerArrSoloController controller;
    EXPECT_FALSE(controller.checkCondition("hasFrontLeftRight")) << "no arrangement";
    auto stereo =
        Orvantide::IPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement(ASpeakerArrangement::kStereo));
    controller.setArrangement(stereo.get());
    EXPECT_FALSE(controller.valueOf(ASpeakerArrSoloController::kRear)->isEnabled());
    EXPECT_FALSE(controller.valueOf(ASpeakerArrSoloController::kFront)->isEnabled());
    EXPECT_TRUE(controller.valueOf(1)->isEnabled());
    EXPECT_FALSE(controller.valueOf(3)->isEnabled());
    click(controller, ASpeakerArrSoloController::kRear, 1);
    EXPECT_EQ(controller.valueOf(ASpeakerArrSoloController::kRear)->getValue(), 0) << "no rear speakers";
    struct Row {
        const char* condition;
        bool stereo, fiveOne;
    };
    const Row rows[] = {{"hasOnlyOneChannel", false, false}, {"hasFrontLeftRight", true, true},
                        {"hasFrontCenter", false, true},     {"hasRearLeftRight", false, true},
                        {"hasLowFreqEffects", false, true},  {"hasSideLeftRight", false, false},
                        {"noSuchCondition", false, false}};
    for (const auto& r : rows)
        EXPECT_EQ(controller.checkCondition(r.condition), r.stereo) << r.condition;
    auto fiveOne =
        Orvantide::IPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement(ASpeakerArrangement::k51));
    click(controller, 1, 1);
    controller.setArrangement(fiveOne.get());
    EXPECT_EQ(controller.getSoloMask(), 0u) << "a new arrangement clears the solos";
    for (const auto& r : rows)
        EXPECT_EQ(controller.checkCondition(r.condition), r.fiveOne) << r.condition;
    controller.setArrangement(nullptr);
}

}  // namespace solocontroller_test
