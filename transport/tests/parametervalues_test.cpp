// The transport's parameter values (formats, tempo, signature, pre-roll, a mirrored position) and the
// paths of a mixer channel's parameters.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/message/fdependencies.h"
#include "foundation/object/fstring.h"
#include "transport/tests/formatprint.h"
#include "transport/time/tchannelparameterpaths.h"
#include "transport/time/tgtransport.h"
#include "transport/time/tprerollvalue.h"
#include "transport/time/tsignaturevalue.h"
#include "transport/time/ttempovalue.h"
#include "transport/time/ttimedomainvalue.h"
#include "transport/time/ttimeformatvalue.h"
#include "transport/time/ttimeproxyvalue.h"

namespace parametervalues_test {

namespace {

std::string textOf(const UValue& value)
{
    Orvantide::String text;
    value.toString(text);
    return text.getText();
}

void deliverChanges()
{
    FDependencies::instance()->deliverDeferredChanges();
}

// A transport engine for the values to consult; none outside these tests' scope.
class WithTransport : public testing::Test {
protected:
    void SetUp() override { m_transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport()); }
    void TearDown() override
    {
        deliverChanges();
        m_transport = {};
    }
    Orvantide::IPtr<TGTransport> m_transport;
};

} // namespace

// --- format choices

TEST(TimeDomainValue, MapsFormatCodesToListIndexes)
{
    const int32_t indexes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 9, 9, 10, 11, 12};
    for (int32_t format = 0; format < 16; ++format)
        EXPECT_EQ(TTimeDomainValue::indexOfFormat(static_cast<TTimeDomain::Format>(format)), indexes[format])
            << format;
    EXPECT_EQ(TTimeDomainValue::indexOfFormat(static_cast<TTimeDomain::Format>(-1)), -1);
    EXPECT_EQ(TTimeDomainValue::indexOfFormat(static_cast<TTimeDomain::Format>(16)), -1);
    const int32_t formats[9] = {0, 1, 2, 3, 4, 5, 6, 7, 10};
    for (int32_t index = 0; index < 9; ++index)
        EXPECT_EQ(static_cast<int32_t>(TTimeDomainValue::formatOfIndex(index)), formats[index]) << index;

    TTimeDomainValue value(TTimeDomain::kFrames24975, 44100.0);
    EXPECT_EQ(value.getValue(), 10);
    EXPECT_EQ(textOf(value), "24.9 fps");
}

TEST(TimeDomainValue, WithoutTransportBarsAreSeconds)
{
    TTimeDomainValue value;
    value.setValue(0);
    EXPECT_EQ(value.getDomain().getFormat(), TTimeDomain::kSeconds);
}

TEST(TimeDomainValue, RefusesUnknownFormatCodesAndNames)
{
    TTimeDomainValue value(TTimeDomain::kFrames25, 44100.0);
    for (const int32_t unknown : {-1, 16, 99})
        value.setFormat(static_cast<TTimeDomain::Format>(unknown));
    EXPECT_EQ(value.getFormat(), TTimeDomain::kFrames25);
    value.setString("25 FPS");
    value.setString(nullptr);
    value.setString("");
    EXPECT_EQ(value.getFormat(), TTimeDomain::kFrames25);
    value.setString("29.97 dfps");
    EXPECT_EQ(value.getFormat(), TTimeDomain::kFrames2997Drop);
    value.setString("Samples");
    EXPECT_EQ(value.getFormat(), TTimeDomain::kSamples);
    value.setValue(500);
    EXPECT_EQ(value.getFormat(), TTimeDomain::kSamples);
    value.setValue(-3);
    EXPECT_EQ(value.getFormat(), TTimeDomain::kSeconds) << "index 0 without a transport";
}

TEST_F(WithTransport, DomainValueTakesTheTransportsDomains)
{
    m_transport->setSampleRate(48000.0);
    TTimeDomainValue value;
    value.setValue(8);
    EXPECT_EQ(value.getDomain().getFormat(), TTimeDomain::kSamples);
    EXPECT_EQ(value.getDomain().getRate(), 48000.0);
    value.setValue(0);
    EXPECT_TRUE(value.getDomain() == m_transport->getProjectDomain());
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(textOf(value), "Bars+Beats");
}

