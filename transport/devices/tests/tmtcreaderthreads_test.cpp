#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "transport/devices/tmtcreader.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedomain.h"

namespace tmtcreaderthreads_test {

namespace {

// Quarter frames from an input thread while the engine's own timer thread runs the drop-out watch:
// the reader locks, keeps its lock while the code flows, and the watch drops it once the code stops.
TEST(MtcReaderThreads, InputTrafficMeetsTheDropOutWatch)
{
    TempFolder folder;
    platform::Settings settings(folder.file("settings.conf"));
    ASSERT_TRUE(settings.setNumber(TransportDevice::settingsSection(), "LockFrames", 8));
    auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    engine->setFrameRateFormat(TTimeDomain::kFrames25);
    engine->startClock(true);
    auto* device = new TransportDevice(engine.get(), &settings);
    auto* reader = new TMtcReader(engine.get(), device);
    reader->setSettings(&settings);
    ASSERT_TRUE(reader->activate());
    FMessage on("SyncActivate");
    reader->notify(on);

    std::atomic<bool> sawLock{false};
    std::thread input([&] {
        PMidiInput* port = reader->getInput();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        for (int64_t frames = 1000; std::chrono::steady_clock::now() < until; frames += 2) {
            const int32_t f = static_cast<int32_t>(frames % 25), s = static_cast<int32_t>(frames / 25 % 60);
            const int32_t m = static_cast<int32_t>(frames / 1500 % 60);
            const int32_t nibbles[8] = {f & 15, f >> 4, s & 15, s >> 4, m & 15, m >> 4, 0, 2};
            for (int32_t piece = 0; piece < 8; ++piece) {
                PMidiEvent event(PMidiEvent::kTimecodeQuarterFrame, (piece << 4) | nibbles[piece], 0);
                event.setTime(engine->getClockTime());
                port->sendDirect(&event);
            }
            if (reader->getLockState() == TMtcReader::LockState::kLocked)
                sawLock.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    input.join();
    EXPECT_TRUE(sawLock.load());
    bool dropped = false;
    for (int32_t i = 0; i < 500 && !dropped; ++i) {
        dropped = reader->getLockState() == TMtcReader::LockState::kIdle;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(dropped);
    EXPECT_STREQ(reader->statusText(), "Idle");

    reader->deactivate();
    reader->release();
    engine->stopClock();
    device->release();
    engine = {};
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
}

} // namespace

} // namespace tmtcreaderthreads_test
