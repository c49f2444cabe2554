#include "studio/mixer/zykchannelvalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"

namespace engine_values_test {

std::string longText(const UValue& v)
{
    Orvantide::String s;
    v.toString(s);
    return s.getText() ? s.getText() : "";
}

std::string shortText(const UValue& v)
{
    Orvantide::String s;
    v.toShortString(s, 32);
    return s.getText() ? s.getText() : "";
}

TEST(EngineValues, FaderPositionsMapToGainAndDecibels)
{
    auto v = Orvantide::IPtr<ZYKVolumeValue>::adopt(new ZYKVolumeValue);
    EXPECT_EQ(v->getFloat(), 25856.0f) << "a new fader sits at unity";
    EXPECT_FLOAT_EQ(v->getGain(), 1.0f);
    EXPECT_EQ(longText(*v), "0.0");
    v->setFloat(32767.0f);
    EXPECT_FLOAT_EQ(v->getGain(), 2.0f);
    v->setGain(3.5f);
    EXPECT_EQ(v->getFloat(), 32767.0f) << "gains above 2 stop at the top";
    v->setGain(0.0f);
    EXPECT_EQ(longText(*v), "-oo");
    // Normalized forms are the same law over the 0..1 range.
    EXPECT_NEAR(v->normalizedToDb(25856.0 / 32767.0), 0.0, 0.01);
    EXPECT_NEAR(v->dbToNormalized(0.0) * 32767.0, 25856.0, 0.01);
    // One decibel per step.
    v->setGain(1.0f);
    v->increment();
    EXPECT_NEAR(20.0 * std::log10(v->getGain()), 1.0, 0.02);
    // A group move keeps the member's offset in dB from its own anchor.
    v->setGain(0.5f);
    v->captureAnchor();
    v->applyRelative(-6.0);
    EXPECT_NEAR(20.0 * std::log10(v->getGain()), 20.0 * std::log10(0.5) - 6.0, 0.02);
    EXPECT_NEAR(v->relativeLevel(), -6.0, 0.02);
    // Made by class name, as controls and automation ask for them.
    const char* names[] = {"ZYKVolumeValue", "ZYKVolumeValue2", "ZYKPanValue", "ZYKInputGainValue",
                           "ZykMeterFloatValue", "ZykChannelMeterValue", "ZYKPanVolumeValue"};
    for (const char* name : names) {
        const CmClassInfo* info = CmClassDictionary::registry().findClass(name);
        ASSERT_NE(info, nullptr) << name;
        Orvantide::IPtr<CmObject> made = info->createInstance();
        ASSERT_TRUE(made) << name;
        EXPECT_TRUE(made->isA(name)) << name;
    }
}

TEST(EngineValues, AMovableTopKeepsUnity)
{
    auto v = Orvantide::IPtr<ZYKVolumeValue2>::adopt(new ZYKVolumeValue2);
    v->setMaxGain(4.0f);
    EXPECT_FLOAT_EQ(v->getGain(), 1.0f);
    v->setFloat(32767.0f);
    EXPECT_FLOAT_EQ(v->getGain(), 4.0f);
    v->setGain(2.5f);
    EXPECT_NEAR(v->getGain(), 2.5f, 0.01f);
    v->setGain(4.0f);
    EXPECT_EQ(v->getFloat(), 32767.0f);
}

TEST(EngineValues, PanTextsInTheirModes)
{
    auto pan = Orvantide::IPtr<ZYKPanValue>::adopt(new ZYKPanValue);
    EXPECT_EQ(pan->getFloat(), 16383.5f);
    struct Short {
        int32_t mode;
        float position;
        const char* text;
    };
    const Short shorts[] = {
        {0, 16383.5f, "C"}, {0, 0.0f, "L"}, {0, 32767.0f, "R"}, {0, 32767.0f * 0.75f, "R50"},
        {0, 32767.0f * 0.25f, "L50"}, {1, 0.0f, "F 100"}, {1, 32767.0f * 0.75f, "R 50 "},
        {2, 0.0f, "T 100"}, {3, 32767.0f, "B 100 "},
    };
    for (const Short& s : shorts) {
        pan->setPanMode(s.mode);
        pan->setFloat(s.position);
        EXPECT_EQ(shortText(*pan), s.text) << "mode " << s.mode << " at " << s.position;
    }

    // Mode 0 text entry.
    struct Entry {
        const char* text;
        float normalized;
    };
    pan->setPanMode(0);
    const Entry entries[] = {{"L100", 0.0f}, {"R50", 0.75f}, {"C", 0.5f}, {"r 150", 1.0f}, {"l5,5", 0.4725f}};
    for (const Entry& e : entries) {
        pan->setString(e.text);
        EXPECT_NEAR(pan->getFloat() / 32767.0f, e.normalized, 1e-5) << e.text;
    }

    // Mode 3 shows the two channel levels in dB; the centre snaps over 16128..16640.
    pan->setPanMode(3);
    pan->setCentreGain(0.70710677f);
    for (float p : {16128.0f, 16383.5f, 16640.0f}) {
        pan->setFloat(p);
        EXPECT_EQ(longText(*pan), "-3.0  -3.0") << p;
    }
    pan->setFloat(100.0f);
    EXPECT_EQ(longText(*pan), "0.0  -oo");
    pan->setFloat(32700.0f);
    EXPECT_EQ(longText(*pan), "-oo  0.0");
    pan->setFloat(32767.0f * 0.1f);
    EXPECT_EQ(longText(*pan), "-0.5 -17.0") << "a level at or below -10 dB gets a single space";

    // Mode 3 text entry names a side's level; centre gain 0.5.
    pan->setCentreGain(0.5f);
    pan->setString("L-3");
    EXPECT_NEAR(pan->getFloat() / 32767.0f, 1.0 - std::pow(10.0, -3.0 / 20.0), 1e-4);
    pan->setString("-3");
    EXPECT_EQ(pan->getFloat(), 0.0f) << "-3 names the left side at +3 dB: hard left";
    pan->setString("R-200");
    EXPECT_EQ(pan->getFloat(), 0.0f) << "below -100 dB on the right: hard away from it";
    pan->setString("R-6");
    EXPECT_NEAR(pan->getFloat() / 32767.0f, std::pow(10.0, -6.0 / 20.0), 1e-4);
}

TEST(EngineValues, InputGainIsLogarithmicAroundTheMiddle)
{
    auto in = Orvantide::IPtr<ZYKInputGainValue>::adopt(new ZYKInputGainValue);
    EXPECT_TRUE(in->getFlagBit15());
    struct Case {
        float gain;
        float position;
    };
    const Case cases[] = {{1.0f, 16383.5f}, {1.0f / 512.0f, 0.0f}, {256.0f, 32767.0f}, {16.0f, 32767.0f * 0.75f}};
    for (const Case& c : cases) {
        in->setGain(c.gain);
        EXPECT_NEAR(in->getFloat(), c.position, 0.01f) << c.gain;
    }
    in->setFloat(16383.5f);
    EXPECT_FLOAT_EQ(in->getGain(), 1.0f);
    in->setFloat(0.0f);
    EXPECT_EQ(in->getGain(), 0.0f);
}

TEST(EngineValues, MetersShowDecibelsAndKeepTheirChannels)
{
    auto m = Orvantide::IPtr<ZykMeterFloatValue>::adopt(new ZykMeterFloatValue);
    EXPECT_EQ(longText(*m), "-oo");
    m->setFloat(0.5f);
    EXPECT_EQ(longText(*m), "-6.0");

    auto meters = Orvantide::IPtr<ZykChannelMeterValue>::adopt(new ZykChannelMeterValue);
    meters->setChannelCount(2);
    ASSERT_NE(meters->getLevel(1), nullptr);
    EXPECT_EQ(meters->getLevel(1)->getTag(), ZykChannelMeterValue::kLevelTag);
    EXPECT_EQ(meters->getPeak(0)->getTag(), ZykChannelMeterValue::kPeakTag);
    EXPECT_EQ(meters->getLevel(2), nullptr);
    EXPECT_EQ(meters->getPeak(-1), nullptr);
    meters->setChannelCount(1);
    EXPECT_EQ(meters->getLevel(1), nullptr);
    auto level = Orvantide::IPtr<ZykMeterFloatValue>::adopt(new ZykMeterFloatValue);
    meters->setChannelValues(1, level.get(), level.get());
    EXPECT_EQ(meters->getLevel(1), level.get());
    meters->setChannelValues(7, level.get(), level.get());
    EXPECT_EQ(meters->getChannelCount(), 2) << "no holes in the lists";
}

TEST(EngineValues, APanVolumeStandsForItsLinkedValue)
{
    auto volume = Orvantide::IPtr<ZYKVolumeValue>::adopt(new ZYKVolumeValue);
    auto proxy = Orvantide::IPtr<ZYKPanVolumeValue>::adopt(new ZYKPanVolumeValue(volume.get()));
    EXPECT_EQ(proxy->getMax(), 32767);
    EXPECT_EQ(proxy->getValue(), 25856);
    proxy->increment();
    EXPECT_EQ(volume->getValue(), 25856 + 256);
    proxy->decrement();
    proxy->decrement();
    EXPECT_EQ(volume->getValue(), 25856 - 256);
}

} // namespace engine_values_test
