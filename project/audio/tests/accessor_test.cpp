#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "project/audio/audioaccessor.h"
#include "project/audio/audiobuffer.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audiomemorystream.h"

// Counts heap allocations while a test asks for it: the converting read path must not allocate once
// its buffers are warm.
namespace {
std::atomic<bool> s_countAllocations{false};
std::atomic<int64_t> s_allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    if (s_countAllocations.load(std::memory_order_relaxed))
        s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (s_countAllocations.load(std::memory_order_relaxed))
        s_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// The start-up step's work, undone afterwards.
class AudioAccessors : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioBufferPool::createGlobal();
        AudioAccessor::installCreator();
    }
    void TearDown() override
    {
        AudioStream::setAccessorCreator(nullptr);
        AudioBufferPool::destroyGlobal();
    }
};

Orvantide::IPtr<AudioMemoryStream> floatStream(float rate, int16_t channels,
                                               const std::vector<float>& samples)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(rate, 32, 2, channels));
    EXPECT_EQ(stream->write(int32_t(samples.size() / size_t(channels)), samples.data()),
              int32_t(samples.size() / size_t(channels)));
    stream->seek(0);
    return stream;
}

std::vector<float> stereoSine(int32_t frames, double frequency, double rate)
{
    std::vector<float> s(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
        s[size_t(i) * 2] = float(0.5 * std::sin(2.0 * M_PI * frequency * i / rate));
        s[size_t(i) * 2 + 1] = float(0.5 * std::cos(2.0 * M_PI * frequency * i / rate));
    }
    return s;
}

int32_t referencesOf(CmObject& object)
{
    object.addReference();
    return object.releaseReference();
}

// Reads until the accessor answers 0, in blocks of the given sizes in turn.
std::vector<float> readAll(AudioAccessor& accessor, std::vector<int32_t> blocks)
{
    std::vector<float> all;
    std::vector<float> buffer(8192 * 2);
    for (size_t i = 0;; ++i) {
        const int32_t want = blocks[i % blocks.size()];
        const int32_t got = accessor.read(want, buffer.data());
        EXPECT_GE(got, 0);
        EXPECT_LE(got, want);
        if (got <= 0)
            break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + size_t(got) * 2);
    }
    return all;
}

} // namespace

TEST_F(AudioAccessors, ConvertsPositionsAndLengthsBetweenRates)
{
    auto stream = floatStream(48000.0f, 1, std::vector<float>(48000, 0.1f));
    struct Case {
        bool highQuality;
        int64_t frameCount;
    };
    for (const Case c : {Case{false, 44109}, Case{true, 44178}}) {
        AudioAccessor accessor(stream.get(), 1, c.highQuality);
        ASSERT_TRUE(accessor.isOpen());
        EXPECT_FALSE(accessor.needsConversion());
        ASSERT_TRUE(accessor.setSampleRate(44100.0f));
        EXPECT_TRUE(accessor.needsConversion());
        EXPECT_EQ(accessor.getFrameCount(), c.frameCount);
        EXPECT_EQ(accessor.setPosition(1000), 999) << "1088 stream frames, seen at 44100 Hz";
        EXPECT_EQ(accessor.getPosition(), 999);
        accessor.setPosition(0);
        std::vector<float> out(1000);
        EXPECT_GT(accessor.read(1000, out.data()), 0);
        EXPECT_EQ(stream->getPosition(), 1088) << "a read of 1000 frames takes trunc(48000 / 44100 × 1000)";
    }
}

TEST_F(AudioAccessors, LayoutRuleKeepsPackedAndContainedSamples)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(44100.0f, 32, 1, 2));
    struct Case {
        const char* what;
        int16_t frameSize;
        bool setSample;
        int16_t value;
        int16_t frameSizeAfter, sampleSizeAfter;
    };
    const Case cases[] = {
        {"24 bits in 4-byte containers stand", 8, true, 24, 8, 24},
        {"16 bits repack the frame", 8, true, 16, 4, 16},
        {"a 6-byte stereo frame holds 24 bits", 8, false, 6, 6, 24},
    };
    for (const auto& c : cases) {
        AudioAccessor accessor(stream.get(), 1, false);
        ASSERT_EQ(accessor.getFrameSize(), 8);
        if (c.setSample)
            accessor.setSampleSize(c.value);
        else
            accessor.setFrameSize(c.value);
        EXPECT_EQ(accessor.getFrameSize(), c.frameSizeAfter) << c.what;
        EXPECT_EQ(accessor.getSampleSize(), c.sampleSizeAfter) << c.what;
    }
    AudioAccessor accessor(stream.get(), 1, false);
    EXPECT_FALSE(accessor.setChannelCount(0));
    EXPECT_FALSE(accessor.setChannelCount(-3));
    EXPECT_FALSE(accessor.setChannelCount(30000));
    EXPECT_FALSE(accessor.setSampleRate(std::nanf("")));
    EXPECT_FALSE(accessor.setSampleRate(-1.0f));
    EXPECT_EQ(accessor.getChannelCount(), 2);
}

