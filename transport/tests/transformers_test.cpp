#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/object/funknown.h"
#include "transport/time/tcycletransformer.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/trackloophandler.h"
#include "transport/time/ttracklooptransformer.h"

namespace transformers_test {

using Orvantide::IPtr;

namespace {

// The engine as the transformers see it: its state set by the test, its listener lock recorded.
class FakeEngine : public ITransformerEngine {
public:
    void getTransformerState(State& out) override { out = state; }
    void lockListeners() override { events.push_back("lock listeners"); }
    void unlockListeners() override { events.push_back("unlock listeners"); }

    State state;
    std::vector<std::string> events;
};

// Puts the program-wide transformer into a known state around each test.
class Transformers : public ::testing::Test {
protected:
    void SetUp() override
    {
        global().setEngine(&engine);
        global().setDefaultTransformer(nullptr);
        global().setTransformer(nullptr);
    }
    void TearDown() override
    {
        global().setDefaultTransformer(nullptr);
        global().setTransformer(nullptr);
        global().setEngine(nullptr);
    }
    static TEternalToProjectTransformer& global() { return TEternalToProjectTransformer::instance(); }

    // A cycle transformer in force with the engine's locators, cycle switch and position.
    IPtr<TCycleTransformer> installCycle(double left, double right, bool on, double position = 0.0,
                                         double eternal = 0.0)
    {
        engine.state = {eternal, position, left, right, on};
        auto cycle = IPtr<TCycleTransformer>::adopt(new TCycleTransformer);
        global().setDefaultTransformer(cycle.get());
        global().setTransformer(nullptr);
        return cycle;
    }

    static std::vector<TProjectSlice> slicesOf(double a, double b, const TTimeDomain& domain = gSecondsDomain)
    {
        TProjectSliceArray array;
        std::vector<TProjectSlice> out;
        if (!global().computeSlices(a, b, domain, array))
            return out;
        for (int32_t i = 0; i < array.count(); ++i)
            out.push_back(array.at(i));
        return out;
    }

