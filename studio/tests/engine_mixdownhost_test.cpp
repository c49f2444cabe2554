#include "studio/engine/export/paudiomixdownhost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/fhostclasses.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiomemorystream.h"
#include "project/mtrackevent.h"
#include "studio/engine/export/zykexporter.h"
#include "studio/engine/zykoptrack.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/mixer/iaudiotracksource.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/tests/engine_fixtures.h"
#include "transport/time/tgtransport.h"

namespace engine_mixdownhost_test {

using namespace enginetest;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

float toneSample(int32_t channel, int64_t position)
{
    return float(0.3 * std::sin(0.002 * double(position) + 1.3 * channel));
}

class ToneTrack : public IAudioTrackSource {
public:
    int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) override
    {
        for (int32_t c = 0; c < channels; ++c)
            for (int64_t i = 0; i < to - from; ++i)
                buffers[c][i] = toneSample(c, from + i);
        return int32_t(to - from);
    }
};

class QuietAlerts : public IAlertHandler {
public:
    QuietAlerts() { setAlertHandler(this); }
    ~QuietAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { shown.push_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { shown.push_back(message); }
    int32_t runQuestionAlert(const char* message, const char* const*, int32_t) override
    {
        shown.push_back(message);
        return 0;
    }
    std::vector<std::string> shown;
};

// One audio track at unity into an output channel of the given speakers, whose output bus is a
// driver bus; the mixer's "Export" channel; a transport and an offline-capable root.
struct MixdownRig {
    ZykProcessRoot root;
    ToneTrack source;
    ZykOpBus group{"In", ZykOpBus::kGroup};
    ZykOpBus driver{"Out", ZykOpBus::kDriverOutput};
    ZykProcessUnit driverUnit{"driver"};
    Orvantide::IPtr<TGTransport> transport = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    Orvantide::IPtr<ZYKMixerDevice> mixer = Orvantide::IPtr<ZYKMixerDevice>::adopt(new ZYKMixerDevice("Mixer"));
    ZYKAudioChannel* track = nullptr;
    ZYKChannel* output = nullptr;

    explicit MixdownRig(const ASpeakerArrangement& speakers)
    {
        ZykProcessTimer::getInstance().reset();
        transport->startClock();
        mixer->setProcessRoot(&root);
        group.configureArrangements(speakers, speakers);
        driver.configureArrangements(speakers, speakers);
        driverUnit.addChild(&driver);
        track = new ZYKAudioChannel("Audio 01", "Audio 01");
        EXPECT_TRUE(mixer->addChannel(track));
        track->setTrackSource(&source);
        ZykProcessChannel* unit = track->createProcessUnit(0);
        unit->configureArrangement(speakers);
        track->createMainOperator(speakers);
        track->setOutputBus(&group);
        track->setBufferSeconds(2.0, kRate);
        EXPECT_TRUE(track->getTimeBuffer().fill(0, int64_t(2.0 * kRate)));
        output = new ZYKChannel("Out", "Out", 8);
        EXPECT_TRUE(mixer->addChannel(output));
        output->createProcessUnit(0)->configureArrangement(speakers);
        output->setInputBus(&group);
        output->setOutputBus(&driver);
        auto* exportChannel = new ZYKChannel("Export", "Export", 8);
        EXPECT_TRUE(mixer->addChannel(exportChannel));
        exportChannel->createProcessUnit(0)->configureArrangement(speakers);
        root.setDriverFormat(kRate, kBlock);
        root.suspendEngine();
        root.setUnitList({unit, output->getProcessUnit(), exportChannel->getProcessUnit(), &driverUnit});
        (void)root.requestResume();
        root.setProcessing(true);
    }
    ~MixdownRig()
    {
        root.setProcessing(false);
        root.suspendEngine();
        root.setUnitList({});
        transport->stopClock();
        ZykProcessTimer::getInstance().reset();
    }
    void useFor(PAudioMixdownHost& host)
    {
        host.setMixer(mixer.get());
        host.setTransport(transport.get());
    }
};

// A stream that refuses every write.
class ReadOnlyMemoryStream : public AudioMemoryStream {
public:
    ReadOnlyMemoryStream() : AudioMemoryStream(float(kRate), 32, 2, 2) {}
    bool isReadOnly() override { return true; }
};

TEST(EngineMixdownHost, RefusesMissingArguments)
{
    auto host = Orvantide::IPtr<PAudioMixdownHost>::adopt(new PAudioMixdownHost);
    auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(float(kRate), 32, 2, 2));
    auto accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(stream.get(), AudioStream::kWrite, false));
    auto event = Orvantide::IPtr<MTrackEvent>::adopt(new MTrackEvent);
    EXPECT_EQ(host->setChannel(nullptr), 1);
    EXPECT_EQ(host->setEvent(nullptr, 1), 1);
    EXPECT_EQ(host->setEvent(static_cast<CmObject*>(event.get()), 0), 1);
    EXPECT_EQ(host->setAccessor(nullptr), 1);
    EXPECT_EQ(host->mixdown(false, false), 1) << "no channel, no accessor";
    EXPECT_EQ(host->setAccessor(static_cast<Orvantide::IAudioStreamAccessor*>(accessor.get())), 0);
    EXPECT_EQ(host->setRange(0.1, 0.2), 0);
    // An event on a track without a mixer channel gives nothing to mix.
    EXPECT_EQ(host->setEvent(static_cast<CmObject*>(event.get()), 1), 0);
    EXPECT_EQ(host->mixdown(false, false), 1);
    // A channel without an output bus.
    MixdownRig rig(stereo());
    rig.useFor(*host);
    rig.output->setOutputBus(nullptr);
    EXPECT_EQ(host->setChannel(static_cast<CmObject*>(rig.output)), 0);
    EXPECT_EQ(host->mixdown(false, false), 1);
    rig.output->setOutputBus(&rig.driver);

    // Components reach the host through the host-class registry, filled at start-up.
    runStartupFunctions();
    Orvantide::FUnknown* made = createHostClassObject(Orvantide::IMixdown::iid);
    ASSERT_NE(made, nullptr);
    void* face = nullptr;
    EXPECT_EQ(made->queryInterface(Orvantide::IMixdown::iid, &face), Orvantide::kResultOk);
    ASSERT_NE(face, nullptr);
    static_cast<Orvantide::IMixdown*>(face)->release();
    made->release();
}

