#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "transport/devices/tmtcreader.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedomain.h"

namespace tmtcreader_test {

namespace {

using Lock = TMtcReader::LockState;
using Bytes = std::vector<uint8_t>;

// The reader over a real engine on a manual clock at 25 fps, with the stored lock settings 8, 10
// and 500, switched on as the timecode source.
class MtcReaderScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string section = TransportDevice::settingsSection();
        ASSERT_TRUE(m_settings.setNumber(section, "LockFrames", 8));
        ASSERT_TRUE(m_settings.setNumber(section, "DropOutFrames", 10));
        ASSERT_TRUE(m_settings.setNumber(section, "InhibitMilliseconds", 500));
        m_engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_engine->setFrameRateFormat(TTimeDomain::kFrames25);
        m_engine->startClock(false);
        m_device = new TransportDevice(m_engine.get(), &m_settings);
        m_reader = new TMtcReader(m_engine.get(), m_device);
        m_reader->setSettings(&m_settings);
        ASSERT_TRUE(m_reader->activate());
        FMessage on("SyncActivate");
        EXPECT_EQ(m_reader->notify(on), 1);
        EXPECT_STREQ(m_reader->statusText(), "Idle");
    }
    void TearDown() override
    {
        m_reader->deactivate();
        EXPECT_STREQ(m_reader->statusText(), "Offline");
        m_reader->release();
        m_device->release();
        m_engine = {};
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }

    void step(int32_t ticks)
    {
        for (int32_t i = 0; i < ticks; ++i) {
            m_clock.advance(10'000'000);
            m_engine->stepClock();
        }
    }
    void quarterFrame(int32_t piece, int32_t nibble)
    {
        PMidiEvent event(PMidiEvent::kTimecodeQuarterFrame, (piece << 4) | nibble, 0);
        event.setTime(m_engine->getClockTime());
        EXPECT_TRUE(m_reader->getInput()->sendDirect(&event));
    }
    // One cycle of eight quarter frames for the frame count at 25 fps (rate bits 1), spread over the
    // 80 ms it takes on the wire; skip leaves one piece out.
    void cycle(int64_t frames, int32_t skip = -1)
    {
        const int32_t f = static_cast<int32_t>(frames % 25), s = static_cast<int32_t>(frames / 25 % 60);
        const int32_t m = static_cast<int32_t>(frames / 1500 % 60), h = static_cast<int32_t>(frames / 90000);
        const int32_t nibbles[8] = {f & 15, f >> 4, s & 15, s >> 4,
                                    m & 15, m >> 4, h & 15, (h >> 4) | (1 << 1)};
        for (int32_t piece = 0; piece < 8; ++piece) {
            if (piece != skip)
                quarterFrame(piece, nibbles[piece]);
            step(1);
        }
    }
    void sysex(const Bytes& bytes, int32_t length = -1)
    {
        PSysexEvent event(bytes, length);
        EXPECT_TRUE(m_reader->getInput()->sendDirect(&event));
    }
    // Feeds cycles of advancing code from the frame count on and answers the lock states.
    std::vector<Lock> stream(int64_t& frames, int32_t cycles)
    {
        std::vector<Lock> states;
        for (int32_t i = 0; i < cycles; ++i, frames += 2) {
            cycle(frames);
            states.push_back(m_reader->getLockState());
        }
        return states;
    }
    bool commandedToRun() const
    {
        const auto state = m_engine->getRequestedState();
        return state == TGTransport::EngineState::kRunning || state == TGTransport::EngineState::kWaiting;
    }
    double shownSeconds()
    {
        FMessage idle("Idle");
        m_device->notify(idle);
        return m_device->getDisplayTime().getSeconds();
    }

    TempFolder m_folder;
    platform::Settings m_settings{m_folder.file("settings.conf")};
    platform::ManualClock m_clock;
    Orvantide::IPtr<TGTransport> m_engine;
    TransportDevice* m_device = nullptr;
    TMtcReader* m_reader = nullptr;
};

const Lock I = Lock::kIdle, L = Lock::kLocking, K = Lock::kLocked;

