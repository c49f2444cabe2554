#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessenger.h"
#include "platform/clock.h"
#include "project/audio/audiomemorystream.h"
#include "project/audiofiles/paudioimage.h"
#include "project/audiofiles/paudioimageworker.h"
#include "project/audiofiles/audioimage.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/twarpcontext.h"
#include "transport/time/twarpscales.h"

namespace waveformimage_test {

namespace {

constexpr int32_t kChannels = 2;

// Interleaved stereo float samples whose levels differ from column to column.
std::vector<float> testSignal(int32_t frames)
{
    std::vector<float> s(static_cast<size_t>(frames) * kChannels);
    for (int32_t f = 0; f < frames; ++f) {
        s[size_t(f) * 2] = std::sin(f * 0.013f) * (0.2f + 0.8f * float((f / 300) % 5) / 4.0f);
        s[size_t(f) * 2 + 1] = std::cos(f * 0.071f) * (f % 1000 < 500 ? 0.9f : 0.1f) - 0.05f;
    }
    return s;
}

Orvantide::IPtr<AudioMemoryStream> floatStream(const std::vector<float>& samples)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(48000.0f, 32, 2, kChannels));
    const auto frames = static_cast<int32_t>(samples.size() / kChannels);
    EXPECT_EQ(stream->write(frames, samples.data()), frames);
    (void)stream->seek(0);
    return stream;
}

// Per column the largest positive sample and largest negative magnitude of frames
// [floor(k p), floor((k + 1) p)), each channel apart; frames outside the audio count 0.
std::vector<float> bruteLevels(const std::vector<float>& s, int32_t firstColumn, int32_t columns, double p)
{
    const auto frames = static_cast<int64_t>(s.size() / kChannels);
    std::vector<float> out(size_t(columns) * kChannels * 2, 0.0f);
    for (int32_t k = 0; k < columns; ++k) {
        const auto from = static_cast<int64_t>(std::floor((firstColumn + k) * p));
        const auto to = std::max(from + 1, static_cast<int64_t>(std::floor((firstColumn + k + 1) * p)));
        for (int64_t f = std::max<int64_t>(from, 0); f < std::min(to, frames); ++f)
            for (int32_t c = 0; c < kChannels; ++c) {
                const float v = s[size_t(f) * kChannels + size_t(c)];
                float* pair = &out[(size_t(k) * kChannels + size_t(c)) * 2];
                pair[0] = std::max(pair[0], v);
                pair[1] = std::max(pair[1], -v);
            }
    }
    return out;
}

class ImageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_samples = testSignal(20000);
        m_stream = floatStream(m_samples);
        m_image = Orvantide::IPtr<PAudioImage>::adopt(new PAudioImage(m_stream.get()));
    }
    void TearDown() override
    {
        m_image = {};
        PImageWorkerThread::shutdown();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    void buildNow() { ASSERT_TRUE(m_image->getData()->ensurePeaks(false, nullptr)); }
    std::vector<float> levels(int32_t first, int32_t columns, double p, bool fast, TWarpContext* warp = nullptr,
                              bool* ok = nullptr)
    {
        std::vector<float> out(size_t(columns) * kChannels * 2, -1.0f);
        const bool done = m_image->getLevels(out.data(), first, columns, p, warp, fast);
        if (ok)
            *ok = done;
        else
            EXPECT_TRUE(done) << "p " << p;
        return out;
    }
    const std::vector<float>& peaks() const { return m_image->getData()->getPeaks(); }

    std::vector<float> m_samples;
    Orvantide::IPtr<AudioMemoryStream> m_stream;
    Orvantide::IPtr<PAudioImage> m_image;
};

} // namespace

TEST_F(ImageFixture, ExactLevelsMatchTheLargestSamplesOfEachColumn)
{
    buildNow();
    ASSERT_TRUE(m_image->isReady());
    EXPECT_EQ(m_image->getLevelBytes(10), 10 * kChannels * 8);
    // Whole peak entries per column (from peak data), and finer than the peak file (from the audio).
    for (double p : {256.0, 512.0, 1280.0, 100.0, 37.5, 1.0}) {
        EXPECT_EQ(levels(3, 12, p, false), bruteLevels(m_samples, 3, 12, p)) << "p " << p;
        EXPECT_EQ(levels(-4, 9, p, false), bruteLevels(m_samples, -4, 9, p)) << "left of the audio, p " << p;
    }
    // Past the end: only the covered frames count.
    EXPECT_EQ(levels(70, 10, 300.0, false), bruteLevels(m_samples, 70, 10, 300.0));
    std::vector<float> range(size_t(40) * kChannels * 2);
    ASSERT_TRUE(m_image->getLevelsForRange(range.data(), 10240, 20480, 40));
    EXPECT_EQ(range, bruteLevels(m_samples, 20, 40, 512.0));
}