    FakeEngine engine;
};

void expectSlice(const TProjectSlice& s, double start, double end, double offset, double wrap, int32_t flags)
{
    EXPECT_NEAR(s.projectStart, start, 1e-9);
    EXPECT_NEAR(s.projectEnd, end, 1e-9);
    EXPECT_NEAR(s.offset, offset, 1e-9);
    EXPECT_NEAR(s.wrapPoint, wrap, 1e-9);
    EXPECT_EQ(s.flags, flags);
}

// Every slice continues in eternal time where the one before ended, and they cover [a, b).
void expectContinuous(const std::vector<TProjectSlice>& slices, double a, double b, double tolerance = 1e-9)
{
    ASSERT_FALSE(slices.empty());
    double eternal = a;
    for (const TProjectSlice& s : slices) {
        EXPECT_NEAR(s.projectStart + s.offset, eternal, tolerance);
        EXPECT_LE(s.projectStart, s.projectEnd);
        eternal = s.projectEnd + s.offset;
    }
    EXPECT_NEAR(eternal, b, tolerance);
}

} // namespace

TEST_F(Transformers, WithoutTransformerProjectTimeIsEternalMinusOffset)
{
    engine.state.eternalTime = 7.0;
    engine.state.position = 5.0;
    global().reset(false);
    EXPECT_EQ(global().getOffset(), 2.0);
    EXPECT_EQ(global().eternalToProject(5.0, gSecondsDomain), 3.0);
    EXPECT_EQ(global().eternalToProject(5.0 * 44100, TTimeDomain(TTimeDomain::kSamples, 44100.0)),
              3.0 * 44100);
    const auto slices = slicesOf(5.0, 5.5);
    ASSERT_EQ(slices.size(), 1u);
    expectSlice(slices[0], 3.0, 3.5, 2.0, 0.0, 0);
    EXPECT_EQ(global().getChangeCount(), -1);
    EXPECT_EQ(global().getStartTime(gSecondsDomain), 0.0);
    EXPECT_EQ(global().getEndTime(gSecondsDomain), -1.0);
    EXPECT_FALSE(global().stepToNextEntry());
}

TEST_F(Transformers, RefusesIntervalsThatAreNotValid)
{
    installCycle(4.0, 8.0, true);
    const TTimeDomain samples(TTimeDomain::kSamples, 48000.0);
    struct Case {
        double a, b;
        const TTimeDomain* domain;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {5.0, 5.0, &gSecondsDomain},       {5.0, 5.000004, &gSecondsDomain}, {6.0, 5.0, &gSecondsDomain},
        {nan, 5.0, &gSecondsDomain},       {0.0, INFINITY, &gSecondsDomain}, {1000.0, 1000.5, &samples},
        {1000.0, 1001.0, &samples},
    };
    for (const Case& c : cases) {
        TProjectSliceArray slices;
        EXPECT_FALSE(global().computeSlices(c.a, c.b, *c.domain, slices)) << c.a << " " << c.b;
        EXPECT_EQ(slices.count(), 0);
    }
    EXPECT_EQ(slicesOf(1000.0, 1002.0, samples).size(), 1u);
}

TEST_F(Transformers, CycleRepeatsTheLocatorRange)
{
    auto cycle = installCycle(4.0, 8.0, true);
    EXPECT_EQ(cycle->getMode(), TCycleTransformer::Mode::kCycle);

    const auto slices = slicesOf(7.9, 8.2);
    ASSERT_EQ(slices.size(), 2u);
    expectSlice(slices[0], 7.9, 8.0, 0.0, 8.0, TProjectSlice::kEndsAtWrap);
    expectSlice(slices[1], 4.0, 4.2, 4.0, 8.0, TProjectSlice::kStartsWithJump);

    EXPECT_EQ(global().eternalToProject(12.0, gSecondsDomain), 8.0); // a lap boundary: the right locator
    EXPECT_EQ(global().eternalToProject(12.5, gSecondsDomain), 4.5);
    EXPECT_EQ(global().eternalToProject(3.0, gSecondsDomain), 3.0);

    // Many laps in one request, and a start in a later lap.
    const auto laps = slicesOf(30.1, 47.3);
    EXPECT_EQ(laps.size(), 5u); // 1.9 s to the wrap, three whole laps, then 3.3 s
    expectContinuous(laps, 30.1, 47.3);
    for (const TProjectSlice& s : laps) {
        EXPECT_GE(s.projectStart, 4.0);
        EXPECT_LE(s.projectEnd, 8.0 + 1e-9);
    }
    EXPECT_NEAR(laps.front().projectStart, 6.1, 1e-9);

    // In samples the mapping rounds to whole samples.
    const TTimeDomain samples(TTimeDomain::kSamples, 44100.0);
    EXPECT_EQ(global().eternalToProject(12.5 * 44100 + 0.3, samples), 4.5 * 44100);
}

TEST_F(Transformers, CycleStaysOffWhenItCannotCycle)
{
    struct Case {
        double left, right, position;
        bool on;
        TCycleTransformer::Mode mode;
    };
    const Case cases[] = {
        {4.0, 4.04, 0.0, true, TCycleTransformer::Mode::kOff},  // locators within 0.05 s
        {4.0, 8.0, 8.0, true, TCycleTransformer::Mode::kOff},   // position at the right locator: play on
        {4.0, 8.0, 9.0, true, TCycleTransformer::Mode::kOff},
        {4.0, 8.0, 0.0, false, TCycleTransformer::Mode::kOff},  // switch off
        {8.0, 4.0, 0.0, true, TCycleTransformer::Mode::kSkip},  // reversed locators skip
    };
    for (const Case& c : cases) {
        auto cycle = installCycle(c.left, c.right, c.on, c.position);
        EXPECT_EQ(cycle->getMode(), c.mode) << c.left << " " << c.right << " " << c.position;
    }
    installCycle(4.0, 8.0, true, 9.0, 9.0);
    EXPECT_EQ(global().eternalToProject(12.0, gSecondsDomain), 12.0); // plays on past the cycle
}

TEST_F(Transformers, SkipJumpsOverTheRange)
{
    auto cycle = installCycle(8.0, 4.0, true);
    ASSERT_EQ(cycle->getMode(), TCycleTransformer::Mode::kSkip);
    EXPECT_EQ(global().eternalToProject(8.5, gSecondsDomain), 12.5);
    EXPECT_EQ(global().eternalToProject(3.5, gSecondsDomain), 3.5);

    const auto across = slicesOf(3.5, 4.5);
    ASSERT_EQ(across.size(), 2u);
    expectSlice(across[0], 3.5, 4.0, 0.0, 4.0, TProjectSlice::kEndsAtWrap);
    expectSlice(across[1], 8.0, 8.5, -4.0, 0.0, TProjectSlice::kStartsWithJump);
    expectContinuous(across, 3.5, 4.5);

    const auto after = slicesOf(6.0, 6.5);
    ASSERT_EQ(after.size(), 1u);
    expectSlice(after[0], 10.0, 10.5, -4.0, 0.0, 0);
}

TEST_F(Transformers, ResetCountsChangesOnlyWhenSomethingChanged)
{
    auto cycle = installCycle(4.0, 8.0, true, 1.0, 3.0);
    int32_t last = -100;
    EXPECT_TRUE(global().hasChanged(last));
    EXPECT_FALSE(global().hasChanged(last));
    global().reset(false);
    EXPECT_FALSE(global().hasChanged(last));
    engine.state.rightLocator = 9.0;
    global().reset(false);
    EXPECT_TRUE(global().hasChanged(last));
    // The offset follows the engine only at a change: eternal 3 at position 1.
    EXPECT_EQ(global().eternalToProject(5.0, gSecondsDomain), 3.0);
    global().reset(true);
    EXPECT_TRUE(global().hasChanged(last));
}

namespace {

// A transformer that records what the program-wide one asks of it.
class RecordingTransformer : public IEternalTransformer {
public:
    explicit RecordingTransformer(std::vector<std::string>& log) : m_log(log) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++m_refs); }
    uint32_t release() override { return static_cast<uint32_t>(--m_refs); }
    void reset(bool force) override { m_log.push_back(force ? "reset force" : "reset"); }
    int32_t getChangeCount() override { return 42; }
    bool computeSlices(double, double, const TTimeDomain&, TProjectSliceArray&) override { return true; }
    double eternalToProject(double t, const TTimeDomain&) override { return t * 2.0; }
    void syncToPosition(const TTime&) override { m_log.push_back("sync"); }
    void entryFinished() override {}
    double getStartTime(const TTimeDomain&) override { return 1.0; }
    double getEndTime(const TTimeDomain&) override { return 2.0; }
    void adjustPosition(TTime&) override {}
    void toPlayOrderTime(TTime&) override {}
    bool stepToNextEntry() override { return true; }