TEST_F(AudioAccessors, PassesStraightThroughUnlessAGainOrFormatDiffers)
{
    const std::vector<float> samples = {0.5f, -0.25f, 0.125f, 1.0f};
    auto stream = floatStream(44100.0f, 2, samples);
    AudioAccessor accessor(stream.get(), 1, false);
    std::vector<float> out(4);
    ASSERT_EQ(accessor.read(2, out.data()), 2);
    EXPECT_EQ(out, samples);
    accessor.setScaleFactor(0.5f);
    EXPECT_TRUE(accessor.needsConversion());
    accessor.setPosition(0);
    ASSERT_EQ(accessor.read(2, out.data()), 2);
    EXPECT_EQ(out, (std::vector<float>{0.25f, -0.125f, 0.0625f, 0.5f}));
    accessor.setScaleFactor(1.0f);
    accessor.setSampleSize(16);
    accessor.setSampleFormat(1);
    accessor.setPosition(0);
    int16_t pcm[4] = {};
    ASSERT_EQ(accessor.read(2, pcm), 2);
    EXPECT_EQ(pcm[0], 16384);
    EXPECT_EQ(pcm[1], -8192);
    EXPECT_EQ(pcm[3], 32767) << "full scale clips";
}

TEST_F(AudioAccessors, ConvertingReadsAllocateNothingOnceWarm)
{
    auto stream = floatStream(44100.0f, 2, stereoSine(40000, 440.0, 44100.0));
    for (const bool highQuality : {false, true}) {
        AudioAccessor accessor(stream.get(), 1, highQuality);
        accessor.setSampleRate(48000.0f);
        accessor.setSampleSize(16);
        accessor.setSampleFormat(1);
        std::vector<int16_t> out(512 * 2);
        ASSERT_GT(accessor.read(512, out.data()), 0);
        const auto pooled = AudioBufferPool::global()->capacities();
        s_allocations = 0;
        s_countAllocations = true;
        for (int i = 0; i < 20; ++i)
            ASSERT_GT(accessor.read(512, out.data()), 0);
        s_countAllocations = false;
        EXPECT_EQ(s_allocations.load(), 0) << "high quality " << highQuality;
        EXPECT_EQ(AudioBufferPool::global()->capacities(), pooled) << "the same blocks go round";
    }
}

TEST_F(AudioAccessors, RateConversionDeliversEveryFrameOnceWhateverTheReadSizes)
{
    const int32_t frames = 10000;
    auto stream = floatStream(44100.0f, 2, stereoSine(frames, 1000.0, 44100.0));
    for (const bool highQuality : {false, true}) {
        AudioAccessor whole(stream.get(), 1, highQuality);
        whole.setSampleRate(48000.0f);
        const auto expected = readAll(whole, {8192});
        const auto total = int64_t(expected.size() / 2);
        EXPECT_LE(total, whole.getFrameCount()) << "within the length bound";
        if (highQuality) {
            EXPECT_EQ(total, int64_t(48000.0 / 44100.0 * frames));
        } else {
            EXPECT_GE(total, int64_t(48000.0 / 44100.0 * frames) - 2);
        }
        // The analytic sine at the output instants, away from the ends.
        double signal = 0.0, noise = 0.0;
        for (int64_t k = 100; k < total - 100; ++k) {
            const double t = double(k) * 44100.0 / 48000.0; // both qualities start at input 0 going up
            const double want = 0.5 * std::sin(2.0 * M_PI * 1000.0 * t / 44100.0);
            signal += want * want;
            noise += (expected[size_t(k) * 2] - want) * (expected[size_t(k) * 2] - want);
        }
        const double snr = 10.0 * std::log10(signal / noise);
        std::printf("accessor, %s quality: SNR %.1f dB\n", highQuality ? "high" : "standard", snr);
        EXPECT_GT(snr, highQuality ? 80.0 : 35.0);
        // Tiny reads (one frame needs less than one source frame), odd sizes, and large ones.
        for (const auto& blocks :
             {std::vector<int32_t>{1}, std::vector<int32_t>{7, 300, 2}, std::vector<int32_t>{4096}}) {
            AudioAccessor split(stream.get(), 1, highQuality);
            split.setSampleRate(48000.0f);
            const auto got = readAll(split, blocks);
            ASSERT_EQ(got.size(), expected.size()) << "blocks of " << blocks[0];
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], expected[i], 1e-5) << "blocks of " << blocks[0] << " at " << i;
        }
    }
}

