#include <gtest/gtest.h>

#include "foundation/message/fmessenger.h"
#include "studio/devices/pevent.h"
#include "transport/time/itransport.h"
#include "transport/time/tgtransport.h"
#include "transport/time/tsingletempotrack.h"

namespace eventtime_test {

// Engine events below the transport convert musical times through the converter the transport
// installs at start-up.
TEST(EventMusicalTime, ConvertsThroughTheGlobalTransport)
{
    ASSERT_NE(PEvent::getMusicalTimeConverter(), nullptr);
    const auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
    const auto tempo = Orvantide::IPtr<TSingleTempoTrack>::adopt(new TSingleTempoTrack(120.0f));
    engine->setTempoTrack(tempo.get());

    struct Case {
        ITransport::Mode mode;
        double ticks, expected;
    };
    // 480 ticks per quarter note at 120 quarter notes a minute: 960 ticks a second.
    const Case cases[] = {
        {ITransport::Mode::kNormal, 960.0, 1.0},
        {ITransport::Mode::kNormal, 2400.0, 2.5},
        {ITransport::Mode::kPreview, 480.0, 0.5},
        {ITransport::Mode::kOffline, 960.0, 960.0}, // driven from outside: unchanged
    };
    for (const Case& c : cases) {
        engine->setTransportMode(c.mode);
        PEvent event;
        event.setFlags(PEvent::kMusicalTime);
        event.setTime(c.ticks);
        EXPECT_TRUE(event.resolveTime());
        EXPECT_DOUBLE_EQ(event.getTime(), c.expected) << "mode " << static_cast<int32_t>(c.mode) << ", " << c.ticks << " ticks";
        EXPECT_EQ(event.getFlags(), 0);
    }
    engine->setTempoTrack(nullptr);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
}

}  // namespace eventtime_test
