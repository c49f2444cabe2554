#include "studio/mixer/zykaudiochannel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "studio/engine/zykoprecorder.h"
#include "studio/tests/engine_fixtures.h"

namespace mixer_recorddepth_test {

using namespace enginetest;

constexpr int32_t kDepthBlock = 512;
constexpr double kDepthRate = 48000.0;

class DepthAlerts : public IAlertHandler {
public:
    DepthAlerts() { setAlertHandler(this); }
    ~DepthAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { shown.push_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { shown.push_back(message); }
    int32_t runQuestionAlert(const char* message, const char* const*, int32_t) override
    {
        shown.push_back(message);
        return 0;
    }
    std::vector<std::string> shown;
};

// A mono input recorder fed by a counting signal, on an offline root whose transport position
// starts at frame 100000; an audio channel recording it with half a second of pre-record.
struct DepthRig {
    double savedPreRecord = ZykOpRecorder::getPreRecordSeconds();
    ZykProcessRoot root;
    ZykOpRecorder recorder{"recorder bus", ZykOpBus::kRecorder};
    bool configured = recorder.configureArrangements(mono(), mono());
    Feeder feeder{"input", mono(), 0.0f, &recorder};
    ZykProcessUnit unit{"recorder unit"};
    Orvantide::IPtr<ZYKAudioChannel> channel =
        Orvantide::IPtr<ZYKAudioChannel>::adopt(new ZYKAudioChannel("Audio 01", "Audio 01"));
    std::string folder;

    DepthRig()
    {
        EXPECT_TRUE(ZykOpRecorder::setPreRecordSeconds(0.5));
        unit.addChild(&recorder);
        startEngine(root, {&feeder.unit, &unit}, kDepthBlock);
        root.setOffline(true);
        root.suspendEngine();
        root.setSamplePosition(100000);
        (void)root.requestResume();
        channel->setInputSource(&recorder);
        folder =
            std::filesystem::temp_directory_path().string() + "/recorddepth-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
    }
    ~DepthRig()
    {
        std::filesystem::remove_all(folder);
        (void)ZykOpRecorder::setPreRecordSeconds(savedPreRecord);
    }
    void runTo(int64_t frame)
    {
        while (root.getSamplePosition() < frame)
            ASSERT_TRUE(root.processOneBlock());
    }
};

// The header fields and data size of a RIFF WAVE file, read by walking its chunks.
struct WaveShape {
    int32_t channels = 0;
    int32_t bits = 0;
    int32_t format = 0;
    uint32_t dataBytes = 0;
    bool valid = false;
};

WaveShape waveShape(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto le = [&](size_t at, int32_t count) {
        uint32_t v = 0;
        for (int32_t i = count - 1; i >= 0; --i)
            v = (v << 8) | uint8_t(bytes[at + size_t(i)]);
        return v;
    };
    WaveShape shape;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return shape;
    bool fmt = false, data = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = le(at + 4, 4);
        if (bytes.compare(at, 4, "fmt ") == 0 && at + 24 <= bytes.size()) {
            shape.format = int32_t(le(at + 8, 2));
            shape.channels = int32_t(le(at + 10, 2));
            shape.bits = int32_t(le(at + 22, 2));
            fmt = true;
        } else if (bytes.compare(at, 4, "data") == 0) {
            shape.dataBytes = size;
            data = at + 8 + size <= bytes.size();
        }
        at += 8 + size + (size & 1);
    }
    shape.valid = fmt && data;
    return shape;
}

TEST(MixerRecordDepth, IntegerTakesHoldEveryFrameAtTheirDepth)
{
    for (const int32_t bits : {16, 24}) {
        DepthAlerts alerts;
        DepthRig rig;
        const std::string path = rig.folder + "/take " + std::to_string(bits) + ".wav";
        rig.channel->setRecordFile(path, bits, kDepthRate);
        ASSERT_TRUE(rig.channel->prepareRecordFile()) << bits;
        rig.runTo(192000);
        ASSERT_TRUE(rig.channel->startRecordingAt(4.0)) << bits; // transport frame 192000
        rig.runTo(200000);
        EXPECT_TRUE(rig.channel->writeRecordedAudio()) << bits;
        rig.channel->stopRecordingAt(4.5); // transport frame 216000
        rig.runTo(230000);
        EXPECT_FALSE(rig.channel->writeRecordedAudio()) << bits;
        EXPECT_STREQ(rig.channel->getRecordFailure(), "") << bits;
        EXPECT_TRUE(alerts.shown.empty()) << bits;
        // The take and as much of the pre-record as the ring kept.
        const int64_t frames = rig.channel->getRecordedFrames();
        EXPECT_GE(frames, 216000 - 192000) << bits;
        EXPECT_LE(frames, 216000 - 192000 + 24000) << bits;

        const WaveShape shape = waveShape(path);
        ASSERT_TRUE(shape.valid) << bits;
        EXPECT_EQ(shape.format, 1) << "integer samples at " << bits;
        EXPECT_EQ(shape.bits, bits);
        EXPECT_EQ(shape.channels, 1) << bits;
        EXPECT_EQ(int64_t(shape.dataBytes), frames * (bits / 8)) << bits;
    }
}

TEST(MixerRecordDepth, ARefusedWriteStopsTheTakeWithItsMessage)
{
    DepthAlerts alerts;
    DepthRig rig;
    const std::string path = rig.folder + "/take.wav";
    rig.channel->setRecordFile(path, 32, kDepthRate);
    rig.channel->setRecordFrameLimit(2048);
    ASSERT_TRUE(rig.channel->prepareRecordFile());
    rig.runTo(192000);
    ASSERT_TRUE(rig.channel->startRecordingAt(4.0));
    rig.runTo(200000);
    EXPECT_FALSE(rig.channel->writeRecordedAudio()) << "the take ends at the refusal";
    EXPECT_FALSE(rig.channel->testChannelFlag(ZYKAudioChannel::kRecording));
    EXPECT_STREQ(rig.channel->getRecordFailure(), ZYKAudioChannel::kRecordWriteFailed);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown.front(), ZYKAudioChannel::kRecordWriteFailed);
    const WaveShape shape = waveShape(path);
    EXPECT_TRUE(shape.valid) << "what was written stays readable";
    EXPECT_LE(shape.dataBytes, 2048u * 4u);
}

} // namespace mixer_recorddepth_test