TEST_F(MtcReaderScript, ASteadyStreamLocksAfterItsLockFrames)
{
    int64_t frames = 10 * 25;
    // Primes, starts locking, then 8 - 2 x 4 reaches 0 in the fourth cycle after that.
    EXPECT_EQ(stream(frames, 6), (std::vector<Lock>{I, L, L, L, L, K}));
    EXPECT_STREQ(m_reader->statusText(), "Lock 25");
    EXPECT_TRUE(commandedToRun());
    EXPECT_EQ(m_device->getDetectedFrameRate(), 3);
    EXPECT_EQ(stream(frames, 3), (std::vector<Lock>{K, K, K}));
}

TEST_F(MtcReaderScript, ADroppedQuarterFrameStartsTheCountAgain)
{
    int64_t frames = 100;
    EXPECT_EQ(stream(frames, 2), (std::vector<Lock>{I, L}));
    cycle(frames, 3); // piece 3 lost: the cycle its piece 7 completes only primes again
    frames += 2;
    // The next one is 4 frames on and restarts the count: four more cycles of 2 frames lock.
    EXPECT_EQ(stream(frames, 6), (std::vector<Lock>{L, L, L, L, K, K}));
}

TEST_F(MtcReaderScript, LosingTheCodeStopsAfterTheDropOutFramesThenInhibits)
{
    int64_t frames = 250;
    ASSERT_EQ(stream(frames, 6).back(), K);
    // Ten watch periods of 50 ms without code.
    int32_t ticks = 0;
    while (m_reader->getLockState() == K && ticks < 100) {
        step(1);
        ++ticks;
    }
    EXPECT_GE(ticks, 44);
    EXPECT_LE(ticks, 50);
    EXPECT_EQ(m_reader->getLockState(), I);
    EXPECT_STREQ(m_reader->statusText(), "Idle");
    EXPECT_FALSE(commandedToRun());
    // Within 500 ms the code starts locking but the count does not run down.
    frames += 10;
    EXPECT_EQ(stream(frames, 5), (std::vector<Lock>{L, L, L, L, L}));
    step(50);
    frames += 40;
    EXPECT_EQ(stream(frames, 5), (std::vector<Lock>{L, L, L, L, K}));
}

TEST_F(MtcReaderScript, StandingCodeStopsAndIsShownOnce)
{
    int64_t frames = 25 * 60;
    ASSERT_EQ(stream(frames, 6).back(), K);
    const int64_t standing = frames - 2;
    cycle(standing);
    EXPECT_EQ(m_reader->getLockState(), I);
    EXPECT_FALSE(commandedToRun());
    const double before = shownSeconds();
    for (int32_t i = 0; i < 14; ++i)
        cycle(standing);
    EXPECT_EQ(shownSeconds(), before);
    cycle(standing); // the 16th standing cycle passes the count
    EXPECT_DOUBLE_EQ(shownSeconds(), (standing - 2) / 25.0);
}

