#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "files/util/fformat.h"
#include "files/util/uformatedvalue.h"
#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "platform/localtime.h"

namespace formatedvalue_test {

namespace {

std::string shown(const UFormatedValue& value)
{
    Orvantide::String text;
    value.toString(text);
    return text.getText();
}

} // namespace

TEST(FormatedValue, ShowsItsValueThroughItsType)
{
    struct Case {
        FFormat::Type type;
        int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {FFormat::Type::kByteSize, 1025, "1.00 KB"},
        {FFormat::Type::kChannels, 2, "Stereo"},
        {FFormat::Type::kBitDepth, 32, "32 bit float"},
        {FFormat::Type::kDuration, 3661, "1 hour, 1 minute"},
        {FFormat::Type::kPlain, 42, "42"},
    };
    for (const auto& c : cases) {
        UFormatedValue value(c.type, 0, 1 << 30);
        value.setValue(c.value);
        EXPECT_EQ(shown(value), c.text) << "type " << static_cast<int32_t>(c.type);
    }
}

TEST(FormatedValue, DatesTakeTheWholeRangeAndReadTypedDates)
{
    platform::setTimeZone("UTC");
    UFormatedValue value(FFormat::Type::kDateTime);
    EXPECT_EQ(value.getMin(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(value.getMax(), std::numeric_limits<int32_t>::max());

    const CmTime noon(CmDate(15, 3, 1950), 12, 30, 0);
    value.setValue(static_cast<int32_t>(noon.seconds()));
    Orvantide::String date;
    Orvantide::String clock;
    ASSERT_TRUE(noon.date().format(date, CmDate::Style::kShortDate));
    ASSERT_TRUE(noon.formatTime(clock, true));
    EXPECT_EQ(shown(value), std::string(date.getText()) + " " + clock.getText());

    value.setValue(0);
    value.setString((std::string(date.getText()) + " " + clock.getText()).c_str());
    EXPECT_EQ(value.getValue(), static_cast<int32_t>(noon.seconds()));
    value.setString("no date at all");
    EXPECT_EQ(value.getValue(), static_cast<int32_t>(noon.seconds())) << "unreadable text changes nothing";
}

}  // namespace formatedvalue_test
