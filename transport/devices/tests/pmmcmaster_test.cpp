#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/fstring.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "transport/devices/pmmcidvalue.h"
#include "transport/devices/pmmcmaster.h"
#include "transport/devices/tests/midicapture.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedomain.h"

namespace pmmcmaster_test {

namespace {

using Bytes = std::vector<uint8_t>;

// The master over a real engine on a manual clock at 25 fps, its output captured, device ID 3.
class MmcMaster : public ::testing::Test {
protected:
    void SetUp() override { make(m_program); }
    // A new master whose program folder holds the marker file (none for "").
    void make(const TempFolder& program, const char* marker = "")
    {
        if (*marker) {
            std::FILE* file = std::fopen(program.file(marker).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fclose(file);
        }
        if (!m_engine) {
            m_engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
            m_engine->setTimeSource(&m_clock);
            m_engine->setFrameRateFormat(TTimeDomain::kFrames25);
            m_engine->startClock(false);
            m_device = new TransportDevice(m_engine.get(), &m_settings);
        }
        release();
        m_master = new PMmcMaster(m_engine.get(), m_device, program.path());
        m_master->setSettings(&m_settings);
        ASSERT_TRUE(m_settings.setNumber(m_master->settingsSection(), "DeviceID", 3));
        ASSERT_TRUE(m_master->activate());
        ASSERT_EQ(m_master->getDeviceId(), 3);
        ASSERT_TRUE(m_master->getOutput()->connect(&m_capture));
    }
    void release()
    {
        if (!m_master)
            return;
        m_master->deactivate();
        m_master->getOutput()->disconnectAll();
        m_master->release();
        m_master = nullptr;
    }
    void TearDown() override
    {
        release();
        m_device->setTransportTarget(nullptr);
        m_device->setMachineSlave(nullptr);
        m_device->release();
        m_engine = {};
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    std::vector<Bytes> sent()
    {
        std::vector<Bytes> out;
        for (auto& c : m_capture.take())
            out.push_back(c.bytes);
        return out;
    }
    void tell(const char* name)
    {
        FMessage message(name);
        EXPECT_EQ(m_master->notify(message), 1) << name;
    }
    void sysex(const Bytes& bytes, int32_t length)
    {
        PSysexEvent event(bytes, length);
        EXPECT_TRUE(m_master->getInput()->sendDirect(&event));
    }
    void locate(double seconds) { m_master->positionSet(TTime(gSecondsDomain, seconds)); }
    void display(double seconds) { m_device->showPosition(TTime(gSecondsDomain, seconds), true); }

    TempFolder m_folder;
    TempFolder m_program;
    platform::Settings m_settings{m_folder.file("settings.conf")};
    platform::ManualClock m_clock;
    Orvantide::IPtr<TGTransport> m_engine;
    TransportDevice* m_device = nullptr;
    PMmcMaster* m_master = nullptr;
    midicapture::MidiCapturePort m_capture;
};

const Bytes kStop = {0xF0, 0x7F, 0x03, 0x06, 0x01, 0xF7};
const Bytes kPlay = {0xF0, 0x7F, 0x03, 0x06, 0x03, 0xF7};
const Bytes kLocate1234 = {0xF0, 0x7F, 0x03, 0x06, 0x44, 0x06, 0x01, 0x21, 0x02, 0x03, 0x04, 0x00, 0xF7};
const double k1234 = 3600 + 120 + 3 + 4 / 25.0;

TEST_F(MmcMaster, BuildsTheMessagesWithItsDeviceId)
{
    EXPECT_EQ(PMmcMaster::commandMessage(3, PMmcMaster::Command::kStop), kStop);
    const int64_t fields[4] = {1, 2, 3, 4};
    EXPECT_EQ(PMmcMaster::locateMessage(3, fields, 3), kLocate1234);
    struct Case {
        int32_t format;
        uint8_t hours, frames;
    };
    // 29.97 and 30 share their bits, drop-frame has its own, 60 fps goes as 30 at half the frames.
    const Case rates[] = {{2, 0x01, 4}, {4, 0x61, 4},  {5, 0x61, 4},
                          {6, 0x41, 4}, {13, 0x21, 4}, {15, 0x61, 2}};
    for (const Case& c : rates) {
        const Bytes m = PMmcMaster::locateMessage(0x7F, fields, c.format);
        EXPECT_EQ(m[7], c.hours) << c.format;
        EXPECT_EQ(m[10], c.frames) << c.format;
    }
    EXPECT_EQ(PMmcMaster::readMessage(3, 0x4F), (Bytes{0xF0, 0x7F, 0x03, 0x06, 0x42, 0x01, 0x4F, 0xF7}));
}

TEST_F(MmcMaster, TransportControlRoutesTheTransportToTheMachine)
{
    tell("TransportActivate");
    EXPECT_EQ(m_device->getTransportTarget(), static_cast<ITransport*>(m_master));
    EXPECT_EQ(m_device->getMachineSlave(), static_cast<ITransportControlMaster*>(m_master));
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xF0, 0x7F, 0x03, 0x06, 0x42, 0x01, 0x40, 0xF7},
                                          {0xF0, 0x7F, 0x03, 0x06, 0x42, 0x01, 0x01, 0xF7},
                                          {0xF0, 0x7F, 0x03, 0x06, 0x42, 0x01, 0x4F, 0xF7}}));
    locate(k1234);
    locate(k1234); // the same frame again: nothing
    m_master->transportStarted();
    locate(k1234); // after a start it goes out again
    m_master->startRecording(0.0);
    EXPECT_EQ(m_master->getPlaying(), 5);
    m_master->stopRecording(0.0);
    EXPECT_EQ(m_master->getPlaying(), 1);
    m_master->transportStopped();
    EXPECT_EQ(sent(), (std::vector<Bytes>{kLocate1234,
                                          kPlay,
                                          kLocate1234,
                                          {0xF0, 0x7F, 0x03, 0x06, 0x06, 0xF7},
                                          {0xF0, 0x7F, 0x03, 0x06, 0x07, 0xF7},
                                          kStop}));
    EXPECT_FALSE(m_master->wind(1.0));
    EXPECT_TRUE(m_master->sendPosition());
    tell("TransportDeactivate");
    EXPECT_EQ(m_device->getMachineSlave(), nullptr);
    EXPECT_FALSE(m_master->sendPosition());
}

