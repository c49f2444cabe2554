#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/audiomemorystream.h"

namespace memorystream_test {

namespace {

Orvantide::IPtr<AudioMemoryStream> rampStream(int32_t frames)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(48000.0f, 16, 1, 2));
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(i * 3 + 1);
    EXPECT_EQ(stream->write(frames, samples.data()), frames);
    return stream;
}

std::vector<uint8_t> archived(AudioMemoryStream& stream)
{
    FMemoryStream bytes;
    FObjectArchive archive(&bytes, true);
    EXPECT_TRUE(archive.writeObject(&stream));
    return {bytes.getData(), bytes.getData() + bytes.getSize()};
}

} // namespace

TEST(AudioMemoryStreams, ReadSilenceOutsideTheirData)
{
    auto fresh = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    EXPECT_EQ(fresh->getChannelCount(), 1);
    EXPECT_EQ(fresh->getSampleSize(), 16);
    EXPECT_EQ(fresh->getSampleRate(), 44100.0);
    std::vector<uint8_t> out(20, 0x55);
    ASSERT_EQ(fresh->read(10, out.data()), 10);
    EXPECT_EQ(out, std::vector<uint8_t>(20, 0));
    EXPECT_EQ(fresh->getPosition(), 10);

    auto unsigned8 = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(8000.0f, 8, 0, 1));
    std::vector<uint8_t> eight(4, 0);
    ASSERT_EQ(unsigned8->read(4, eight.data()), 4);
    EXPECT_EQ(eight, std::vector<uint8_t>(4, 0x80));

    auto grown = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    std::vector<int16_t> hundred(100, 7);
    grown->seek(50);
    ASSERT_EQ(grown->write(100, hundred.data()), 100);
    EXPECT_EQ(grown->getFrameCount(), 150);
    std::vector<int16_t> back(152, -1);
    grown->seek(-2);
    ASSERT_EQ(grown->read(152, back.data()), 152);
    EXPECT_EQ(back[0], 0) << "before 0";
    EXPECT_EQ(back[51], 0) << "frame 49, never written";
    EXPECT_EQ(back[52], 7) << "frame 50";
    EXPECT_EQ(back[151], 7);
}

TEST(AudioMemoryStreams, WritesThatCannotGrowWriteNothing)
{
    auto stream = rampStream(4);
    const auto before = archived(*stream);
    std::vector<int16_t> data(8, 9);
    stream->seek(AudioMemoryStream::kMaxBytes / 2);
    EXPECT_EQ(stream->write(4, data.data()), AudioAccessStream::kError);
    stream->seek(-1);
    EXPECT_EQ(stream->write(4, data.data()), 0) << "a negative position writes nothing";
    EXPECT_EQ(stream->write(-4, data.data()), AudioAccessStream::kError);
    EXPECT_EQ(archived(*stream), before);
}

TEST(AudioMemoryStreams, StoreAndRestoreInBothArchiveForms)
{
    auto original = rampStream(5);
    FAttributes attributes;
    ASSERT_TRUE(original->storeAttributes(attributes));
    auto restored = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    ASSERT_TRUE(restored->restoreAttributes(attributes));
    EXPECT_TRUE(restored->isEqual(original.get()));
    EXPECT_EQ(restored->getFrameCount(), 5);
    EXPECT_EQ(restored->getSampleRate(), 48000.0);
    EXPECT_EQ(restored->getChannelCount(), 2);

    const auto bytes = archived(*original);
    // The record ends with the frame count, rate, sizes, format and one 32-bit zero.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>(4, 0));
    FMemoryStream input;
    ASSERT_EQ(input.write(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
    input.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&input, false);
    auto read = reader.readObject("AudioMemoryStream");
    ASSERT_NE(read.get(), nullptr) << "archive error " << reader.getError();
    EXPECT_TRUE(read->isEqual(original.get()));
    EXPECT_EQ(static_cast<AudioMemoryStream*>(read.get())->getFrameCount(), 5);
}

TEST(AudioMemoryStreams, RefuseDamagedArchivesAndKeepWhatTheyHad)
{
    auto original = rampStream(5);
    const auto good = archived(*original);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        FMemoryStream input;
        ASSERT_EQ(input.write(good.data(), int64_t(cut)), int64_t(cut));
        input.seek(0, FEndianStream::kSeekSet);
        FObjectArchive reader(&input, false);
        auto read = reader.readObject("AudioMemoryStream");
        EXPECT_EQ(read.get(), nullptr) << "cut at " << cut;
    }

    FAttributes noData;
    noData.setInt64("FrameCount", 3);
    auto kept = rampStream(2);
    EXPECT_FALSE(kept->restoreAttributes(noData));
    EXPECT_EQ(kept->getFrameCount(), 2);

    struct Case {
        const char* what;
        int64_t frameCount;
        int64_t channels;
    };
    const Case damaged[] = {
        {"a frame count beyond the data", 6, 2},
        {"a negative frame count", -1, 2},
        {"no channels", 5, 0},
        {"absurd channels", 5, 100000},
    };
    for (const auto& c : damaged) {
        FAttributes attributes;
        ASSERT_TRUE(original->storeAttributes(attributes));
        attributes.setInt64("FrameCount", c.frameCount);
        attributes.setInt64("Channels", c.channels);
        auto target = rampStream(2);
        EXPECT_FALSE(target->restoreAttributes(attributes)) << c.what;
        EXPECT_EQ(target->getFrameCount(), 2) << c.what;
        EXPECT_EQ(target->getChannelCount(), 2) << c.what;
    }
}

}  // namespace memorystream_test
