#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/engine/zykspeakerarrangement.h"

namespace engine_speakers_test {

namespace {

// The stored form, written independently of the class: name, type, count, then per speaker its
// name, short name, azimuth, elevation and distance.
void writeText(FMemoryStream& s, const char* text)
{
    const int32_t n = int32_t(std::strlen(text)) + 1;
    ASSERT_TRUE(s.writeInt32(n));
    ASSERT_EQ(s.write(text, n), n);
}

void writeSpeakers(FMemoryStream& s, int32_t stored, int32_t written, float azimuth)
{
    writeText(s, "Wide");
    ASSERT_TRUE(s.writeInt32(7));
    ASSERT_TRUE(s.writeInt32(stored));
    for (int32_t i = 0; i < written; ++i) {
        writeText(s, "Speaker");
        writeText(s, "S");
        ASSERT_TRUE(s.writeFloat(azimuth + float(i)));
        ASSERT_TRUE(s.writeFloat(0.0f));
        ASSERT_TRUE(s.writeFloat(1.0f));
    }
}

} // namespace

TEST(EngineSpeakers, AzimuthsClassifyByPosition)
{
    struct Case {
        std::vector<float> azimuths;
        int32_t mask;
        std::vector<int32_t> bits;   // per speaker, in slot order
    };
    const Case cases[] = {
        {{90.0f, 90.0f}, 4, {4, 0}},                          // the second centre takes none
        {{300.0f}, 32, {32}},                                  // stored as -60: right surround
        {{1000.0f}, 8, {8}},                                   // no direction: low-frequency effects
        {{120.0f, 60.0f}, 3, {1, 2}},                          // the default stereo pair
        {{90.0f, 270.0f, 0.0f, 165.0f}, 4 | 256 | 1024 | 512, {4, 256, 1024, 512}},
        {{std::numeric_limits<float>::quiet_NaN()}, 0, {0}},   // no position at all
    };
    for (const auto& c : cases) {
        ZYKSpeakerArrangement a;
        a.setCount(int32_t(c.azimuths.size()));
        for (size_t i = 0; i < c.azimuths.size(); ++i)
            a.getSpeaker(int32_t(i))->setAzimuth(c.azimuths[i], false);
        int32_t mask = -1;
        EXPECT_EQ(a.classifySpeakers(&mask, nullptr), c.mask) << c.azimuths[0];
        EXPECT_EQ(mask, c.mask);
        int32_t taken = 0;
        for (size_t i = 0; i < c.azimuths.size(); ++i) {
            const int32_t bit = ZYKSpeakerArrangement::classifyAzimuth(a.getSpeaker(int32_t(i))->getAzimuth(false), taken);
            EXPECT_EQ(bit, c.bits[i]) << "speaker " << i << " at " << c.azimuths[i];
            taken |= bit;
        }
    }
}

TEST(EngineSpeakers, AzimuthsNormaliseIntoTheHalfOpenCircle)
{
    struct Case {
        float set;
        float stored;
    };
    const Case cases[] = {{300.0f, -60.0f}, {270.0f, 270.0f}, {-90.0f, 270.0f}, {-450.0f, 270.0f},
                          {630.0f, 270.0f}, {999.0f, -81.0f}, {1000.0f, 1000.0f}, {5000.0f, 5000.0f}};
    for (const auto& c : cases) {
        ZYKSpeakerProperties p;
        p.setAzimuth(c.set, false);
        EXPECT_FLOAT_EQ(p.getAzimuth(false), c.stored) << c.set;
    }
    ZYKSpeakerProperties p;
    p.setAzimuth(float(M_PI / 2), true);
    EXPECT_FLOAT_EQ(p.getAzimuth(false), 90.0f);
    EXPECT_FLOAT_EQ(p.getAzimuth(true), float(M_PI / 2));
    p.setAzimuth(std::numeric_limits<float>::infinity(), false);   // must not loop
    EXPECT_TRUE(std::isinf(p.getAzimuth(false)));
}

TEST(EngineSpeakers, TheDefaultIsStereoOrderedLeftThenRight)
{
    ZYKSpeakerArrangement a;
    EXPECT_EQ(a.getCount(), 2);
    EXPECT_STREQ(a.getSpeaker(0)->getName(), "Left");
    EXPECT_STREQ(a.getSpeaker(0)->getShortName(), "L");
    EXPECT_STREQ(a.getSpeaker(1)->getShortName(), "R");
    int32_t order[ZYKSpeakerArrangement::kMaxSpeakers];
    EXPECT_EQ(a.classifySpeakers(nullptr, order), 3);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 1);