TEST(EngineMixdownHost, WritesMonoStraightAndStereoInterleaved)
{
    QuietAlerts alerts;
    for (const ASpeakerArrangement& speakers : {mono(), stereo()}) {
        const int32_t n = speakers.getSpeakerCount();
        MixdownRig rig(speakers);
        auto host = Orvantide::IPtr<PAudioMixdownHost>::adopt(new PAudioMixdownHost);
        rig.useFor(*host);
        auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(
            new AudioMemoryStream(float(kRate), 32, 2, static_cast<int16_t>(n)));
        auto accessor =
            Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(stream.get(), AudioStream::kWrite, false));
        ASSERT_EQ(host->setChannel(static_cast<CmObject*>(rig.output)), 0);
        ASSERT_EQ(host->setAccessor(static_cast<Orvantide::IAudioStreamAccessor*>(accessor.get())), 0);
        ASSERT_EQ(host->setRange(0.3, 0.2), 0);
        ASSERT_EQ(host->mixdown(false, false), 0) << n << " channels";
        std::string title, info;
        host->getProgressTexts(title, info);
        EXPECT_EQ(title, "QOZ Mixdown");

        const int64_t first = int64_t(0.3 * kRate + 0.5);
        const int64_t frames = int64_t(std::ceil(0.5 * kRate)) - first;
        ASSERT_EQ(stream->getFrameCount(), frames) << n << " channels";
        const auto* samples = reinterpret_cast<const float*>(stream->frames());
        ASSERT_NE(samples, nullptr);
        for (int64_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < n; ++c)
                ASSERT_NEAR(samples[i * n + c], toneSample(c, first + i), 1e-6)
                    << n << " channels, frame " << i << " channel " << c;
    }
}

TEST(EngineMixdownHost, AFailedRenderAnswersOne)
{
    QuietAlerts alerts;
    MixdownRig rig(stereo());
    auto host = Orvantide::IPtr<PAudioMixdownHost>::adopt(new PAudioMixdownHost);
    rig.useFor(*host);
    auto stream = Orvantide::IPtr<ReadOnlyMemoryStream>::adopt(new ReadOnlyMemoryStream);
    auto accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(stream.get(), AudioStream::kRead, false));
    ASSERT_EQ(host->setChannel(static_cast<CmObject*>(rig.output)), 0);
    ASSERT_EQ(host->setAccessor(static_cast<Orvantide::IAudioStreamAccessor*>(accessor.get())), 0);
    ASSERT_EQ(host->setRange(0.3, 0.2), 0);
    EXPECT_EQ(host->mixdown(false, false), 1) << "every write refused: no complete mix";
    EXPECT_EQ(rig.output->getOutputBus(), &rig.driver);
}

} // namespace engine_mixdownhost_test