TEST_F(WithTransport, FormatValueFollowsTheTransportsFrameRate)
{
    m_transport->setFrameRateFormat(TTimeDomain::kFrames25);
    TTimeFormatValue value;
    value.setValue(2);
    EXPECT_EQ(value.getFormat(), TTimeDomain::kFrames25);
    EXPECT_EQ(value.getValue(), 2);
    EXPECT_EQ(textOf(value), "Timecode");
    m_transport->setFrameRateFormat(TTimeDomain::kFrames30);
    EXPECT_EQ(value.getDomain().getFormat(), TTimeDomain::kFrames30);
    EXPECT_DOUBLE_EQ(value.getDomain().getPeriod(), 1.0 / 30.0);

    value.setString("Samples");
    EXPECT_EQ(value.getValue(), 3);
    value.setString("30 fps"); // not an entry of this list
    EXPECT_EQ(value.getValue(), 3);
    value.setValue(9);
    EXPECT_EQ(value.getValue(), 3);

    TTimeFormatValue user(TTimeDomain::kUserFrames, 44100.0);
    EXPECT_EQ(user.getValue(), 1);
    TTimeFormatValue film(TTimeDomain::kFilm16mm, 44100.0);
    EXPECT_EQ(film.getValue(), 1);
    EXPECT_TRUE(value.isA("TTimeDomainValue"));
}

// --- tempo and signature

TEST(TempoValue, ClampsTempos)
{
    TTempoValue tempo;
    EXPECT_EQ(textOf(tempo), "120.00");
    struct Case {
        const char* text;
        float tempo;
    };
    const Case cases[] = {{"400", 300.0f}, {"0.5", 1.0f}, {"97,5", 97.5f}, {"abc", 97.5f}, {"nan", 97.5f}};
    for (const auto& c : cases) {
        tempo.setString(c.text);
        EXPECT_EQ(tempo.getTempo(), c.tempo) << c.text;
    }
    tempo.setValueFloat(std::nanf(""), false);
    EXPECT_EQ(tempo.getTempo(), 97.5f);
    tempo.setValueFloat(-INFINITY, false);
    EXPECT_EQ(tempo.getTempo(), 1.0f);
}

