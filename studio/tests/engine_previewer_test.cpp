#include "studio/mixer/zykpreviewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/fhostclasses.h"
#include "studio/engine/iofflinerecorder.h"
#include "studio/engine/zykoprecorder.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/tests/engine_fixtures.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/paudiosegmentplaylist.h"
#include "studio/engine/zykoutputrenderer.h"
#include "project/audio/warp/audiowarpstream.h"
#include "studio/mixer/zykpreviewaudiochannel.h"
#include "studio/engine/zykrenderer.h"

namespace engine_previewer_test {

constexpr double kRate = 44100.0;

// The mixer, transport and file layer as the previewer sees them, with one preview channel.
class FakePreviewHost : public IZykPreviewHost {
public:
    FakePreviewHost()
    {
        channel = Orvantide::IPtr<ZYKPreviewAudioChannel>::adopt(new ZYKPreviewAudioChannel);
        channel->setEngineRate(kRate);
        (void)channel->getTimeBuffer().setSize(1, int32_t(2 * kRate));
    }
    bool isMixerDisabled() override { return disabled; }
    ZYKPreviewAudioChannel* takePreviewChannel(ZYKPreviewer*, bool stop) override
    {
        stoppedTransport = stop;
        ++taken;
        return channel.get();
    }
    void returnPreviewChannel(ZYKPreviewer*) override
    {
        channel->resetPreviewPosition();
        ++returned;
    }
    double getProjectRate() override { return kRate; }
    void setPreloadMode(int32_t mode) override { preloadMode = mode; }
    int64_t getTransportFrames() override { return transportFrames; }
    void locateTransport(int64_t frames) override { located = frames; }
    bool isTransportRunning() override { return false; }
    Orvantide::IPtr<AudioStream> makeStream(Orvantide::FUnknown*) override { return nullptr; }
    ZYKPreviewAudioChannel* getPreviewChannel() override { return channel.get(); }

    Orvantide::IPtr<ZYKPreviewAudioChannel> channel;
    bool disabled = false;
    bool stoppedTransport = false;
    int32_t taken = 0;
    int32_t returned = 0;
    int32_t preloadMode = 0;
    int64_t transportFrames = 777;
    int64_t located = -1;
};

// A mono float stream whose frame i holds (i + 1) * 1e-6.
Orvantide::IPtr<AudioMemoryStream> rampStream(int64_t frames)
{
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(float(kRate), 32, 2, 1));
    EXPECT_TRUE(stream->setFrameCount(frames));
    std::vector<float> data(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i)
        data[size_t(i)] = float(double(i + 1) * 1e-6);
    (void)stream->seek(0);
    EXPECT_EQ(stream->write(int32_t(frames), data.data()), int32_t(frames));
    return stream;
}

Orvantide::FUnknown* asUnknown(AudioStream* stream)
{
    return static_cast<Orvantide::IAudioStream*>(stream);
}