TEST_F(AudioAccessors, RefusesBadRequestsAndUnwritableStreams)
{
    class ReadOnlyStream : public AudioMemoryStream {
    public:
        ReadOnlyStream() { m_flags |= kReadOnly; }
    };
    auto readOnly = Orvantide::IPtr<ReadOnlyStream>::adopt(new ReadOnlyStream);
    AudioAccessor refused(readOnly.get(), AudioStream::kRead | AudioStream::kWrite, false);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_EQ(refused.getFrameCount(), 0);
    int16_t sample[2] = {1, 2};
    EXPECT_EQ(refused.read(1, sample), AudioAccessor::kError);
    AudioAccessor reader(readOnly.get(), AudioStream::kRead, false);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.write(1, sample, false), AudioAccessor::kError);
    EXPECT_EQ(readOnly->getFrameCount(), 0);
    EXPECT_EQ(reader.read(-1, sample), AudioAccessor::kError);
    EXPECT_EQ(reader.read(1, nullptr), AudioAccessor::kError);
    AudioAccessor none(static_cast<CmObject*>(nullptr), 1, false);
    EXPECT_FALSE(none.isOpen());
    EXPECT_EQ(none.write(1, sample, false), AudioAccessor::kError);
}

TEST_F(AudioAccessors, HoldTheirStreamAndCopiesFreeNothingTwice)
{
    auto stream = floatStream(44100.0f, 1, std::vector<float>(100, 0.25f));
    const int32_t before = referencesOf(*stream);
    {
        auto accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(stream.get(), 1, true));
        accessor->setSampleRate(48000.0f);
        float out[16];
        ASSERT_GT(accessor->read(16, out), 0) << "makes the converter the copy takes over";
        EXPECT_EQ(referencesOf(*stream), before + 1);
        auto copy = Orvantide::IPtr<CmObject>::adopt(accessor->clone());
        ASSERT_NE(copy.get(), nullptr);
        EXPECT_EQ(referencesOf(*stream), before + 2);
        EXPECT_GT(static_cast<AudioAccessor*>(copy.get())->read(16, out), 0);
    }
    EXPECT_EQ(referencesOf(*stream), before);
    // Through the stream's own factory.
    Orvantide::IAudioStreamAccessor* made = stream->createAccessor();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isOpen());
    EXPECT_EQ(referencesOf(*stream), before + 1);
    made->release();
    EXPECT_EQ(referencesOf(*stream), before);
}

TEST(AudioBufferPools, ReuseTheLatestFittingBlockAndEvictTheSmallest)
{
    AudioBufferPool pool(3);
    AudioBuffer empty;
    pool.release(empty);
    EXPECT_EQ(pool.count(), 0) << "a buffer without memory gives nothing";
    EXPECT_TRUE(pool.acquire(empty, 0));
    EXPECT_EQ(empty.capacity(), 0u) << "0 bytes are nothing";
    for (const uint64_t bytes : {100u, 300u, 200u}) {
        AudioBuffer b(bytes);
        pool.release(b);
        EXPECT_EQ(b.capacity(), 0u);
    }
    EXPECT_EQ(pool.capacities(), (std::vector<uint64_t>{100, 300, 200}));
    AudioBuffer fourth(50);
    pool.release(fourth);
    EXPECT_EQ(pool.capacities(), (std::vector<uint64_t>{100, 300, 200}))
        << "the smallest of four leaves: the new one";
    AudioBuffer taken;
    ASSERT_TRUE(pool.acquire(taken, 150));
    EXPECT_EQ(taken.capacity(), 200u) << "searched from the last";
    EXPECT_EQ(pool.capacities(), (std::vector<uint64_t>{100, 300}));
    AudioBuffer big;
    ASSERT_TRUE(pool.acquire(big, 1000));
    EXPECT_EQ(big.capacity(), 1000u) << "none fits: allocated";
    pool.prefill(4, 64);
    EXPECT_EQ(pool.capacities(), (std::vector<uint64_t>{100, 300, 64, 64}));
    pool.trimTo(-1);
    EXPECT_EQ(pool.count(), 4);
    pool.trimTo(1);
    EXPECT_EQ(pool.capacities(), (std::vector<uint64_t>{100}));
    AudioBuffer copy(taken);
    EXPECT_NE(copy.data(), taken.data()) << "a copy owns a block of its own";
    pool.release(taken);
    pool.release(big);
}