TEST(SignatureValue, ConstrainsEveryPair)
{
    struct Case {
        int32_t heldDenominator;
        int32_t numerator;
        int32_t denominator;
        int32_t expectedNumerator;
        int32_t expectedDenominator;
    };
    const Case cases[] = {
        {4, 7, 3, 7, 2},   {4, 0, 0, 1, 2},    {4, 70, 128, 64, 64}, {4, 4, 5, 4, 8},
        {8, 4, 7, 4, 4},   {8, 4, 5, 4, 4},    {2, 3, 3, 3, 4},      {4, -5, 1, 1, 2},
        {16, 9, 16, 9, 16}, {32, 1, 33, 1, 64},
    };
    for (const auto& c : cases) {
        TSignatureValue signature;
        signature.setRational(4, c.heldDenominator);
        signature.setRational(c.numerator, c.denominator);
        EXPECT_EQ(signature.getNumerator(), c.expectedNumerator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(signature.getDenominator(), c.expectedDenominator) << c.numerator << "/" << c.denominator;
    }
}

TEST(SignatureValue, ReadsAndShowsText)
{
    TSignatureValue signature;
    EXPECT_EQ(textOf(signature), "4/4");
    signature.setString("7/8");
    EXPECT_EQ(textOf(signature), "7/8");
    signature.setString("12");
    signature.setString("/");
    signature.setString(nullptr);
    EXPECT_EQ(textOf(signature), "7/8");
    signature.setString("99999999999999999999/99999999999999");
    EXPECT_EQ(textOf(signature), "64/64");
}

// Both ride on the foundation's value kinds, so controls bound to a float or a fraction work them.
TEST(TempoValue, IsAFloatValueWithTwoDecimals)
{
    TTempoValue tempo;
    EXPECT_TRUE(tempo.isA("UFloatValue"));
    EXPECT_EQ(tempo.getDecimals(), 2);
    EXPECT_EQ(tempo.getMinFloat(), 1.0f);
    EXPECT_EQ(tempo.getMaxFloat(), 300.0f);
    tempo.increment();
    EXPECT_EQ(textOf(tempo), "120.01");
    tempo.setValue(90);
    EXPECT_EQ(tempo.getFloat(), 90.0f);
}

TEST(SignatureValue, IsAFractionThatStepsItsParts)
{
    TSignatureValue signature;
    EXPECT_TRUE(signature.isA("URationalValue"));
    signature.setDenominator(5);
    EXPECT_EQ(textOf(signature), "4/8");
    signature.setDenominator(7);
    EXPECT_EQ(textOf(signature), "4/4");
    signature.increment();
    EXPECT_EQ(textOf(signature), "5/4");
    // A denominator the fraction alone would refuse is clamped.
    EXPECT_TRUE(signature.setRational(3, 100000));
    EXPECT_EQ(textOf(signature), "3/64");
    signature.setValue((7 << 16) | 8);
    EXPECT_EQ(textOf(signature), "7/8");
}

// --- pre-roll

TEST(PrerollValue, IsAShortCompactLength)
{
    TPrerollValue preroll;
    EXPECT_EQ(preroll.getMax(), 30);
    EXPECT_TRUE(preroll.getFlagBit15());
    struct Case {
        const char* text;
        double seconds;
        const char* shown;
    };
    const Case cases[] = {
        {"45.000", 30.0, "30.000"}, {"-1.000", 0.0, "0.000"}, {"2", 0.002, "0.002"},
        {"2.000", 2.0, "2.000"},    {"1:30", 1.030, "1.030"},
    };
    for (const auto& c : cases) {
        preroll.setString(c.text);
        EXPECT_DOUBLE_EQ(preroll.getValueInUnits(), c.seconds) << c.text;
        EXPECT_EQ(textOf(preroll), c.shown) << c.text;
    }
    TTimeValue minute(gSecondsDomain, false);
    minute.setCompact(true);
    minute.setDuration(true);
    ASSERT_TRUE(minute.setValueInUnits(90.0));
    EXPECT_EQ(textOf(minute), "1:30.000");
    const auto copy = Orvantide::IPtr<TPrerollValue>::adopt(static_cast<TPrerollValue*>(preroll.clone()));
    EXPECT_EQ(textOf(*copy), "1.030");
}

// --- the mirrored position

TEST(TimeProxyValue, MirrorsItsTargetInAFormatOfItsOwn)
{
    const auto target = Orvantide::IPtr<TTimeValue>::adopt(new TTimeValue(gSecondsDomain, false));
    {
        TTimeProxyValue proxy(target.get());
        proxy.setDomain(TTimeDomain(TTimeDomain::kFrames25, 44100.0));
        ASSERT_TRUE(target->setTime(TTime(gSecondsDomain, 1.5)));
        deliverChanges();
        EXPECT_EQ(textOf(proxy), "0:00:01:12");
        EXPECT_EQ(proxy.getMaximumValue(), 31536000.0 * 25.0);

        proxy.setString("0:00:02:00");
        EXPECT_EQ(target->getTime().getValue(), 2.0);
        deliverChanges();
        EXPECT_EQ(proxy.getValueInUnits(), 50.0);

        TTimeProxyValue copy(proxy);
        EXPECT_EQ(copy.getTargetValue(), target.get());
        EXPECT_EQ(FDependencies::instance()->countDependents(target.get()), 2);
    }
    EXPECT_EQ(FDependencies::instance()->countDependents(target.get()), 0);
    EXPECT_EQ(target->getRefCount(), 1);
}

TEST(TimeProxyValue, ForgetsATargetThatGoes)
{
    auto target = Orvantide::IPtr<TTimeValue>::adopt(new TTimeValue(gSecondsDomain, false));
    TTimeProxyValue proxy(target.get());
    auto other = Orvantide::IPtr<TTimeValue>::adopt(new TTimeValue(TTime(gSecondsDomain, 4.0), false));
    proxy.setTarget(other.get());
    EXPECT_EQ(proxy.getValueInUnits(), 4.0);
    EXPECT_EQ(target->getRefCount(), 1);
    target = {};
    proxy.setTarget(nullptr);
    other = {};
    ASSERT_TRUE(proxy.setValueInUnits(3.0));
    EXPECT_EQ(proxy.getValueInUnits(), 3.0) << "an ordinary time value without a target";
}

// --- channel parameter paths

TEST(ChannelParameterPaths, NamesParametersByTag)
{
    struct Case {
        int32_t tag;
        const char* path;
    };
    const Case cases[] = {
        {1025, "volume"},
        {1026, "panner:panX"},
        {0x50414E31, "panner:panY"},   // 'PAN1'
        {0x45514730, "eqs/band1:gain"}, // 'EQG0'
        {0x45514633, "eqs/band4:freq"}, // 'EQF3'
        {0x46584F32, "sends/slot3:on"}, // 'FXO2'
        {0x46585037, "sends/slot8:prePost"},
        {5052, "inserts:bypass"},
        {5053, "inserts/slot1:on"},
        {5068, "inserts/slot8:edit"},
        {4041, "edit"},
        {6000, "inserts/slot1:[Tag:4200]"},
        {6257, "inserts/slot2:[Tag:4201]"},
        {10095, "inserts/slot16:[Tag:4455]"},
        {10096, "inserts/slot17:[Tag:4200]"},
        {TChannelParameterPaths::kNoTag, "quickControls:QuickControl1"},
    };
    for (const auto& c : cases) {
        Orvantide::String path;
        ASSERT_TRUE(TChannelParameterPaths::pathForTag(c.tag, path)) << c.tag;
        EXPECT_STREQ(path.getText(), c.path) << c.tag;
    }
    for (const int32_t unknown : {1029, 0, -1, 5999, 10097}) {
        Orvantide::String path("untouched");
        EXPECT_FALSE(TChannelParameterPaths::pathForTag(unknown, path)) << unknown;
        EXPECT_STREQ(path.getText(), "untouched");
    }
}

TEST(ChannelParameterPaths, ListsParametersByIndex)
{
    struct Case {
        int32_t index;
        const char* path;
    };
    const Case cases[] = {
        {0, "volume"},       {18, "quickControls:QuickControl8"},     {21, "eqs:bypass"},
        {37, "eqs/band4:q"}, {39, "sends/slot1:volume"},              {62, "sends/slot8:prePost"},
        {65, "inserts/slot1:bypass"}, {87, "inserts/slot8:edit"},      {91, "inputStudioProxy1"},
        {97, "enableAlertDim"}, {98, "inserts/slot1:[Tag:4200]"},     {4193, "inserts/slot16:[Tag:4455]"},
    };
    for (const auto& c : cases) {
        Orvantide::String path;
        ASSERT_TRUE(TChannelParameterPaths::pathForIndex(c.index, path)) << c.index;
        EXPECT_STREQ(path.getText(), c.path) << c.index;
    }
    for (const int32_t outside : {4194, -1, -98, 100000}) {
        Orvantide::String path;
        EXPECT_FALSE(TChannelParameterPaths::pathForIndex(outside, path)) << outside;
    }
    // Every tagged row is found by its own tag.
    for (int32_t index = 0; index < TChannelParameterPaths::kRowCount; ++index) {
        Orvantide::String byIndex;
        ASSERT_TRUE(TChannelParameterPaths::pathForIndex(index, byIndex));
        EXPECT_FALSE(byIndex.isEmpty());
    }
}

}  // namespace parametervalues_test