    int32_t m_refs = 1;

private:
    std::vector<std::string>& m_log;
};

// Counts the change notices of the program-wide transformer.
class ChangeCounter : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (sender == &TEternalToProjectTransformer::instance() && message == 1)
            ++count;
    }
    int32_t count = 0;
};

} // namespace

TEST_F(Transformers, SetTransformerLocksListenersAndAnnounces)
{
    auto cycle = installCycle(4.0, 8.0, true);
    RecordingTransformer playOrder(engine.events);
    ChangeCounter counter;
    global().addDependent(&counter);
    engine.events.clear();

    global().setTransformer(&playOrder);
    EXPECT_EQ(engine.events, (std::vector<std::string>{"lock listeners", "reset force", "unlock listeners"}));
    EXPECT_EQ(playOrder.m_refs, 2);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(global().eternalToProject(3.0, gSecondsDomain), 6.0);
    EXPECT_EQ(global().getChangeCount(), 42);
    EXPECT_TRUE(global().stepToNextEntry());
    EXPECT_EQ(global().getEndTime(gSecondsDomain), 2.0);
    global().syncToPosition(TTime());
    EXPECT_EQ(engine.events.back(), "sync");

    // Null returns to the default (the cycle) without an announcement.
    global().setTransformer(nullptr);
    EXPECT_EQ(playOrder.m_refs, 1);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(global().getTransformer().get(), static_cast<IEternalTransformer*>(cycle.get()));
    EXPECT_EQ(global().eternalToProject(12.5, gSecondsDomain), 4.5);
    global().removeDependent(&counter);
}

