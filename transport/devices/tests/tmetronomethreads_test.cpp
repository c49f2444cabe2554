#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "studio/engine/zykaudioclick.h"
#include "transport/devices/tmetronome.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

namespace tmetronomethreads_test {

namespace {

// Enabling and disabling on this thread while the engine's timer thread wakes the metronome every
// 10 ms and the transport plays: no wake-up runs into half-set state, and the last disable leaves
// no task of the metronome behind.
TEST(MetronomeThreads, EnablingWhileTheTimerClicksNeverOverlapsAWakeup)
{
    TempFolder folder;
    platform::Settings settings(folder.file("settings.conf"));
    ZykAudioClick click;
    auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    engine->setSampleRate(48000.0);
    engine->startClock(true);
    auto metronome = Orvantide::IPtr<TMetronome>::adopt(new TMetronome(engine.get(), &click));
    metronome->setSettings(&settings);
    ASSERT_TRUE(metronome->activate());
    const int32_t tasksBefore = engine->countTasks();

    ASSERT_TRUE(engine->transportStarted());
    for (int32_t i = 0; i < 200 && engine->getEngineState() != TGTransport::EngineState::kRunning; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(engine->getEngineState(), TGTransport::EngineState::kRunning);

    for (int32_t round = 0; round < 40; ++round) {
        FMessage on("Activate");
        EXPECT_EQ(metronome->notify(on), 1);
        metronome->getLevel().setValueAndSend(round % 2 ? 127 : 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        FMessage off("Deactivate");
        EXPECT_EQ(metronome->notify(off), 1);
        // Clicks the generator queued are taken back as a stop would, keeping the ring below 64.
        click.transportStopped();
    }
    EXPECT_FALSE(metronome->isEnabled());
    EXPECT_EQ(engine->countTasks(), tasksBefore);
    EXPECT_EQ(metronome->getState(), TMetronome::kIdle);

    ASSERT_TRUE(engine->transportStopped());
    ASSERT_TRUE(metronome->deactivate());
    engine->stopClock();
    metronome = {};
    engine = {};
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
}

} // namespace

} // namespace tmetronomethreads_test
