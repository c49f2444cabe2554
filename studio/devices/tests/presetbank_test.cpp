#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/object/fstring.h"
#include "studio/devices/ppresetbank.h"
#include "studio/devices/tests/devicenodefixtures.h"

namespace presetbank_test {

using Orvantide::IPtr;

TEST(PresetBank, ARecalledPresetSetsTheNodeAndBecomesCurrent)
{
    auto node = IPtr<TestNode>::adopt(new TestNode("Synth"));
    node->m_level.setValue(7);
    auto snapshot = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(node->writeSnapshot(*snapshot, nullptr));
    node->m_level.setValue(1);

    auto bank = IPtr<PPresetBank>::adopt(new PPresetBank);
    bank->addPreset("Seven", 5, 2, snapshot.get());
    bank->addPreset("Pad", -1, -1, nullptr);
    EXPECT_EQ(bank->countPresets(), 2);
    EXPECT_EQ(bank->getCurrentIndex(*node), -1);
    EXPECT_FALSE(bank->applyPreset(2, *node));
    ASSERT_TRUE(bank->applyPreset(0, *node));
    EXPECT_EQ(node->m_level.getValue(), 7);
    EXPECT_EQ(bank->getCurrentIndex(*node), 0);

    EXPECT_EQ(bank->getPresetAt(0), snapshot.get());
    EXPECT_EQ(bank->indexOfPreset(snapshot.get()), 0);
    EXPECT_EQ(bank->getPresetAt(5), nullptr);
    EXPECT_EQ(bank->findPreset(5, 2), 0);
    EXPECT_EQ(bank->findPreset(5, 3), -1);
    EXPECT_EQ(bank->findPreset(5, -1), 0);
    EXPECT_EQ(bank->findBankOfProgram(5), 2);
    EXPECT_EQ(bank->findBankOfProgram(6), -1);
    EXPECT_TRUE(bank->canSend(0));
    EXPECT_FALSE(bank->canSend(1));
}

TEST(PresetBank, TheChoiceValueNamesThePreset)
{
    auto node = IPtr<TestNode>::adopt(new TestNode("Synth"));
    auto bank = IPtr<PPresetBank>::adopt(new PPresetBank);
    bank->addPreset("Bass", 1, 0, nullptr);
    bank->addPreset("Lead", 2, 0, nullptr);
    auto value = IPtr<UValue>::adopt(bank->createChoiceValue(*node, 1));
    auto* choice = castTo<PPresetChoiceValue>(value.get());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->getCurrentIndex(), 1);
    FString text;
    choice->toString(text);
    EXPECT_STREQ(text.getText(), "Lead");
    choice->select(0);
    choice->toString(text);
    EXPECT_STREQ(text.getText(), "Bass");
    choice->select(7); // beyond the bank: held at its last preset
    EXPECT_EQ(choice->getCurrentIndex(), 1);
}

} // namespace presetbank_test
