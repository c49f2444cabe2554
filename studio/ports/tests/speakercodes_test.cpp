#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "studio/ports/aspeakerproperty.h"

namespace speakercodes_test {

// The names of speaker codes, as iXML tracks and driver pins use them.
TEST(SpeakerCodeNames, NamesStoredNamesAndRanks)
{
    struct Case {
        int32_t code;
        const char* shortName;
        const char* longName;
        const char* display; // null: none
        const char* stored;  // null: none
        int32_t rank;
        bool front, rear;
    };
    const Case cases[] = {
        {0, "M", "Mono", "Mono", "mono", 2, true, false},
        {1, "L", "Left", "Left", "left", 2, true, false},
        {4, "Lfe", "Lfe", "Lfe", "lfe", 5, false, false},
        {5, "Ls", "Left Surround", "Left Surround", "left surround", 6, false, true},
        {19, "Lfe2", "Lfe2", "Lfe2", "lfe2", 20, false, false},
        {-3, "U3", "U3", nullptr, nullptr, -4, false, false},
        {25, "XXX", "XXX", nullptr, nullptr, 26, false, false},
        {INT32_MAX, "XXX", "XXX", "Undefined", "undefined", 0, false, false},
    };
    for (const Case& c : cases) {
        const ASpeakerProperty speaker(c.code);
        EXPECT_EQ(speaker.getShortName(), c.shortName) << c.code;
        EXPECT_EQ(speaker.getLongName(), c.longName) << c.code;
        EXPECT_EQ(speaker.getDisplayName() ? std::string(speaker.getDisplayName()) : "-",
                  c.display ? c.display : "-")
            << c.code;
        EXPECT_EQ(speaker.getStoredName() ? std::string(speaker.getStoredName()) : "-",
                  c.stored ? c.stored : "-")
            << c.code;
        EXPECT_EQ(speaker.arrangementRank(), c.rank) << c.code;
        EXPECT_EQ(ASpeakerProperty::isFront(c.code), c.front) << c.code;
        EXPECT_EQ(ASpeakerProperty::isRear(c.code), c.rear) << c.code;
    }
}

TEST(SpeakerCodeNames, StoredNamesReadBackInAnyCase)
{
    struct Case {
        const char* text;
        bool found;
        int32_t code;
    };
    const Case cases[] = {
        {"Left SURROUND", true, 5}, {"surround", false, 7}, {"UNDEFINED", true, INT32_MAX}, {"", false, 7}};
    for (const Case& c : cases) {
        ASpeakerProperty speaker(7);
        EXPECT_EQ(speaker.setFromStoredName(c.text), c.found) << c.text;
        EXPECT_EQ(speaker.getType(), c.code) << c.text;
    }
}

} // namespace speakercodes_test