TEST_F(MmcMaster, ForcedNudgingShowsAOneFrameStepAtOnce)
{
    struct Case {
        const char* marker;
        double step; // frames from the display
        bool shown;
    };
    const Case cases[] = {{"forcefwnudging", 1, true},
                          {"forcefwnudging", -1, false},
                          {"forcebwnudging", -1, true},
                          {"forcebwnudging", 2, false},
                          {"", 1, false}};
    for (const Case& c : cases) {
        TempFolder program;
        make(program, c.marker);
        EXPECT_EQ(m_master->forcesForwardNudging(), std::string(c.marker) == "forcefwnudging");
        EXPECT_EQ(m_master->forcesBackwardNudging(), std::string(c.marker) == "forcebwnudging");
        tell("TransportActivate");
        const double target = 100.0 + c.step / 25.0;
        locate(target);
        display(100.0);
        (void)sent();
        locate(target); // already sent: goes out again only when nudging is forced
        EXPECT_EQ(sent().size(), c.shown ? 1u : 0u) << c.marker << " " << c.step;
        EXPECT_DOUBLE_EQ(m_device->getDisplayTime().getSeconds(), c.shown ? target : 100.0) << c.marker;
        tell("TransportDeactivate");
    }
}

TEST_F(MmcMaster, CycleReturnStopsLocatesAndPlays)
{
    tell("TransportActivate");
    m_engine->cycleRangeChanged(TTime(gSecondsDomain, 8.0), TTime(gSecondsDomain, 12.0));
    for (int32_t i = 0; i < 3; ++i) {
        m_clock.advance(10'000'000);
        m_engine->stepClock();
    }
    m_master->transportStarted();
    (void)sent();
    tell("CycleReturn");
    EXPECT_EQ(
        sent(),
        (std::vector<Bytes>{
            kStop, {0xF0, 0x7F, 0x03, 0x06, 0x44, 0x06, 0x01, 0x20, 0x00, 0x08, 0x00, 0x00, 0xF7}, kPlay}));
    m_master->transportStopped();
    (void)sent();
    tell("CycleReturn"); // stopped: nothing
    EXPECT_TRUE(sent().empty());
}

TEST_F(MmcMaster, TracksAreArmedByBitmap)
{
    m_master->setTrackArmed(2, false, true); // offline: nothing
    EXPECT_TRUE(sent().empty());
    m_master->setOnline(true);
    (void)sent();
    m_master->setTrackArmed(2, false, true);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xF0, 0x7F, 0x03, 0x06, 0x40, 0x0C, 0x4F, 0x0A, 0x00, 0x01, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7},
                                          {0xF0, 0x7F, 0x03, 0x06, 0x42, 0x01, 0x4F, 0xF7}}));
    // The machine's answer: video, tracks 1, 2 and 3.
    sysex({0xF0, 0x7F, 0x03, 0x07, 0x4F, 0x02, 0x61, 0x01, 0xF7}, -1);
    const bool expected[4] = {true, true, true, false};
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(m_master->isTrackArmed(n, false), expected[n]) << n;
    EXPECT_TRUE(m_master->isTrackArmed(3, true));
    EXPECT_FALSE(m_master->isTrackArmed(0, true));
}

