#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/audioaccessor.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audiomanipstream.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/audioprocessingstream.h"

namespace processingstreams_test {

namespace {

// Mono 16-bit frames 1, 2, 3, ... so every frame tells where it came from.
Orvantide::IPtr<AudioMemoryStream> countingStream(int32_t frames, int32_t channels = 1)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(44100.0f, 16, 1, int16_t(channels)));
    std::vector<int16_t> samples(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(i / size_t(channels) + 1);
    EXPECT_EQ(stream->write(frames, samples.data()), frames);
    (void)stream->seek(0);
    return stream;
}

// Adds the stream position of each frame to it, so a read shows which positions process saw.
class OffsetStream : public AudioProcessingStream {
public:
    OffsetStream(AudioStream* source, int64_t start, int64_t length) : AudioProcessingStream(source, start, length) {}
    bool process(float* data, int32_t frames, int32_t channels, int32_t position) override
    {
        if (m_fail)
            return false;
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < channels; ++c)
                data[i * channels + c] += float(position + i) * 1000.0f;
        return true;
    }
    CmObject* clone() const override { return nullptr; }
    bool m_fail = false;
};

} // namespace

TEST(ProcessingStreams, ReadTheirWindowAsFloatsThroughProcess)
{
    AudioBufferPool::createGlobal();
    auto source = countingStream(100);
    auto stream = Orvantide::IPtr<OffsetStream>::adopt(new OffsetStream(source.get(), 10, 50));
    EXPECT_EQ(stream->getFrameCount(), 50);
    EXPECT_EQ(stream->getChannelCount(), 1);
    EXPECT_EQ(stream->getSampleRate(), 44100.0);
    EXPECT_EQ(stream->getSampleFormat(), 2);
    EXPECT_EQ(stream->getFrameSize(), 4);
    EXPECT_TRUE(stream->isAvailable());
    std::vector<float> out(4, -1.0f);
    EXPECT_EQ(stream->read(4, out.data()), AudioAccessStream::kError) << "closed";
    EXPECT_EQ(stream->seek(3), -1);
    EXPECT_EQ(stream->openAccess(AudioStream::kRead | AudioStream::kWrite), nullptr);

    ASSERT_EQ(stream->openAccess(AudioStream::kRead), stream.get());
    EXPECT_EQ(stream->seek(5), 5);
    ASSERT_EQ(stream->read(4, out.data()), 4);
    const float scale = 1.0f / 32768.0f;
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out[size_t(i)], float(16 + i) * scale + float(5 + i) * 1000.0f) << i;
    EXPECT_EQ(stream->getPosition(), 9);
    EXPECT_EQ(stream->write(1, out.data()), AudioAccessStream::kNotSupported);

    // Two opens need two closes.
    ASSERT_EQ(stream->openAccess(AudioStream::kRead), stream.get());
    EXPECT_TRUE(stream->close());
    EXPECT_TRUE(stream->isOpen());
    EXPECT_TRUE(stream->close());
    EXPECT_FALSE(stream->isOpen());

    (void)stream->openAccess(AudioStream::kRead);
    stream->m_fail = true;
    EXPECT_EQ(stream->read(4, out.data()), AudioAccessStream::kError) << "process refused the block";
    EXPECT_TRUE(stream->close());

    auto orphan = Orvantide::IPtr<OffsetStream>::adopt(new OffsetStream(nullptr, 0, 10));
    EXPECT_FALSE(orphan->isAvailable());
}

TEST(OverlayStreams, ReadEditsInPlaceOfTheSource)
{
    auto source = countingStream(100);
    auto overlay = Orvantide::IPtr<AudioManipStream>::adopt(new AudioManipStream(source.get()));
    ASSERT_EQ(overlay->openAccess(AudioStream::kRead), overlay.get());
    EXPECT_EQ(overlay->getFrameCount(), 100);
    EXPECT_EQ(overlay->getSampleSize(), 16);

    auto readAt = [&](int64_t at, int32_t frames) {
        std::vector<int16_t> out(size_t(frames), -1);
        (void)overlay->seek(at);
        EXPECT_EQ(overlay->read(frames, out.data()), frames) << at;
        return out;
    };
    EXPECT_EQ(readAt(0, 3), (std::vector<int16_t>{1, 2, 3})) << "no writes: the source";

    const std::vector<int16_t> edit{-10, -11, -12};
    (void)overlay->seek(20);
    ASSERT_EQ(overlay->write(3, edit.data()), 3); // frames 20..22
    (void)overlay->seek(16);
    ASSERT_EQ(overlay->write(1, edit.data()), 1); // frame 16; 17..19 silent
    EXPECT_EQ(overlay->getEditFirst(), 16);
    EXPECT_EQ(overlay->getEditLast(), 22);

    struct Case {
        int64_t at;
        int32_t frames;
        std::vector<int16_t> expected;
        int64_t positionAfter;
    };
    const std::vector<Case> cases = {
        {10, 3, {11, 12, 13}, 13},                     // before the range
        {30, 2, {31, 32}, 32},                         // after it
        {20, 3, {-10, -11, -12}, 23},                  // inside
        {21, 4, {-11, -12, 24, 25}, 25},               // starts inside, ends after
        {14, 4, {15, 16, -10, 0}, 18},                 // starts before, ends inside
        {15, 10, {16, -10, 0, 0, 0, -10, -11, -12, 24, 25}, 25}, // surrounds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAt(c.at, c.frames), c.expected) << c.at;
        EXPECT_EQ(overlay->getPosition(), c.positionAfter) << c.at;
    }

    // A clone keeps the edits and starts closed.
    auto copy = Orvantide::IPtr<AudioManipStream>::adopt(static_cast<AudioManipStream*>(overlay->clone()));
    EXPECT_EQ(copy->getOpenCount(), 0);
    overlay = {};
    ASSERT_NE(copy->openAccess(AudioStream::kRead), nullptr);
    std::vector<int16_t> out(2);
    (void)copy->seek(20);
    ASSERT_EQ(copy->read(2, out.data()), 2);
    EXPECT_EQ(out, (std::vector<int16_t>{-10, -11}));
    EXPECT_TRUE(copy->close());
    EXPECT_EQ(copy->read(2, out.data()), AudioAccessStream::kError) << "closed";
}

TEST(OverlayStreams, ShortSourceReadsFail)
{
    // A source that ends early: the overlay answers -1 instead of handing out stale bytes.
    class ShortStream : public AudioMemoryStream {
    public:
        ShortStream() : AudioMemoryStream(44100.0f, 16, 1, 1) {}
        int32_t read(int32_t frames, void* buffer) override
        {
            return AudioMemoryStream::read(std::min(frames, 2), buffer);
        }
    };
    auto source = Orvantide::IPtr<ShortStream>::adopt(new ShortStream);
    auto overlay = Orvantide::IPtr<AudioManipStream>::adopt(new AudioManipStream(source.get()));
    ASSERT_NE(overlay->openAccess(AudioStream::kRead), nullptr);
    const std::vector<int16_t> edit{5};
    (void)overlay->seek(10);
    ASSERT_EQ(overlay->write(1, edit.data()), 1);
    std::vector<int16_t> out(8);
    (void)overlay->seek(4);
    EXPECT_EQ(overlay->read(8, out.data()), -1);
    (void)overlay->seek(10);
    EXPECT_EQ(overlay->read(5, out.data()), -1);
}

} // namespace processingstreams_test