namespace {

class FixedLoop : public TrackLoopHandler {
public:
    FixedLoop(double start, double end) : start(start), end(end) {}
    bool isValid() const override { return valid; }
    double getLoopStart(TTime* t) const override
    {
        if (t)
            *t = TTime(gSecondsDomain, start);
        return start;
    }
    double getLoopEnd(TTime* t) const override
    {
        if (t)
            *t = TTime(gSecondsDomain, end);
        return end;
    }
    double start, end;
    bool valid = true;
};

std::vector<TProjectSlice> loopSlices(TTrackLoopTransformer& loop, double a, double b, bool* ok = nullptr)
{
    TProjectSliceArray array;
    const bool answered = loop.computeSlices(a, b, array);
    if (ok)
        *ok = answered;
    std::vector<TProjectSlice> out;
    for (int32_t i = 0; i < array.count(); ++i)
        out.push_back(array.at(i));
    return out;
}

} // namespace

TEST_F(Transformers, TrackLoopFollowsEternalTime)
{
    FixedLoop handler(10.0, 12.0);
    TTrackLoopTransformer loop(&handler, gSecondsDomain);
    auto inLoop = loopSlices(loop, 5.0, 5.5);
    ASSERT_EQ(inLoop.size(), 1u);
    expectSlice(inLoop[0], 11.0, 11.5, -6.0, 12.0, 0);

    auto across = loopSlices(loop, 5.5, 6.5);
    ASSERT_EQ(across.size(), 2u);
    expectSlice(across[0], 11.5, 12.0, -6.0, 12.0, TProjectSlice::kEndsAtWrap);
    expectSlice(across[1], 10.0, 10.5, -4.0, 12.0, TProjectSlice::kStartsWithJump);
    expectContinuous(across, 5.5, 6.5);

    auto laps = loopSlices(loop, 5.5, 13.25);
    expectContinuous(laps, 5.5, 13.25);
    EXPECT_EQ(laps.size(), 5u);

    EXPECT_EQ(loop.getChangeCount(), 0);
    handler.end = 13.0;
    (void)loopSlices(loop, 5.0, 5.5);
    EXPECT_EQ(loop.getChangeCount(), 1);

    handler.valid = false;
    bool ok = true;
    EXPECT_TRUE(loopSlices(loop, 5.0, 5.5, &ok).empty());
    EXPECT_FALSE(ok);

    // No loop length: the program-wide slices pass through.
    FixedLoop empty(10.0, 10.0);
    TTrackLoopTransformer flat(&empty, gSecondsDomain);
    auto through = loopSlices(flat, 5.0, 5.5, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(through.size(), 1u);
    expectSlice(through[0], 5.0, 5.5, 0.0, 0.0, 0);
}

TEST_F(Transformers, TrackLoopRoundsToSamples)
{
    FixedLoop handler(1.0, 1.5);
    const TTimeDomain samples(TTimeDomain::kSamples, 1000.0);
    TTrackLoopTransformer loop(&handler, samples);
    auto slices = loopSlices(loop, 1200.4, 1700.4);
    ASSERT_FALSE(slices.empty());
    for (const TProjectSlice& s : slices) {
        EXPECT_EQ(s.projectStart, std::floor(s.projectStart));
        EXPECT_EQ(s.projectEnd, std::floor(s.projectEnd));
    }
}

TEST_F(Transformers, MappingsRunWhileTheTransformerChanges)
{
    auto cycle = installCycle(4.0, 8.0, true);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> bad{0};
    std::vector<std::thread> readers;
    for (int32_t r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                TProjectSliceArray slices;
                if (!global().computeSlices(10.0, 10.5, gSecondsDomain, slices) || slices.count() < 1)
                    bad.fetch_add(1);
                const double p = global().eternalToProject(12.5, gSecondsDomain);
                if (p != 4.5 && p != 12.5)
                    bad.fetch_add(1);
            }
        });
    }
    for (int32_t i = 0; i < 2000; ++i) {
        auto fresh = IPtr<TCycleTransformer>::adopt(new TCycleTransformer);
        global().setDefaultTransformer(i % 2 ? fresh.get() : cycle.get());
        global().setTransformer(nullptr);
        engine.state.cycleOn = i % 3 != 0;
        global().reset(false);
    }
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace transformers_test
