// Level bars: which parts the draw procedure is asked to paint for a level, a style and a peak.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "platform/draw.h"
#include "ui/control/ubarscale.h"
#include "ui/draw/udrawport.h"

namespace barscale_test {

struct Painted {
    int32_t part;
    URect rect;
    bool operator==(const Painted& o) const { return part == o.part && rect == o.rect; }
};

std::vector<Painted> g_painted;

void recordPart(int32_t part, UBarScale&, UDrawPort&, const URect& rect)
{
    g_painted.push_back({part, rect});
}

std::vector<Painted> paint(UBarScale& bar)
{
    g_painted.clear();
    platform::Surface surface(120, 120);
    UDrawPort port(surface);
    bar.draw(port, platform::Rect{0, 0, bar.getWidth(), bar.getHeight()});
    return g_painted;
}

Orvantide::IPtr<UIntValue> level(int32_t percent)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    value->setValue(percent);
    return value;
}

TEST(BarScale, LevelTable)
{
    struct Case {
        int32_t style;
        int32_t percent;
        int32_t mode;
        std::vector<Painted> expected;
    };
    const int32_t V = UBarScale::kVertical;
    const int32_t C = UBarScale::kCentred;
    // A 100 x 10 horizontal bar, or a 10 x 100 vertical one.
    const Case cases[] = {
        {0, 0, 0, {{0, URect(0, 0, 100, 10)}}},
        {0, 100, 0, {{1, URect(0, 0, 100, 10)}}},
        {0, 25, 0, {{1, URect(0, 0, 25, 10)}, {0, URect(25, 0, 100, 10)}}},
        {V, 25, 0, {{1, URect(0, 75, 10, 100)}, {0, URect(0, 0, 10, 75)}}},
        {C, 50, 0, {{0, URect(0, 0, 50, 10)}, {0, URect(50, 0, 100, 10)}}},
        {C, 75, 0, {{1, URect(50, 0, 75, 10)}, {0, URect(0, 0, 50, 10)}, {0, URect(75, 0, 100, 10)}}},
        {C, 75, 4, {{1, URect(25, 0, 50, 10)}, {0, URect(0, 0, 25, 10)}, {0, URect(50, 0, 100, 10)}}},
        {C | V, 75, 0, {{1, URect(0, 25, 10, 50)}, {0, URect(0, 0, 10, 25)}, {0, URect(0, 50, 10, 100)}}},
        {C | V, 25, 0, {{1, URect(0, 50, 10, 75)}, {0, URect(0, 0, 10, 50)}, {0, URect(0, 75, 10, 100)}}},
    };
    for (const Case& c : cases) {
        auto value = level(c.percent);
        if (c.mode)
            value->setMode(c.mode);
        const URect frame = (c.style & V) ? URect(0, 0, 10, 100) : URect(0, 0, 100, 10);
        auto bar = Orvantide::IPtr<UBarScale>::adopt(new UBarScale(frame, c.style, &recordPart, value.get(), nullptr));
        EXPECT_EQ(paint(*bar), c.expected) << c.style << " " << c.percent << " " << c.mode;
    }
}

TEST(BarScale, PeakMarkerFollowsAndOutlivesItsValue)
{
    auto value = level(0);
    auto peak = level(100);
    auto bar = Orvantide::IPtr<UBarScale>::adopt(
        new UBarScale(URect(0, 0, 10, 100), UBarScale::kVertical, &recordPart, value.get(), peak.get()));
    EXPECT_EQ(paint(*bar), (std::vector<Painted>{{0, URect(0, 0, 10, 100)}, {1, URect(0, 0, 10, 2)}}));
    peak->setValue(0);
    EXPECT_EQ(paint(*bar), (std::vector<Painted>{{0, URect(0, 0, 10, 100)}}));

    auto horizontal = Orvantide::IPtr<UBarScale>::adopt(
        new UBarScale(URect(0, 0, 100, 10), 0, &recordPart, value.get(), peak.get()));
    peak->setValue(50);
    EXPECT_EQ(paint(*horizontal), (std::vector<Painted>{{0, URect(0, 0, 100, 10)}, {1, URect(48, 0, 50, 10)}}));

    // The peak value announces its end: the bar forgets it and draws without a marker.
    bar->update(peak.get(), 2);
    EXPECT_EQ(bar->getPeakValue(), nullptr);
    EXPECT_EQ(paint(*bar), (std::vector<Painted>{{0, URect(0, 0, 10, 100)}}));
}

TEST(BarScale, BackgroundWheelAndMeterLevels)
{
    auto value = level(30);
    auto bar = Orvantide::IPtr<UBarScale>::adopt(new UBarScale(URect(0, 0, 100, 10), 0, &recordPart, value.get(), nullptr));
    g_painted.clear();
    platform::Surface surface(100, 10);
    UDrawPort port(surface);
    bar->drawBefore(port, URect(0, 0, 100, 10));
    EXPECT_EQ(g_painted, (std::vector<Painted>{{2, URect(0, 0, 100, 10)}}));
    FMessage wheel("Wheel");
    wheel.setInt64Arg("Distance", 3);
    EXPECT_EQ(bar->notify(wheel), 1);
    EXPECT_EQ(value->getValue(), 30);

    // The meter takes float levels through its scale (clamped until a scale is installed).
    auto meterValue = Orvantide::IPtr<UFloatValue>::adopt(new UFloatValue(0.f, 4.f));
    meterValue->setValueFloat(0.5f, false);
    auto meterPeak = Orvantide::IPtr<UFloatValue>::adopt(new UFloatValue(0.f, 4.f));
    meterPeak->setValueFloat(2.f, false);
    auto meter = Orvantide::IPtr<UVuBarScale>::adopt(
        new UVuBarScale(URect(0, 0, 100, 10), 0, &recordPart, meterValue.get(), meterPeak.get()));
    EXPECT_FLOAT_EQ(meter->getLevel(), 0.5f);
    EXPECT_FLOAT_EQ(meter->getPeakLevel(), 1.0f);
    UVuBarScale::setLevelScale([](float x) { return x / 4; });
    EXPECT_FLOAT_EQ(meter->getLevel(), 0.125f);
    UVuBarScale::setLevelScale(nullptr);
}

} // namespace barscale_test