TEST_F(MtcReaderScript, RateBitsMapToFormatsByTheProject)
{
    struct Case {
        int32_t bits, project, code;
    };
    const Case cases[] = {{0, 3, 2}, {1, 5, 3}, {2, 7, 7}, {2, 6, 6},
                          {2, 5, 6}, {3, 4, 4}, {3, 5, 5}, {3, 7, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(TMtcReader::formatForRateBits(c.bits, c.project), c.code) << c.bits << " " << c.project;
}

TEST_F(MtcReaderScript, TimeMessagesPositionWhileNotLocked)
{
    struct Case {
        const char* what;
        Bytes bytes;
        double frames;
    };
    const Case cases[] = {
        {"full frame",
         {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7},
         ((3600 + 120 + 3) * 25 + 4)},
        {"selected time code",
         {0xF0, 0x7F, 0x05, 0x07, 0x01, 0x01, 0x42, 0x43, 0x24, 0x00, 0xF7},
         ((3600 + 120 + 3) * 25 + 4)},
        {"locate 17 hours",
         {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x31, 0x00, 0x00, 0x00, 0x00, 0xF7},
         17.0 * 3600 * 25},
        // A stop (below 0x40, no count byte) before the locate in the same message.
        {"stop then locate",
         {0xF0, 0x7F, 0x7F, 0x06, 0x01, 0x44, 0x06, 0x01, 0x20, 0x00, 0x01, 0x00, 0x00, 0xF7},
         25.0},
    };
    m_device->setLength(TTime(gSecondsDomain, 24 * 3600.0)); // the display keeps within the project
    for (const Case& c : cases) {
        sysex(c.bytes);
        EXPECT_DOUBLE_EQ(m_reader->getTimecodeFrames(), c.frames) << c.what;
        EXPECT_DOUBLE_EQ(shownSeconds(), c.frames / 25.0) << c.what;
    }
}

// The offset the device holds when sync starts is taken off the code; the device restarts sync when
// it changes, so the reader follows without reading the device's value on the input thread.
TEST_F(MtcReaderScript, TheTimecodeOffsetIsTakenOffTheCode)
{
    m_device->setLength(TTime(gSecondsDomain, 24 * 3600.0));
    const Bytes oneHour = {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x00, 0x00, 0x00, 0xF7};
    struct Case {
        double offset, shown;
    };
    // Code less a negative offset beyond the day wraps round it.
    const Case cases[] = {{0.0, 3600.0}, {600.0, 3000.0}, {-84600.0, 1800.0}};
    for (const Case& c : cases) {
        FMessage off("SyncDeactivate");
        (void)m_reader->notify(off);
        ASSERT_TRUE(m_device->setTimecodeOffset(TTime(gSecondsDomain, c.offset)));
        FMessage on("SyncActivate");
        EXPECT_EQ(m_reader->notify(on), 1);
        sysex(oneHour);
        EXPECT_NEAR(shownSeconds(), c.shown, 1e-6) << c.offset;
    }
}

TEST_F(MtcReaderScript, BadTimeMessagesChangeNothing)
{
    const Bytes full = {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7};
    const Bytes locate = {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x21, 0x02, 0x03, 0x04, 0x00, 0xF7};
    sysex({0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x00, 0x00, 0x00, 0x07, 0xF7});
    const double start = m_reader->getTimecodeFrames();
    ASSERT_EQ(start, 7.0);
    for (const Bytes* message : {&full, &locate})
        for (size_t cut = 0; cut < message->size(); ++cut) {
            Bytes part(message->begin(), message->begin() + static_cast<std::ptrdiff_t>(cut));
            sysex(part, static_cast<int32_t>(cut));
            EXPECT_EQ(m_reader->getTimecodeFrames(), start) << "cut at " << cut;
        }
    const Bytes bad[] = {
        {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7, 0x00}, // over-long full frame
        {0xF0, 0x7E, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7},       // not real time
        {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x3C, 0x03, 0x04, 0xF7},       // minute 60
        {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x18, 0x02, 0x03, 0x04, 0xF7},       // hour 24
        {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x1E, 0xF7},       // frame 30
        {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x7F, 0x01, 0x21, 0xF7},             // count past the end
        {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x07, 0x01, 0x21, 0x02, 0x03, 0x04, 0x00, 0xF7}, // count 7
        {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x02, 0x21, 0x02, 0x03, 0x04, 0x00, 0xF7}, // not a target
    };
    for (const Bytes& message : bad) {
        sysex(message, static_cast<int32_t>(message.size()));
        EXPECT_EQ(m_reader->getTimecodeFrames(), start) << testing::PrintToString(message);
    }
}

TEST_F(MtcReaderScript, AFullFrameWhileLockedChangesNothing)
{
    int64_t frames = 500;
    ASSERT_EQ(stream(frames, 6).back(), K);
    const double shown = shownSeconds();
    sysex({0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7});
    EXPECT_EQ(shownSeconds(), shown);
    EXPECT_EQ(m_reader->getLockState(), K);
}

TEST_F(MtcReaderScript, SwitchedOffItHearsNothingAndStops)
{
    int64_t frames = 250;
    ASSERT_EQ(stream(frames, 6).back(), K);
    FMessage off("SyncDeactivate");
    m_reader->notify(off);
    EXPECT_STREQ(m_reader->statusText(), "Offline");
    EXPECT_FALSE(commandedToRun());
    const double before = m_reader->getTimecodeFrames();
    EXPECT_EQ(stream(frames, 3), (std::vector<Lock>{I, I, I}));
    EXPECT_EQ(m_reader->getTimecodeFrames(), before);
}

} // namespace

} // namespace tmtcreader_test
