#include "studio/engine/zyktimebuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "studio/engine/iaudioloader.h"

namespace engine_timebuffer_test {

namespace {

// The value a loader writes for a channel and position, so any sample tells where it came from.
float sampleAt(int32_t channel, int64_t position)
{
    return float(channel) * 100000.0f + float(position);
}

struct LoadCall {
    int64_t position;
    int32_t frames;
    bool operator==(const LoadCall&) const = default;
};

// Writes sampleAt into the targets and notes every call; a result other than 0 fails the next loads.
class CountingLoader : public IAudioLoader {
public:
    int32_t loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers) override
    {
        calls.push_back({position, frames});
        if (failWith != 0)
            return failWith;
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < frames; ++i)
                buffers[c][i] = sampleAt(c, position + i);
        return frames;
    }
    bool reloadIfStale(int64_t, int64_t) override { return false; }
    int64_t getPositionOffset() override { return 7; }

    std::vector<LoadCall> calls;
    int32_t failWith = 0;
};

// Reads [start, end) and checks every sample of every channel.
::testing::AssertionResult readsBack(ZYKTimeBuffer& buffer, int64_t start, int64_t end)
{
    const int32_t channels = buffer.getChannels();
    std::vector<std::vector<float>> out(size_t(channels), std::vector<float>(size_t(end - start), -1.0f));
    std::vector<float*> table;
    for (auto& o : out)
        table.push_back(o.data());
    if (!buffer.read(start, end, table.data()))
        return ::testing::AssertionFailure() << "read of [" << start << ", " << end << ") refused";
    for (int32_t c = 0; c < channels; ++c)
        for (int64_t i = 0; i < end - start; ++i)
            if (out[size_t(c)][size_t(i)] != sampleAt(c, start + i))
                return ::testing::AssertionFailure()
                       << "channel " << c << " position " << start + i << " holds " << out[size_t(c)][size_t(i)];
    return ::testing::AssertionSuccess();
}

struct Range {
    int64_t start;
    int64_t end;
};

Range rangeOf(const ZYKTimeBuffer& buffer)
{
    Range r{};
    buffer.getRange(r.start, r.end);
    return r;
}

} // namespace

