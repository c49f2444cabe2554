// The MIDI player renders on its own thread while the user-interface thread edits the parts it reads.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/message/fmessenger.h"
#include "midi/events/mmidinote.h"
#include "midi/files/mmiditrack.h"
#include "midi/parts/mmidipart.h"
#include "midi/parts/mmiditrackevent.h"
#include "midi/player/mmidiplayer.h"
#include "platform/clock.h"
#include "project/mdatanode.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"
#include "transport/devices/tests/midicapture.h"
#include "transport/time/tgtransport.h"

namespace midiplayerthreads_test {

using Orvantide::IPtr;

TEST(MidiPlayerThreads, RendersWhileThePartsAreEdited)
{
    platform::ManualClock clock{1'000'000'000'000};
    auto engine = IPtr<TGTransport>::adopt(new TGTransport);
    engine->setTimeSource(&clock);
    engine->startClock(false);
    MProject list;
    MProject::setInstance(&list);
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    auto player = std::make_unique<MMidiPlayer>(engine.get());
    MMidiPlayer::setInstance(player.get());
    auto track = IPtr<MMidiTrack>::adopt(new MMidiTrack);
    auto* trackEvent = new MMidiTrackEvent(track.get(), "Keys");
    ASSERT_TRUE(root->getNode()->insert(trackEvent));
    auto capture = IPtr<midicapture::MidiCapturePort>::adopt(new midicapture::MidiCapturePort);
    ASSERT_TRUE(track->getOutputPort()->connect(capture.get()));
    ASSERT_TRUE(list.addProject(root.get()));
    ASSERT_TRUE(list.setActiveProject(root.get()));
    (void)track->connect();
    auto* part = new MMidiPartEvent("Part", TTimeDomain());
    part->setLength(100.0);
    ASSERT_TRUE(trackEvent->getNode()->insert(part));

    std::atomic<bool> done{false};
    std::atomic<int32_t> renders{0};
    std::thread clockThread([&] {
        double at = 0.0;
        while (!done.load()) {
            MPlayPosition position;
            player->render(at, at + 0.3, position, 0);
            (void)track->getOutputPort()->dispatchDue(1e9);
            at = at >= 30.0 ? 0.0 : at + 0.3;
            renders.fetch_add(1);
        }
    });
    std::vector<MEvent*> notes;
    for (int32_t round = 0; round < 400 || renders.load() < 50; ++round) {
        auto* note = new MMidiNote(60 + round % 12, 100);
        note->setStart((round % 300) * 0.1);
        note->setLength(0.05);
        ASSERT_TRUE(part->getNode()->insert(note));
        notes.push_back(note);
        if (notes.size() > 20) {
            ASSERT_TRUE(part->getNode()->remove(notes.front()));
            notes.front()->releaseReference(); // the list hands its reference back
            notes.erase(notes.begin());
        }
    }
    // Let the renderer pass over the notes that stay at least once more.
    const int32_t edited = renders.load();
    while (renders.load() < edited + 120)
        std::this_thread::yield();
    done.store(true);
    clockThread.join();
    EXPECT_GE(renders.load(), 50);
    EXPECT_FALSE(capture->events().empty());

    (void)track->disconnect();
    (void)track->getOutputPort()->disconnectAll();
    MMidiPlayer::setInstance(nullptr);
    player.reset();
    list.removeProject(root.get());
    MProject::setInstance(nullptr);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
}

} // namespace midiplayerthreads_test