TEST_F(ImageFixture, ADerivedImageShowsItsRangeOfTheOther)
{
    buildNow();
    const std::vector<float> part(m_samples.begin() + 512 * kChannels, m_samples.begin() + (512 + 10240) * kChannels);
    auto partStream = floatStream(part);
    PAudioImage derived(partStream.get(), *m_image, 512, 10240);
    ASSERT_NE(derived.getData(), nullptr);
    std::vector<float> out(size_t(20) * kChannels * 2);
    ASSERT_TRUE(derived.getLevels(out.data(), 0, 20, 512.0, nullptr, false));
    EXPECT_EQ(out, bruteLevels(part, 0, 20, 512.0));
}

TEST_F(ImageFixture, FastLevelsTakeOneEntryOrInterpolate)
{
    buildNow();
    const auto& pk = peaks();
    const auto entry = [&](int64_t block, int32_t channel, int32_t side) {
        return pk[size_t(block * kChannels + channel) * 2 + size_t(side)];
    };
    // Four entries per column: the middle one (index 2 of 4).
    const auto fast = levels(1, 5, 1024.0, true);
    for (int32_t k = 0; k < 5; ++k)
        for (int32_t c = 0; c < kChannels; ++c)
            for (int32_t side = 0; side < 2; ++side)
                EXPECT_EQ(fast[(size_t(k) * kChannels + size_t(c)) * 2 + size_t(side)], entry((1 + k) * 4 + 2, c, side));
    // A quarter entry per column: linear between neighbouring entries; 0 where the next is missing.
    const int64_t blocks = m_image->getData()->getEntryCount() / kChannels;
    const int32_t first = int32_t(blocks * 4) - 6;
    const auto fine = levels(first, 8, 64.0, true);
    for (int32_t k = 0; k < 8; ++k) {
        const double f = (first + k) * 0.25;
        const auto b = static_cast<int64_t>(std::floor(f));
        const auto w = static_cast<float>(f - std::floor(f));
        for (int32_t c = 0; c < kChannels; ++c)
            for (int32_t side = 0; side < 2; ++side) {
                const float expected = b + 1 >= blocks ? 0.0f : entry(b, c, side) + (entry(b + 1, c, side) - entry(b, c, side)) * w;
                EXPECT_FLOAT_EQ(fine[(size_t(k) * kChannels + size_t(c)) * 2 + size_t(side)], expected) << k;
            }
    }
    // Left of the audio: entry -1 counts 0 and interpolates towards entry 0.
    const auto left = levels(-5, 5, 64.0, true);
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_FLOAT_EQ(left[size_t(4 * kChannels) * 2], entry(0, 0, 0) * 0.75f);
}

TEST_F(ImageFixture, AWarpMapsViewColumnsOntoSourceFrames)
{
    buildNow();
    // Played at double speed, a 512-frame view column shows 256 source frames: one peak entry.
    TWarpContext warp(Orvantide::IPtr<PWarpFactor>::adopt(new PWarpFactor(2.0)).get());
    const auto warped = levels(2, 6, 512.0, false, &warp);
    EXPECT_EQ(warp.getDomain().getFormat(), TTimeDomain::kSamples) << "set to frames at the source's rate";
    EXPECT_EQ(warp.getDomain().getRate(), 48000.0);
    EXPECT_EQ(warped, bruteLevels(m_samples, 2, 6, 256.0));
    EXPECT_EQ(levels(2, 6, 200.0, false, &warp), bruteLevels(m_samples, 2, 6, 100.0)) << "direct levels";
}

TEST_F(ImageFixture, RefusesBadColumnWidthsAndLockedSourcesWithoutCache)
{
    buildNow();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double p : {0.0, -1.0, -512.0, nan, inf})
        for (bool fast : {false, true}) {
            bool ok = true;
            (void)levels(0, 4, p, fast, nullptr, &ok);
            EXPECT_FALSE(ok) << "p " << p << " fast " << fast;
        }
    bool ok = true;
    (void)levels(0, 4, 0.5, false, nullptr, &ok);
    EXPECT_FALSE(ok) << "below one frame per column only fast";

    const auto before = levels(0, 8, 512.0, false);
    m_stream->setLocked(true);
    (void)levels(0, 8, 512.0, false, nullptr, &ok);
    EXPECT_FALSE(ok) << "a locked source is read only through a level cache";
    m_stream->setLocked(false);
    ASSERT_NE(m_image->getLevelCache(), nullptr);
    m_stream->setLocked(true);
    EXPECT_EQ(levels(0, 8, 512.0, false), before);
    m_stream->setLocked(false);
    EXPECT_FALSE(m_image->releaseLevelCache()) << "no peak file to save";
    EXPECT_FALSE(m_image->hasLevelCache());

    PAudioImage empty;
    EXPECT_FALSE(empty.requestBuild());
    EXPECT_FALSE(empty.isReady());
    std::vector<float> out(8);
    EXPECT_FALSE(empty.getLevels(out.data(), 0, 1, 512.0, nullptr, false));
}

