// The tempo track tells converting threads when its map changed, so that what they keep from it
// (the track loop's fixed positions) is made again after an edit.

#include <gtest/gtest.h>

#include <cmath>

#include "project/mtempotrackevent.h"
#include "project/mtrackevent.h"
#include "transport/time/itempomapserial.h"
#include "transport/time/tgtransport.h"
#include "transport/time/trackloophandler.h"
#include "transport/time/ttime.h"

namespace tempomapserial_test {

using Orvantide::IPtr;

TEST(TempoMapSerial, EveryPublishedMapHasANewSerial)
{
    auto track = IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent(120.0f));
    const uint64_t first = Orvantide::tempoMapSerial(track.get());
    EXPECT_NE(first, 0u);
    EXPECT_EQ(Orvantide::tempoMapSerial(track.get()), first) << "unchanged while nothing changes";

    ASSERT_TRUE(track->setTempoAt(1920.0, 90.0f, 0));
    const uint64_t edited = Orvantide::tempoMapSerial(track.get());
    EXPECT_NE(edited, first);
    ASSERT_TRUE(track->setRehearsalTempo(100.0f));
    EXPECT_NE(Orvantide::tempoMapSerial(track.get()), edited) << "the rehearsal tempo converts too";

    auto copy = IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent(*track));
    EXPECT_NE(Orvantide::tempoMapSerial(copy.get()), Orvantide::tempoMapSerial(track.get()))
        << "a serial tells one track from another";
    EXPECT_EQ(Orvantide::tempoMapSerial(nullptr), 0u);
}

TEST(TempoMapSerial, ALoopPlayingOverAnEditedMapFollowsTheEdit)
{
    auto transport = IPtr<TGTransport>::adopt(new TGTransport);
    auto tempo = IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent(120.0f));
    transport->setTempoTrack(tempo.get());
    auto track = IPtr<MTrackEvent>::adopt(new MTrackEvent);
    track->setTrackFlags(MTrackEvent::kLoopOn);
    TrackLoopHandler& loop = *track->getLoopHandler();
    loop.setLoop(true, 2.0, 6.0);
    loop.prepare(2.0);
    const TTime time(gSecondsDomain, 13.0);
    // At 120 BPM throughout: 13 s relative to the prepared 2 s (wrapped to 4 s) is 15 s, folded to 3 s.
    EXPECT_NEAR(loop.mapTime(time), 3.0, 1e-9);

    // Twice as fast from 3 s on, edited while the loop plays: no new prepare.
    ASSERT_TRUE(tempo->setTempoAt(2880.0, 240.0f, 0));
    const double start = transport->secondsToTicks(2.0);
    const double end = transport->secondsToTicks(6.0);
    const double wrapped = transport->secondsToTicks(loop.wrap(2.0));
    double folded = transport->secondsToTicks(13.0) - transport->secondsToTicks(2.0) + wrapped;
    while (folded > end)
        folded -= end - start;
    EXPECT_NEAR(loop.mapTime(time), transport->ticksToSeconds(folded), 1e-9);
    EXPECT_GT(std::abs(loop.mapTime(time) - 3.0), 1e-3) << "the edit changed the answer";
    transport->setTempoTrack(nullptr);
}

} // namespace tempomapserial_test
