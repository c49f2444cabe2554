#include "studio/mixer/zykaudiochannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/dialog/ialerthandler.h"
#include "studio/engine/zykoprecorder.h"
#include "studio/mixer/zykdeck.h"
#include "studio/tests/engine_fixtures.h"

namespace mixer_recordfile_test {

using namespace enginetest;

constexpr int32_t kRecordBlock = 512;
constexpr double kRecordRate = 48000.0;

// An input recorder fed by a signal source, on an offline root whose transport position runs
// 100000 frames ahead of its sample clock; an audio channel monitoring the recorder.
struct TakeRig {
    double savedPreRecord = ZykOpRecorder::getPreRecordSeconds();
    ZykProcessRoot root;
    ZykOpRecorder recorder{"recorder bus", ZykOpBus::kRecorder};
    bool configured = recorder.configureArrangements(stereo(), stereo());
    Feeder feeder{"input", stereo(), 1.0f, &recorder};
    ZykProcessUnit unit{"recorder unit"};
    Orvantide::IPtr<ZYKAudioChannel> channel =
        Orvantide::IPtr<ZYKAudioChannel>::adopt(new ZYKAudioChannel("Audio 01", "Audio 01"));
    std::string folder;

    explicit TakeRig(double preRecord)
    {
        EXPECT_TRUE(ZykOpRecorder::setPreRecordSeconds(preRecord));
        unit.addChild(&recorder);
        startEngine(root, {&feeder.unit, &unit}, kRecordBlock);
        root.setOffline(true);
        root.suspendEngine();
        root.setSamplePosition(100000);
        (void)root.requestResume();
        channel->setInputSource(&recorder);
        folder = std::filesystem::temp_directory_path().string() + "/recordfile-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
    }
    ~TakeRig()
    {
        std::filesystem::remove_all(folder);
        (void)ZykOpRecorder::setPreRecordSeconds(savedPreRecord);
    }
    void runTo(int64_t transportFrame)
    {
        while (root.getSamplePosition() < transportFrame)
            ASSERT_TRUE(root.processOneBlock());
    }
    // What the input carried at a transport frame.
    float inputAt(int32_t channel, int64_t transportFrame) const
    {
        return feeder.source.value(channel, transportFrame - 100000);
    }
};

// The float samples of a RIFF WAVE file's "data" chunk, read by walking the chunks (sox would clip
// the test signal, which lies above full scale).
std::vector<float> waveFloats(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    std::vector<float> out;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return out;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = le32(at + 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const size_t n = std::min<size_t>(size, bytes.size() - at - 8) / 4;
            out.resize(n);
            std::memcpy(out.data(), bytes.data() + at + 8, n * 4);
            return out;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

TEST(MixerRecordFile, ATakeStartsThePreRecordTimeEarlyAndEndsAtTheDropOut)
{
    TakeRig rig(1.0);
    const std::string path = rig.folder + "/Audio 01_01.wav";
    EXPECT_FALSE(rig.channel->prepareRecordFile()) << "no file named yet";
    rig.channel->setRecordFile(path, 32, kRecordRate);
    ASSERT_TRUE(rig.channel->prepareRecordFile());

    rig.runTo(200000);
    ASSERT_TRUE(rig.channel->startRecordingAt(4.0));   // transport frame 192000
    EXPECT_TRUE(rig.channel->testChannelFlag(ZYKAudioChannel::kRecording));
    EXPECT_FALSE(rig.channel->startRecordingAt(4.1)) << "recording already";
    EXPECT_TRUE(rig.channel->writeRecordedAudio());
    rig.runTo(210000);
    EXPECT_TRUE(rig.channel->writeRecordedAudio());
    rig.channel->stopRecordingAt(4.5);   // transport frame 216000
    EXPECT_TRUE(rig.channel->testFlag4()) << "the drop-out is pending";
    rig.runTo(230000);
    EXPECT_FALSE(rig.channel->writeRecordedAudio()) << "written to the end: no longer recording";
    EXPECT_FALSE(rig.channel->testChannelFlag(ZYKAudioChannel::kRecording));
    EXPECT_FALSE(rig.channel->testFlag4());
    EXPECT_EQ(rig.channel->getRecordedFrames(), 216000 - 144000);

    const auto samples = waveFloats(path);
    ASSERT_EQ(samples.size(), size_t(216000 - 144000) * 2);
    for (int64_t i = 0; i < 216000 - 144000; ++i)
        for (int32_t c = 0; c < 2; ++c)
            ASSERT_EQ(samples[size_t(i * 2 + c)], rig.inputAt(c, 144000 + i)) << "frame " << i;
}

TEST(MixerRecordFile, BadRecordSettingsAreRefused)
{
    TakeRig rig(0.5);
    struct Case {
        const char* what;
        std::string path;
        int32_t bits;
        double rate;
    };
    const Case cases[] = {
        {"a folder that does not exist", rig.folder + "/gone/take.wav", 32, kRecordRate},
        {"no file name", rig.folder + "/", 32, kRecordRate},
        {"a sample size of 12", rig.folder + "/take.wav", 12, kRecordRate},
        {"a rate of 0", rig.folder + "/take.wav", 32, 0.0},
    };
    for (const Case& c : cases) {
        rig.channel->setRecordFile(c.path, c.bits, c.rate);
        EXPECT_FALSE(rig.channel->prepareRecordFile()) << c.what;
        EXPECT_FALSE(rig.channel->startRecordingAt(1.0)) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_empty(rig.folder));

    ZykDeck deck;
    const double before = deck.getPreRecordSeconds();
    for (double bad : {-1.0, 1000.0, 60.5}) {
        EXPECT_FALSE(deck.setPreRecordSeconds(bad)) << bad;
        EXPECT_EQ(deck.getPreRecordSeconds(), before) << bad;
    }
    EXPECT_TRUE(deck.setPreRecordSeconds(60.0));
    EXPECT_FALSE(deck.setRecordSampleSize(12));
    EXPECT_FALSE(deck.setSampleRate(0.0));
    ASSERT_TRUE(deck.setSampleRate(48000.0));
    ASSERT_TRUE(deck.setSpeedFactor(1.001));
    EXPECT_DOUBLE_EQ(deck.getEngineSampleRate(), 48000.0 * 1.001);
    ASSERT_TRUE(deck.setRecordSampleSize(16));
    auto stored = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    deck.storeSettings(*stored);
    ZykDeck back;
    ASSERT_TRUE(back.restoreSettings(*stored));
    EXPECT_EQ(back.getPreRecordSeconds(), 60.0);
    EXPECT_EQ(back.getRecordSampleSize(), 16);
    (void)stored->setDouble(ZykDeck::kPreRecordKey, 1000.0);
    EXPECT_FALSE(back.restoreSettings(*stored));
    EXPECT_EQ(back.getPreRecordSeconds(), 60.0);
}

} // namespace mixer_recordfile_test