TEST_F(ImageFixture, BuildsOnTheWorkerAndAnnouncesTheResult)
{
    EXPECT_FALSE(m_image->isReady());
    EXPECT_FALSE(m_image->requestBuild());
    EXPECT_TRUE(m_image->isBuilding());
    EXPECT_FALSE(m_image->requestBuild()) << "one build at a time";
    std::vector<float> out(size_t(4) * kChannels * 2);
    EXPECT_FALSE(m_image->getLevels(out.data(), 0, 4, 512.0, nullptr, false)) << "not while building";
    FMessenger::instance()->dispatchPosted();
    PImageWorkerThread* worker = PImageWorkerThread::instance(false);
    ASSERT_NE(worker, nullptr);
    for (int i = 0; i < 10000 && m_image->isBuilding(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(m_image->isBuilding());
    EXPECT_TRUE(m_image->isReady());
    EXPECT_FALSE(m_image->hasBuildFailed());
    EXPECT_EQ(levels(0, 30, 512.0, false), bruteLevels(m_samples, 0, 30, 512.0));
    Orvantide::IAudioImage* face = nullptr;
    ASSERT_EQ(m_image->queryInterface(Orvantide::IAudioImage::iid, reinterpret_cast<void**>(&face)),
              Orvantide::kResultOk);
    EXPECT_TRUE(face->isReady());
    EXPECT_EQ(face->getStream(), static_cast<Orvantide::IAudioStream*>(m_stream.get()));
    face->release();
}

namespace {

// A float stream whose first read waits at a gate, so a test can act while a build runs.
class GatedStream : public AudioMemoryStream {
public:
    GatedStream() : AudioMemoryStream(48000.0f, 32, 2, 1) {}
    int32_t read(int32_t frames, void* buffer) override
    {
        {
            std::unique_lock lock(m_mutex);
            m_readStarts.push_back(getPosition());
            m_entered = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        }
        return AudioMemoryStream::read(frames, buffer);
    }
    bool waitEntered()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_entered; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    std::vector<int64_t> readStarts()
    {
        std::lock_guard lock(m_mutex);
        return m_readStarts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
    std::vector<int64_t> m_readStarts;
};

} // namespace

TEST(WaveformWorker, PausesWhileTheTransportRecordsAndRestartsTheInterruptedBuild)
{
    platform::ManualClock clock{1'000'000'000'000};
    auto transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    transport->setTimeSource(&clock);
    transport->startClock(false);

    auto stream = Orvantide::IPtr<GatedStream>::adopt(new GatedStream);
    std::vector<float> samples(3 * AudioImage::kChunkFrames);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i % 777) / 777.0f - 0.3f;
    ASSERT_EQ(stream->write(int32_t(samples.size()), samples.data()), int32_t(samples.size()));
    auto image = Orvantide::IPtr<PAudioImage>::adopt(new PAudioImage(stream.get()));

    ASSERT_FALSE(image->requestBuild());
    FMessenger::instance()->dispatchPosted();
    PImageWorkerThread* worker = PImageWorkerThread::instance(false);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(stream->waitEntered());

    ASSERT_TRUE(transport->startRecording(0.0));
    // The notice waits for the running job, which sits at the gate: deliver it beside the test.
    std::thread delivery([] { FDependencies::instance()->deliverDeferredChanges(); });
    for (int i = 0; i < 20000 && worker->countJobs() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(worker->isPaused());
    EXPECT_EQ(worker->countJobs(), 1) << "the interrupted job waits at the front";
    stream->open();
    delivery.join();
    EXPECT_EQ(worker->getRunningJob(), nullptr);
    EXPECT_TRUE(image->isBuilding()) << "still to be built";
    EXPECT_EQ(image->getData()->getEntryCount(), 0) << "partial results discarded";
    EXPECT_EQ(stream->readStarts(), (std::vector<int64_t>{0}));

    ASSERT_TRUE(transport->stopRecording(0.0));
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_FALSE(worker->isPaused());
    for (int i = 0; i < 20000 && image->isBuilding(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(image->isBuilding());
    EXPECT_TRUE(image->isReady());
    const auto starts = stream->readStarts();
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[1], 0) << "the build started again from the beginning";
    EXPECT_EQ(image->getData()->getEntryCount(), int64_t(samples.size()) / AudioImage::kDefaultFramesPerPeak);

    // The transport going away ends the thread.
    transport = {};
    EXPECT_EQ(PImageWorkerThread::instance(false), nullptr);
    image = {};
    FMessenger::instance()->dispatchPosted();
}

} // namespace waveformimage_test
