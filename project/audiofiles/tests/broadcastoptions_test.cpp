#include <gtest/gtest.h>

#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "project/audiofiles/abroadcastattrcontroller.h"

namespace broadcastoptions_test {

TEST(BroadcastOptions, OriginTimesWrapIntoOneDay)
{
    // Without a transport the rates count as equal: only the wrap applies.
    struct Case {
        double seconds;
        double expected;
    };
    const Case cases[] = {{90000.0, 3600.0}, {-10.0, 86390.0}, {86400.0, 0.0}, {12.5, 12.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(originTimeToFile(48000.0, c.seconds), c.expected) << c.seconds;
    EXPECT_DOUBLE_EQ(originTimeToProject(48000.0, 90000.0), 90000.0);
}

TEST(BroadcastOptions, DefaultsAndEditsReachTheSet)
{
    ABroadcastAttrController controller;
    OvMedia::PAttributes* set = controller.getAttributes();
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->findString("AudioBWFDescription"), "Description");
    EXPECT_STREQ(set->findString("MediaAuthor"), "Author");
    EXPECT_STREQ(set->findString("AudioBWFOrigRef"), "CCOOONNNNNNNNNNNNHHMMSSRRRRRRRRR");
    int32_t flags = 0;
    set->getFlags("AudioBWFOrigRef", flags);
    EXPECT_EQ(flags, 2);

    controller.setRecordDate(CmDate(2, 1, 2020), CmTime(8, 30, 0));
    controller.applyText(ABroadcastAttrController::kOriginator, "Desk 2");
    controller.applyText(ABroadcastAttrController::kDate, "not a date at all");
    controller.applyTimeCode(-10.0);
    EXPECT_STREQ(set->findString("MediaAuthor"), "Desk 2");
    int64_t seconds = 0;
    ASSERT_TRUE(set->findInt("AudioRecordDate", seconds));
    const CmTime when(seconds);
    EXPECT_EQ(when.date().year(), 2020) << "a text that is no date changes nothing";
    EXPECT_EQ(when.hour(), 8);
    EXPECT_EQ(when.minute(), 30);
    double origin = 0;
    EXPECT_TRUE(set->findFloat("AudioOriginTime", origin));
    EXPECT_DOUBLE_EQ(origin, 86390.0);
}

} // namespace broadcastoptions_test
