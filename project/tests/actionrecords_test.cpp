// Action records as views and switches read and change them: the texts are the fields themselves,
// null texts become empty ones, the flags word starts at 1 and copies keep it, and a key binding
// hands out its key with a capital letter in lower case.

#include <gtest/gtest.h>

#include "project/gaction.h"
#include "project/gkeycommand.h"

namespace actionrecords_test {

TEST(ActionRecords, TextsAreTheFieldsThemselves)
{
    GAction action("Edit", "Command");
    action.getName() = "Undo";
    action.getCategory() = "Transport";
    EXPECT_STREQ(action.getName().getText(), "Undo");
    EXPECT_STREQ(action.getCategory().getText(), "Transport");

    action.setName(nullptr);
    action.setCategory(nullptr);
    action.setDescription(nullptr);
    EXPECT_STREQ(action.getName().getText(), "");
    EXPECT_STREQ(action.getCategory().getText(), "");
    EXPECT_STREQ(action.getDescription().getText(), "");
}

TEST(ActionRecords, FlagsAndPerformedMark)
{
    GAction action("Edit", "Command");
    EXPECT_EQ(action.getFlags(), 1);
    EXPECT_FALSE(action.isPerformed());
    action.setFlags(0x8001);
    action.setPerformed(true);
    auto copy = Orvantide::IPtr<GAction>::adopt(static_cast<GAction*>(action.clone()));
    EXPECT_EQ(copy->getFlags(), 0x8001);
    EXPECT_TRUE(copy->isPerformed());
}

TEST(ActionRecords, KeyCodeIsACopyInLowerCase)
{
    GKeyCommand binding("File", "Save", UKeyCode{'S', 0, UKeyCode::kCtrl});
    UKeyCode key = binding.getKeyCode();
    EXPECT_EQ(key.character, 's');
    EXPECT_EQ(key.modifiers, UKeyCode::kCtrl);
    key.character = 'x';
    EXPECT_EQ(binding.getKeyCode().character, 's');
}

} // namespace actionrecords_test