    // Right surround, centre, left: ordered by position bit.
    a.setCount(3);
    a.getSpeaker(0)->setAzimuth(-45.0f, false);
    a.getSpeaker(1)->setAzimuth(90.0f, false);
    a.getSpeaker(2)->setAzimuth(150.0f, false);
    a.classifySpeakers(nullptr, order);
    EXPECT_EQ(order[0], 1);   // centre 4
    EXPECT_EQ(order[1], 0);   // right surround 32
    EXPECT_EQ(order[2], 2);   // side left 512
}

TEST(EngineSpeakers, ArrangementsRoundTripAndCompare)
{
    ZYKSpeakerArrangement a;
    a.setName("Quad");
    a.setType(3);
    a.setCount(4);
    const float azimuths[] = {135.0f, 45.0f, 225.0f, -45.0f};
    for (int32_t i = 0; i < 4; ++i) {
        a.getSpeaker(i)->setName("Sp");
        a.getSpeaker(i)->setAzimuth(azimuths[i], false);
        a.getSpeaker(i)->setElevation(10.0f * float(i), false);
        a.getSpeaker(i)->setDistance(1.5f);
    }
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(a.writeObject(writer));
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    ZYKSpeakerArrangement b;
    ASSERT_TRUE(b.readObject(reader));
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_EQ(b.getType(), 3);
    EXPECT_FLOAT_EQ(b.getSpeaker(3)->getAzimuth(false), -45.0f);
    ZYKSpeakerArrangement copy(a);
    EXPECT_TRUE(copy.isEqual(&a));
    copy.getSpeaker(2)->setDistance(2.0f);
    EXPECT_FALSE(copy.isEqual(&a));
}

TEST(EngineSpeakers, StoredArrangementsKeepAtMost32SpeakersAndRefuseBrokenOnes)
{
    {
        FMemoryStream stream;
        writeSpeakers(stream, 40, 40, 100.0f);
        ASSERT_TRUE(stream.writeInt32(12345));   // what follows the record stays readable
        stream.rewind();
        FObjectArchive reader(&stream, false);
        ZYKSpeakerArrangement a;
        ASSERT_TRUE(a.readObject(reader));
        EXPECT_EQ(a.getCount(), 32);
        EXPECT_STREQ(a.getName(), "Wide");
        EXPECT_FLOAT_EQ(a.getSpeaker(31)->getAzimuth(false), 131.0f);
        int32_t next = 0;
        ASSERT_TRUE(stream.readInt32(next));
        EXPECT_EQ(next, 12345);
    }
    struct Case {
        const char* what;
        int32_t stored;
        int32_t written;
    };
    const Case bad[] = {{"negative count", -1, 0}, {"fewer speakers than counted", 3, 2}, {"huge count", 1 << 30, 1}};
    for (const auto& c : bad) {
        FMemoryStream stream;
        writeSpeakers(stream, c.stored, c.written, 90.0f);
        stream.rewind();
        FObjectArchive reader(&stream, false);
        ZYKSpeakerArrangement a;
        EXPECT_FALSE(a.readObject(reader) && reader.getError() == 0) << c.what;
    }
    // Every truncation of a good record is refused.
    FMemoryStream good;
    writeSpeakers(good, 2, 2, 60.0f);
    for (int64_t cut = 0; cut < good.getSize(); ++cut) {
        FMemoryStream part;
        ASSERT_EQ(part.write(good.getData(), cut), cut);
        part.rewind();
        FObjectArchive reader(&part, false);
        ZYKSpeakerArrangement a;
        EXPECT_FALSE(a.readObject(reader) && reader.getError() == 0) << "cut at " << cut;
    }
}

} // namespace engine_speakers_test