TEST(EngineTimeBuffer, FillExtendsReloadsAndMovesTheStartAsItsTableSays)
{
    struct Case {
        const char* what;
        Range held;       // filled first (empty: nothing)
        Range wanted;
        bool accepted;
        std::vector<LoadCall> loads;   // of the second fill
        Range after;
    };
    // A ring of 100 frames.
    const Case cases[] = {
        {"first fill of an empty buffer", {0, 0}, {0, 50}, true, {{0, 50}}, {0, 50}},
        {"forward extension loads only the new frames", {0, 50}, {50, 80}, true, {{50, 30}}, {0, 80}},
        {"forward past the ring moves the start", {0, 80}, {80, 130}, true, {{80, 20}, {100, 30}}, {30, 130}},
        {"backward extension loads only the frames before", {100, 150}, {80, 100}, true, {{80, 20}}, {80, 150}},
        {"a backward range that ends inside reloads whole", {100, 150}, {80, 150}, true, {{80, 70}}, {80, 150}},
        {"backward and beyond the end loads only the front", {100, 150}, {90, 160}, true, {{90, 10}}, {90, 150}},
        {"a start inside the held range reloads whole", {0, 50}, {10, 60}, true, {{10, 50}}, {10, 60}},
        {"a gap reloads whole", {0, 50}, {60, 70}, true, {{60, 10}}, {60, 70}},
        {"zero frames are accepted", {0, 50}, {20, 20}, true, {{20, 0}}, {20, 20}},
        {"more than the ring is refused", {0, 50}, {50, 151}, false, {}, {0, 50}},
        {"a reversed range is refused", {0, 50}, {60, 40}, false, {}, {0, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CountingLoader loader;
        ZYKTimeBuffer buffer(&loader);
        buffer.setSize(2, 100);
        if (c.held.end > c.held.start) {
            ASSERT_TRUE(buffer.fill(c.held.start, c.held.end));
        }
        loader.calls.clear();
        EXPECT_EQ(buffer.fill(c.wanted.start, c.wanted.end), c.accepted);
        EXPECT_EQ(loader.calls, c.loads);
        const Range after = rangeOf(buffer);
        EXPECT_EQ(after.start, c.after.start);
        EXPECT_EQ(after.end, c.after.end);
        EXPECT_LE(after.end - after.start, 100);
        if (after.end > after.start) {
            EXPECT_TRUE(readsBack(buffer, after.start, after.end));
        }
    }
}

TEST(EngineTimeBuffer, ALoadAcrossTheRingEndCopiesTheLastFrameIntoTheGuards)
{
    CountingLoader loader;
    ZYKTimeBuffer buffer(&loader);
    buffer.setSize(3, 64);
    ASSERT_TRUE(buffer.fill(0, 60));
    ASSERT_TRUE(buffer.fill(60, 70));   // ring offsets 60..63, then 0..5
    for (int32_t c = 0; c < 3; ++c) {
        const float* ring = buffer.channelData(c);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring[63], sampleAt(c, 63));
        for (int32_t g = 0; g < ZYKTimeBuffer::kGuardFrames; ++g)
            EXPECT_EQ(ring[64 + g], ring[63]) << "channel " << c << " guard " << g;
    }
    EXPECT_TRUE(readsBack(buffer, 6, 70));
    EXPECT_TRUE(readsBack(buffer, 62, 66));
}

TEST(EngineTimeBuffer, LoaderFailuresAndResizing)
{
    CountingLoader loader;
    ZYKTimeBuffer buffer(&loader);
    buffer.setSize(2, 100);
    ASSERT_TRUE(buffer.fill(0, 50));

    // -2 leaves the held range standing; -1 empties it.
    loader.failWith = -2;
    EXPECT_FALSE(buffer.fill(50, 60));
    EXPECT_EQ(rangeOf(buffer).end, 50);
    EXPECT_TRUE(readsBack(buffer, 0, 50));
    loader.failWith = -1;
    EXPECT_FALSE(buffer.fill(50, 60));
    EXPECT_EQ(rangeOf(buffer).start, rangeOf(buffer).end);
    std::vector<float> a(10), b(10);
    float* out[] = {a.data(), b.data()};
    EXPECT_FALSE(buffer.read(0, 10, out));

    // The same size keeps the range; any other size empties it.
    loader.failWith = 0;
    ASSERT_TRUE(buffer.fill(0, 50));
    buffer.setSize(2, 100);
    EXPECT_EQ(rangeOf(buffer).end, 50);
    buffer.setSize(-1, -1);
    EXPECT_EQ(rangeOf(buffer).end, 50);
    buffer.setSize(2, 120);
    EXPECT_EQ(rangeOf(buffer).end, 0);
    EXPECT_EQ(buffer.getFrames(), 120);

    // Without a loader or storage nothing is filled.
    ZYKTimeBuffer orphan;
    orphan.setSize(1, 10);
    EXPECT_FALSE(orphan.fill(0, 5));
    EXPECT_FALSE(orphan.reloadIfStale(0, 5));
    EXPECT_EQ(orphan.getPositionOffset(), 0);
    EXPECT_EQ(buffer.getPositionOffset(), 7);
    ZYKTimeBuffer empty(&loader);
    EXPECT_FALSE(empty.fill(0, 0));
    EXPECT_FALSE(empty.reloadFrom(0, 0));
}

TEST(EngineTimeBuffer, ReadRefusesWhatIsNotWhollyHeld)
{
    CountingLoader loader;
    ZYKTimeBuffer buffer(&loader);
    buffer.setSize(1, 100);
    ASSERT_TRUE(buffer.fill(200, 260));
    std::vector<float> out(200);
    float* table[] = {out.data()};
    const Range refused[] = {{210, 210}, {210, 200}, {0, 101}, {199, 210}, {260, 270}, {250, 261}, {100, 200}};
    for (const Range& r : refused)
        EXPECT_FALSE(buffer.read(r.start, r.end, table)) << r.start << ".." << r.end;
    EXPECT_TRUE(readsBack(buffer, 259, 260));
    EXPECT_TRUE(readsBack(buffer, 200, 260));
}

TEST(EngineTimeBuffer, ReloadFromPlacesHalfARingBeforeTheLastRead)
{
    CountingLoader loader;
    ZYKTimeBuffer buffer(&loader);
    buffer.setSize(2, 100);
    ASSERT_TRUE(buffer.fill(0, 100));
    ASSERT_TRUE(readsBack(buffer, 30, 40));   // last read at ring offset 30
    loader.calls.clear();
    ASSERT_TRUE(buffer.reloadFrom(1000, 1090));
    // Only half the ring, loaded at offset 30 - 50 + 100 = 80, so it wraps after 20 frames.
    EXPECT_EQ(loader.calls, (std::vector<LoadCall>{{1000, 20}, {1020, 30}}));
    EXPECT_EQ(rangeOf(buffer).start, 1000);
    EXPECT_EQ(rangeOf(buffer).end, 1050);
    EXPECT_EQ(buffer.channelData(0)[80], sampleAt(0, 1000));
    EXPECT_TRUE(readsBack(buffer, 1000, 1050));
    // And fill goes on from there.
    ASSERT_TRUE(buffer.fill(1050, 1100));
    EXPECT_TRUE(readsBack(buffer, 1000, 1100));

    loader.failWith = -2;
    EXPECT_FALSE(buffer.reloadFrom(0, 10));
    EXPECT_EQ(rangeOf(buffer).start, rangeOf(buffer).end);
}

// Wider tracks hold a pointer per channel: nothing is written past a fixed table.
TEST(EngineTimeBuffer, MoreThanSixteenChannels)
{
    CountingLoader loader;
    ZYKTimeBuffer buffer(&loader);
    buffer.setSize(24, 50);
    ASSERT_EQ(buffer.getChannels(), 24);
    ASSERT_TRUE(buffer.fill(0, 40));
    ASSERT_TRUE(buffer.fill(40, 70));
    EXPECT_TRUE(readsBack(buffer, 20, 70));
    for (int32_t c = 0; c < 24; ++c)
        EXPECT_EQ(buffer.channelData(c) + 0, buffer.channelData(0) + size_t(c) * 54);
    EXPECT_EQ(buffer.channelData(24), nullptr);

    // A copy has the same size and storage of its own.
    ZYKTimeBuffer copy(buffer, &loader);
    EXPECT_EQ(copy.getChannels(), 24);
    EXPECT_EQ(copy.getFrames(), 50);
    EXPECT_NE(copy.channelData(0), buffer.channelData(0));
    EXPECT_EQ(rangeOf(copy).end, 0);
}

// A loader thread keeps the buffer filled half a ring ahead of the reader, as the preload does; every
// block the reader gets is whole and correct.
TEST(EngineTimeBuffer, ReadsDuringFillsSeeOnlyWholeBlocks)
{
    CountingLoader loader;
    ZYKTimeBuffer buffer(&loader);
    constexpr int32_t kFrames = 4096;
    constexpr int32_t kBlock = 64;
    constexpr int64_t kEnd = 200000;
    buffer.setSize(2, kFrames);
    std::atomic<int64_t> readPosition{0};
    std::atomic<bool> done{false};
    std::thread filler([&] {
        loader.calls.reserve(100000);
        while (!done.load()) {
            const int64_t wanted = readPosition.load() + kFrames / 2;
            Range held = rangeOf(buffer);
            if (held.end < wanted) {
                const int64_t end = std::min(wanted, held.end + 500);
                (void)buffer.fill(held.end, end);
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::vector<float> left(kBlock), right(kBlock);
    float* out[] = {left.data(), right.data()};
    int64_t position = 0;
    int32_t wrong = 0;
    while (position < kEnd) {
        if (buffer.read(position, position + kBlock, out)) {
            for (int32_t i = 0; i < kBlock; ++i)
                if (left[size_t(i)] != sampleAt(0, position + i) || right[size_t(i)] != sampleAt(1, position + i))
                    ++wrong;
            position += kBlock;
            readPosition.store(position);
        } else {
            std::this_thread::yield();
        }
    }
    done.store(true);
    filler.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(position, kEnd);
}

} // namespace engine_timebuffer_test