// Plays blocks as the engine would, with the preload topping up between them; answers the samples.
std::vector<float> playBlocks(ZYKPreviewAudioChannel& channel, int32_t blocks, int32_t blockSize)
{
    std::vector<float> out;
    std::vector<float> block(static_cast<size_t>(blockSize));
    float* table[1] = {block.data()};
    for (int32_t b = 0; b < blocks; ++b) {
        channel.topUp();
        (void)channel.render(0, blockSize, 1, table);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

struct Messages {
    FMessenger* messenger = FMessenger::instance();
    Messages() { messenger->dispatchPosted(); }
};

TEST(EnginePreviewer, ComponentsReachTheOneProgramPreviewerAndThePreviewChannel)
{
    ZYKPreviewer::registerHostClasses();
    ZYKPreviewer::setProgramHost(nullptr);
    ASSERT_EQ(createHostClassObject(Orvantide::IOfflineRecorder::iid), nullptr) << "no mixer, no channel";

    FakePreviewHost host;
    ZYKPreviewer::setProgramHost(&host);
    Orvantide::FUnknown* first = createHostClassObject(Orvantide::IAudioPreviewer2::iid);
    ASSERT_NE(first, nullptr);
    ZYKPreviewer* previewer = ZYKPreviewer::getProgramPreviewer();
    ASSERT_NE(previewer, nullptr);
    EXPECT_EQ(first, static_cast<Orvantide::IAudioPreviewer2*>(previewer));
    Orvantide::FUnknown* second = createHostClassObject(Orvantide::IAudioPreviewer2::iid);
    EXPECT_EQ(second, first) << "made once, then handed out again";
    first->release();
    second->release();

    // The previewer works with the program host: opening takes the host's preview channel.
    auto stream = rampStream(1000);
    ASSERT_TRUE(previewer->open(asUnknown(stream.get()), 0, 0, false));
    EXPECT_EQ(host.taken, 1);

    Orvantide::FUnknown* recorder = createHostClassObject(Orvantide::IOfflineRecorder::iid);
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder, static_cast<Orvantide::IOfflineRecorder*>(host.channel.get()));
    recorder->release();

    (void)previewer->close();
    EXPECT_TRUE(ZYKPreviewer::releaseProgramPreviewer());
    EXPECT_EQ(ZYKPreviewer::getProgramPreviewer(), nullptr);
    ZYKPreviewer::setProgramHost(nullptr);
}

TEST(EnginePreviewer, ASegmentPlaylistPlaysThroughThePreviewChannel)
{
    FakePreviewHost host;
    ZYKPreviewer previewer(&host);
    auto playlist = Orvantide::IPtr<PAudioSegmentPlaylist>::adopt(new PAudioSegmentPlaylist(0.5, nullptr));
    ASSERT_TRUE(previewer.open(playlist.get(), 0, 0, false));
    auto* renderer = dynamic_cast<ZYKOutputRenderer*>(previewer.getRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getLength(), int64_t(0.5 * kRate)) << "the playlist's end at the project rate";
    EXPECT_EQ(host.channel->getPlaylist(), playlist.get()) << "the preview channel plays it";
    EXPECT_TRUE(previewer.close());
    EXPECT_EQ(host.channel->getPlaylist(), nullptr);

    auto timeless = Orvantide::IPtr<PAudioSegmentPlaylist>::adopt(new PAudioSegmentPlaylist(0.0, nullptr));
    EXPECT_FALSE(previewer.open(timeless.get(), 0, 0, false)) << "nothing to play";
}

TEST(EnginePreviewer, PlaysAFileToItsEndAndClosesOnStop)
{
    Messages messages;
    FakePreviewHost host;
    auto previewer = Orvantide::IPtr<ZYKPreviewer>::adopt(new ZYKPreviewer(&host));
    const auto stream = rampStream(20000);
    ASSERT_TRUE(previewer->open(asUnknown(stream.get()), 0, 0, false));
    EXPECT_TRUE(host.stoppedTransport);
    EXPECT_EQ(previewer->getState(), 1) << "loaded, not playing";
    EXPECT_EQ(previewer->getLength(), 20000);
    ASSERT_TRUE(previewer->setPlaying(true));
    EXPECT_EQ(previewer->getState(), 4);
    const std::vector<float> played = playBlocks(*host.channel, 50, 512);
    for (int64_t i = 0; i < 20000; i += 311)
        ASSERT_FLOAT_EQ(played[size_t(i)], float(double(i + 1) * 1e-6)) << "frame " << i;
    EXPECT_EQ(played[20000], 0.0f) << "after the end: silence";
    ASSERT_TRUE(messages.messenger->hasPosted(previewer.get())) << "the end posts \"Stop\"";
    messages.messenger->dispatchPosted();
    EXPECT_EQ(previewer->getState(), 0);
    EXPECT_EQ(previewer->getChannel(), nullptr);
    EXPECT_EQ(host.returned, 1);
}

TEST(EnginePreviewer, ALoopingPreviewNeverPostsStop)
{
    Messages messages;
    FakePreviewHost host;
    auto previewer = Orvantide::IPtr<ZYKPreviewer>::adopt(new ZYKPreviewer(&host));
    const auto stream = rampStream(3000);
    previewer->setLoop(true);
    ASSERT_TRUE(previewer->open(asUnknown(stream.get()), 0, 0, false));
    ASSERT_TRUE(previewer->setPlaying(true));
    EXPECT_EQ(previewer->getState(), 4 | 2);
    const std::vector<float> played = playBlocks(*host.channel, 40, 512);
    EXPECT_FALSE(messages.messenger->hasPosted(previewer.get()));
    EXPECT_FLOAT_EQ(played[3000 + 5], float(6e-6)) << "the loop wraps to the start";
    EXPECT_FLOAT_EQ(previewer->getPosition(), float((40 * 512) % 3000));
    ASSERT_TRUE(previewer->setPlaying(false));
    EXPECT_EQ(previewer->getState(), 1 | 2);
    const std::vector<float> paused = playBlocks(*host.channel, 2, 512);
    EXPECT_EQ(paused[100], 0.0f) << "a stopped preview plays silence";
}

TEST(EnginePreviewer, ScrubbingSyncAndRefusals)
{
    Messages messages;
    FakePreviewHost host;
    auto previewer = Orvantide::IPtr<ZYKPreviewer>::adopt(new ZYKPreviewer(&host));
    const auto stream = rampStream(50000);

    // Without the warp streams a synced open plays unsynced and clears the flag.
    EXPECT_TRUE(previewer->setSyncToProject(true));
    ASSERT_TRUE(previewer->open(asUnknown(stream.get()), 0, 0, false));
    EXPECT_EQ(previewer->getFlags() & ZYKPreviewer::kSyncToProject, 0);
    EXPECT_FALSE(host.channel->testPreviewFlag(ZYKPreviewAudioChannel::kSynced));
    // Starting playback while sync to project is on is refused.
    EXPECT_TRUE(previewer->setSyncToProject(true));
    EXPECT_FALSE(previewer->setPlaying(true));
    EXPECT_TRUE(previewer->close());

    // Scrubbing: the length reads -1 and the samples follow the scrub position.
    ASSERT_TRUE(previewer->startScrub(asUnknown(stream.get()), 10000));
    EXPECT_EQ(previewer->getLength(), -1);
    EXPECT_EQ(host.preloadMode, 2);
    EXPECT_TRUE(host.channel->testPreviewFlag(ZYKPreviewAudioChannel::kScrub));
    std::vector<float> block(256);
    float* table[1] = {block.data()};
    EXPECT_TRUE(host.channel->render(0, 256, 1, table));
    EXPECT_FLOAT_EQ(block[0], float(10001e-6));
    EXPECT_EQ(previewer->getPosition(), 10256);
    EXPECT_TRUE(previewer->close());
    EXPECT_EQ(previewer->getLength(), 0);

    // A scrub without an object drives the transport: setPosition only locates it.
    ASSERT_TRUE(previewer->startScrub(nullptr, 0));
    EXPECT_EQ(previewer->getLength(), -1);
    EXPECT_EQ(previewer->getPosition(), 777);
    previewer->setPosition(1234);
    EXPECT_EQ(host.located, 1234);
    EXPECT_TRUE(previewer->close());
    EXPECT_EQ(host.preloadMode, 0) << "the scrub without object gives the preload back";

    // A disabled mixer refuses both; an object without audio opens nothing.
    host.disabled = true;
    EXPECT_FALSE(previewer->open(asUnknown(stream.get()), 0, 0, false));
    EXPECT_FALSE(previewer->startScrub(asUnknown(stream.get()), 0));
    host.disabled = false;
    EXPECT_FALSE(previewer->open(nullptr, 0, 0, false));
    const int32_t userValue = 42;
    previewer->setUserValue(userValue);
    EXPECT_EQ(previewer->getUserValue(), userValue);
    EXPECT_TRUE(previewer->close());
    EXPECT_EQ(previewer->getUserValue(), 0);
}

TEST(EnginePreviewer, TheWarpStreamClampsItsSpeed)
{
    struct Case {
        double asked;
        double kept;
    };
    const Case cases[] = {{1.0, 1.0}, {0.1, 0.2}, {9.0, 5.0}, {48000.0 / 44100.0, 48000.0 / 44100.0}};
    for (const Case& c : cases) {
        AudioWarpStream warp(nullptr, 1740, 3, 0.2, 1);
        warp.setSpeedFactor(c.asked);
        EXPECT_DOUBLE_EQ(warp.getSpeedFactor(), c.kept) << c.asked;
    }
}

// What soxi says of a file: "-c" channels, "-s" frames; -1 without soxi.
int64_t soxInfo(const std::string& path, const char* what)
{
    if (std::system("command -v soxi >/dev/null 2>&1") != 0)
        return -1;
    long long value = -1;
    const std::string cmd = std::string("soxi ") + what + " '" + path + "' 2>/dev/null";
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lld", &value) != 1)
            value = -1;
        ::pclose(p);
    }
    return value;
}