TEST_F(MmcMaster, BadAnswersReadNothingPastTheMessage)
{
    m_master->setOnline(true);
    const Bytes answer = {0xF0, 0x7F, 0x03, 0x07, 0x4F, 0x02, 0x61, 0x01, 0xF7};
    for (size_t cut = 0; cut <= 6; ++cut) {
        sysex(Bytes(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(cut)),
              static_cast<int32_t>(cut));
        EXPECT_FALSE(m_master->isTrackArmed(0, true) || m_master->isTrackArmed(0, false)) << "cut at " << cut;
    }
    // Counts beyond the end: only the bytes there are read (the rest reads as not armed).
    sysex({0xF0, 0x7F, 0x03, 0x07, 0x4F, 0x7F, 0x61, 0xF7}, -1);
    EXPECT_TRUE(m_master->isTrackArmed(0, false));
    EXPECT_FALSE(m_master->isTrackArmed(2, false));
    sysex({0xF0, 0x7F, 0x03, 0x06, 0x40, 0x0C, 0x4F, 0x7F, 0x20, 0xF7}, -1);
    EXPECT_TRUE(m_master->isTrackArmed(0, false));
    EXPECT_FALSE(m_master->isTrackArmed(1, false));
    // Another device's answer and a foreign message are ignored.
    sysex({0xF0, 0x7F, 0x04, 0x07, 0x4F, 0x01, 0x00, 0xF7}, -1);
    EXPECT_TRUE(m_master->isTrackArmed(0, false));
    // A machine position out of range is ignored.
    sysex({0xF0, 0x7F, 0x03, 0x07, 0x01, 0x01, 0x02, 0x03, 0x04, 0x00, 0xF7}, -1);
    const double position = m_master->getMachinePosition();
    EXPECT_DOUBLE_EQ(position, (3600 + 120 + 3) * 25.0 + 4);
    sysex({0xF0, 0x7F, 0x03, 0x07, 0x01, 0x01, 0x3C, 0x03, 0x04, 0x00, 0xF7}, -1);
    EXPECT_EQ(m_master->getMachinePosition(), position);
}

TEST_F(MmcMaster, QuarterFramesRunBothWays)
{
    m_master->setOnline(true);
    auto qf = [this](int32_t piece, int32_t nibble) {
        PMidiEvent event(PMidiEvent::kTimecodeQuarterFrame, (piece << 4) | nibble, 0);
        EXPECT_TRUE(m_master->getInput()->sendDirect(&event));
    };
    // 00:01:02:10 at 25 fps: frames 0x0A, seconds 0x02, minutes 0x01, hours 0 with rate bits 1.
    const int32_t nibbles[8] = {0xA, 0x0, 0x2, 0x0, 0x1, 0x0, 0x0, 0x2};
    for (int32_t piece = 0; piece < 8; ++piece)
        qf(piece, nibbles[piece]);
    EXPECT_DOUBLE_EQ(m_master->getMachinePosition(), 62 * 25 + 10);
    // Rewinding: 00:00:30:05 in descending piece order, taken at piece 0.
    const int32_t back[8] = {0x5, 0x0, 0xE, 0x1, 0x0, 0x0, 0x0, 0x2};
    for (int32_t piece = 7; piece >= 1; --piece) {
        qf(piece, back[piece]);
        EXPECT_DOUBLE_EQ(m_master->getMachinePosition(), 62 * 25 + 10) << piece;
    }
    qf(0, back[0]);
    EXPECT_DOUBLE_EQ(m_master->getMachinePosition(), 30 * 25 + 5);
    // Out of order: only remembered.
    qf(5, 0x3);
    qf(2, 0x1);
    EXPECT_DOUBLE_EQ(m_master->getMachinePosition(), 30 * 25 + 5);
}

TEST_F(MmcMaster, StoredSettingsAreClamped)
{
    PMmcMaster master(m_engine.get(), nullptr, m_program.path());
    master.setSettings(&m_settings);
    ASSERT_TRUE(m_settings.setNumber(master.settingsSection(), "DeviceID", 300));
    ASSERT_TRUE(m_settings.setNumber(master.settingsSection(), "AudioTracks", 1000));
    ASSERT_TRUE(master.activate());
    EXPECT_EQ(master.getDeviceId(), 127);
    EXPECT_EQ(master.countAudioTracks(), PMmcMaster::kMaxAudioTracks);
    master.setDeviceId(5);
    FAttributes attributes;
    attributes.setInt64("DeviceID", 300);
    attributes.setInt64("AudioTracks", -5);
    ASSERT_TRUE(master.restoreAttributes(attributes));
    EXPECT_EQ(master.getDeviceId(), 127);
    EXPECT_EQ(master.countAudioTracks(), 0);
    master.deactivate();
}

TEST(MmcIdValue, ReadsAllFor127)
{
    PMmcIdValue value;
    struct Case {
        const char* text;
        int32_t value;
        const char* shown;
    };
    const Case cases[] = {
        {"5", 5, "5"}, {"All", 127, "All"}, {"x12", 127, "All"}, {"999", 127, "All"}, {"0", 0, "0"}};
    for (const Case& c : cases) {
        value.setString(c.text);
        EXPECT_EQ(value.getValue(), c.value) << c.text;
        Orvantide::String text;
        value.toString(text);
        EXPECT_STREQ(text.getText(), c.shown) << c.text;
    }
}

} // namespace

} // namespace pmmcmaster_test
