#include <gtest/gtest.h>

#include <vector>

#include "foundation/message/fmessenger.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "transport/devices/tests/midicapture.h"
#include "transport/devices/tmtcgenerator.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

namespace mtcoffset_test {

namespace {

using Bytes = std::vector<uint8_t>;
template <class T>
using Ref = Orvantide::IPtr<T>;

int64_t s_offsetNowMs = 0;
int64_t offsetTicks()
{
    return s_offsetNowMs;
}

} // namespace

// The generator reads the device's offset from its timer thread: it must see every offset the UI
// sets, whatever time domain the offset was given in.
TEST(MtcOutputOffset, FullFramesCarryTheDevicesOffsetInAnyDomain)
{
    TempFolder folder;
    platform::Settings settings{folder.file("settings.conf")};
    platform::ManualClock clock{1'000'000'000'000};
    auto engine = Ref<TGTransport>::adopt(new TGTransport);
    engine->setTimeSource(&clock);
    engine->setFrameRateFormat(TTimeDomain::kFrames25);
    auto* device = new TransportDevice(engine.get(), &settings);
    ASSERT_EQ(TransportDevice::instance(), device);
    {
        auto generator = Ref<TMTCGenerator>::adopt(new TMTCGenerator(engine.get()));
        generator->setTickSource(&offsetTicks);
        auto capture = Ref<midicapture::MidiCapturePort>::adopt(new midicapture::MidiCapturePort);
        ASSERT_TRUE(generator->getOutput()->connect(capture.get()));
        struct Case {
            TTime offset;
            Bytes hmsf; // hours (with the 25 fps bits), minutes, seconds, frames
        };
        const Case cases[] = {
            {TTime(gSecondsDomain, 3600.0), {0x21, 0x00, 0x0A, 0x00}},
            // 25 frames at 25 fps: one second more than the position.
            {TTime(TTimeDomain(TTimeDomain::kFrames25, 44100.0), 25.0), {0x20, 0x00, 0x0B, 0x00}},
            {TTime(gSecondsDomain, 0.0), {0x20, 0x00, 0x0A, 0x00}},
        };
        for (const Case& c : cases) {
            ASSERT_TRUE(device->setTimecodeOffset(c.offset));
            EXPECT_DOUBLE_EQ(device->getTimecodeOffsetSeconds(), c.offset.getSeconds());
            s_offsetNowMs += 5000; // past the repeat guard
            (void)capture->take();
            ASSERT_TRUE(generator->positionSet(TTime(gSecondsDomain, 10.0)));
            const auto events = capture->events();
            ASSERT_EQ(events.size(), 1u);
            ASSERT_EQ(events[0].bytes.size(), 10u);
            EXPECT_EQ(Bytes(events[0].bytes.begin() + 5, events[0].bytes.begin() + 9), c.hmsf)
                << c.offset.getSeconds();
        }
        (void)capture->disconnectAll();
    }
    device->release();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
}

} // namespace mtcoffset_test