// The float samples of a RIFF WAVE file's "data" chunk (sox would clip the test signal, which lies
// above full scale).
std::vector<float> waveDataFloats(const std::string& path)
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

TEST(EnginePreviewer, TheOfflineRecorderWritesAWaveFileSoxReads)
{
    using namespace enginetest;
    constexpr int32_t block = 512;
    constexpr double rate = 48000.0;
    // An input recorder fed by a signal source on an offline root; the preview channel listens to it.
    ZykProcessRoot root;
    ZykOpRecorder recorder{"recorder bus", ZykOpBus::kRecorder};
    ASSERT_TRUE(recorder.configureArrangements(stereo(), stereo()));
    Feeder feeder{"input", stereo(), 0.001f, &recorder};
    ZykProcessUnit unit{"recorder unit"};
    unit.addChild(&recorder);
    startEngine(root, {&feeder.unit, &unit}, block);
    root.setOffline(true);
    auto channel = Orvantide::IPtr<ZYKPreviewAudioChannel>::adopt(new ZYKPreviewAudioChannel);
    channel->setEngineRate(rate);
    channel->setInputSource(&recorder);
    const std::string folder = std::filesystem::temp_directory_path().string() + "/offlinerec-" +
                               std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/take.wav";
    auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(target.c_str(), FPath::kFile));
    auto runBlocks = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(root.processOneBlock());
    };
    runBlocks(20);

    Orvantide::IOfflineRecorder* face = channel.get();
    EXPECT_EQ(face->recordTo(static_cast<CmObject*>(channel.get()), 32), nullptr) << "not a path";
    auto stream = Orvantide::IPtr<Orvantide::FUnknown>::adopt(face->recordTo(static_cast<CmObject*>(path.get()), 32));
    ASSERT_TRUE(stream);
    EXPECT_EQ(face->recordTo(static_cast<CmObject*>(path.get()), 32), nullptr) << "recording already";
    for (int32_t round = 0; round < 5; ++round) {
        runBlocks(10);
        EXPECT_TRUE(channel->writeRecordedAudio());
    }
    face->stopRecording();
    runBlocks(4);
    for (int32_t i = 0; i < 10 && channel->writeRecordedAudio(); ++i)
        runBlocks(1);
    EXPECT_FALSE(channel->testChannelFlag(ZYKAudioChannel::kRecording));
    const int64_t frames = channel->getRecordedFrames();
    EXPECT_GE(frames, 50 * block);
    EXPECT_LE(frames, 52 * block);
    const int64_t soxFrames = soxInfo(target, "-s");
    if (soxFrames >= 0) {
        EXPECT_EQ(soxFrames, frames) << "soxi reads the frames written";
        EXPECT_EQ(soxInfo(target, "-c"), 2);
    }
    // The input arrives whole: the source counts up by one per frame, modulo 997; channel 1 is 1000
    // above.
    const auto samples = waveDataFloats(target);
    ASSERT_EQ(int64_t(samples.size()), frames * 2);
    for (int64_t i = 1; i < frames; ++i) {
        const float step = samples[size_t(i * 2)] - samples[size_t(i * 2 - 2)];
        ASSERT_TRUE(std::fabs(step - 1.0f) < 0.01f || std::fabs(step + 996.0f) < 0.01f) << "frame " << i;
        ASSERT_NEAR(samples[size_t(i * 2 + 1)] - samples[size_t(i * 2)], 1000.0f, 0.01f) << "frame " << i;
    }
    stream = nullptr;
    root.setProcessing(false);
    root.suspendEngine();
    root.setUnitList({});
    std::filesystem::remove_all(folder);
}

} // namespace engine_previewer_test
