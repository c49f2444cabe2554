// The base of the project players: the walk over tracks, parts and events within a window, chase
// passes on locates, edit solo, cut heads, the wake-ups on the transport's thread and registration.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "coretestkit.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "platform/clock.h"
#include "project/meditcontext.h"
#include "project/mlistnode.h"
#include "project/mprojectlist.h"
#include "project/mprojectplayer.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "transport/time/tgtransport.h"

namespace projectplayer_test {

namespace {

using Orvantide::IPtr;

constexpr int64_t kTickNs = 10'000'000;

struct Delivery {
    const MEvent* event;
    double start;
    double length;
    int32_t mode;
};

// Plays every track and copies each event as it stands, noting what it is handed.
class RecordingPlayer : public MPlayer {
public:
    explicit RecordingPlayer(TGTransport* transport) : MPlayer(transport) {}
    bool canPlayTrack(MEvent* track) const override { return track->isTrack(); }
    bool acceptsTrack(MEvent* track) const override { return track->isTrack(); }
    IPtr<MPlayable> makePlayable(MPlayContext& context, MEvent* event) override
    {
        auto copy = IPtr<MPlayable>::adopt(new MPlayable(context.getEventStartSeconds(event),
                                                         context.getEventLengthSeconds(event), 0.0));
        m_made[copy.get()] = event;
        return copy;
    }
    void deliver(PlayWindow& window, MPlayContext& context, MPlayable& copy) override
    {
        (void)window;
        (void)context;
        deliveries.push_back({m_made[&copy], copy.getStart(), copy.getLength(), copy.getMode()});
        m_made.erase(&copy);
    }
    void trackEntered(MEvent* track, MPlayContext& context, PlayWindow& window) override
    {
        (void)context;
        (void)window;
        entered.push_back(track);
    }
    std::vector<Delivery> take()
    {
        std::vector<Delivery> answer;
        answer.swap(deliveries);
        return answer;
    }

    std::vector<Delivery> deliveries;
    std::vector<MEvent*> entered;

private:
    std::map<const MPlayable*, MEvent*> m_made;
};

class RecordingClient : public IPlayerClient {
public:
    void stopPlayback() override { notes.push_back("stop"); }
    void locateBegins() override { notes.push_back("locate"); }
    void positionAt(double seconds) override { notes.push_back("at " + std::to_string(seconds)); }
    void flush() override { notes.push_back("flush"); }
    std::vector<std::string> notes;
};

std::vector<double> startsOf(const std::vector<Delivery>& deliveries, int32_t mode)
{
    std::vector<double> starts;
    for (const Delivery& delivery : deliveries)
        if (delivery.mode == mode)
            starts.push_back(delivery.start);
    return starts;
}

// A project of one track holding one part at 1 s, 40 s long, with notes of 0.05 s every 0.1 s from
// the part's start; the engine on a manual clock; the project active in a list of the test's own.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_engine->startClock(false);
        MProject::setInstance(&m_list);
        m_root = MRoot::createForProject(nullptr);
        auto content = IPtr<MListNode>::adopt(new MPartNode("Lead"));
        auto link = IPtr<MTrack>::adopt(new MTrack);
        m_track = new MTrackEvent(content.get(), link.get());
        ASSERT_TRUE(m_root->getNode()->insert(m_track));
        m_part = addCorePart(*content, 1.0, 40.0);
        for (int32_t i = 0; i < 400; ++i)
            m_notes.push_back(addCoreEvent(*m_part->getNode(), 0.1 * i, 0.05));
        m_player = std::make_unique<RecordingPlayer>(m_engine.get());
    }
    void TearDown() override
    {
        m_player.reset();
        if (m_list.isOpen(m_root.get()))
            m_list.removeProject(m_root.get());
        MProject::setInstance(nullptr);
        MPlayer::setEditSolo(false);
        m_root = {};
        m_engine = {};
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    void activate()
    {
        ASSERT_TRUE(m_list.addProject(m_root.get()));
        ASSERT_TRUE(m_list.setActiveProject(m_root.get()));
    }
    void step(int32_t ticks = 1)
    {
        for (int32_t i = 0; i < ticks; ++i) {
            m_clock.advance(kTickNs);
            m_engine->stepClock();
        }
    }
    std::vector<Delivery> render(double from, double to)
    {
        MPlayPosition position;
        m_player->render(from, to, position, 0);
        return m_player->take();
    }

    platform::ManualClock m_clock{1'000'000'000'000};
    IPtr<TGTransport> m_engine;
    MProject m_list;
    IPtr<MRoot> m_root;
    MTrackEvent* m_track = nullptr;
    MPartEvent* m_part = nullptr;
    std::vector<MEvent*> m_notes;
    std::unique_ptr<RecordingPlayer> m_player;
};

TEST_F(PlayerTest, NothingIsRenderedWithoutAnActiveProject)
{
    RecordingClient client;
    m_player->addClient(&client);
    EXPECT_TRUE(render(0.0, 5.0).empty());
    EXPECT_TRUE(m_player->locatePrepare(TTime(gSecondsDomain, 2.0)));
    EXPECT_TRUE(m_player->take().empty());
    EXPECT_TRUE(client.notes.empty());
    m_player->removeClient(&client);
}

TEST_F(PlayerTest, ALocateChasesFromZeroThenFillsTheLookAhead)
{
    activate();
    RecordingClient client;
    m_player->addClient(&client);
    ASSERT_TRUE(m_player->locatePrepare(TTime(gSecondsDomain, 2.0)));
    const std::vector<Delivery> got = m_player->take();
    // The chase covers [0, 2): the notes from 1.0 to 1.9; then [2, 2.5) in play mode.
    const std::vector<double> chased = startsOf(got, 1);
    ASSERT_EQ(chased.size(), 10u);
    EXPECT_NEAR(chased.front(), 1.0, 1e-9);
    EXPECT_NEAR(chased.back(), 1.9, 1e-9);
    const std::vector<double> played = startsOf(got, 0);
    ASSERT_EQ(played.size(), 5u);
    EXPECT_NEAR(played.front(), 2.0, 1e-9);
    EXPECT_NEAR(played.back(), 2.4, 1e-9);
    // Every chase delivery comes before the first play delivery.
    EXPECT_EQ(got[chased.size()].mode, 0);
    EXPECT_EQ(client.notes, (std::vector<std::string>{"locate", "at " + std::to_string(2.0)}));
    EXPECT_DOUBLE_EQ(m_player->getPosition().time, 2.5);
    m_player->removeClient(&client);
}

TEST_F(PlayerTest, WindowEdgesHaveATolerance)
{
    activate();
    struct Case {
        double from;
        double to;
        size_t count;
        double first;
    };
    // A note at 2.0 runs to 2.05: a window from 2.05 (or 2.05 minus a little) does not take it; one
    // ending at 2.0 (or 2.0 plus a little) does not take the note starting there.
    for (const Case& row : {Case{2.05, 2.3, 2, 2.1}, Case{2.05 - 5e-5, 2.3, 2, 2.1}, Case{1.55, 2.0, 4, 1.6},
                            Case{1.55, 2.0 + 5e-5, 4, 1.6}, Case{1.55, 2.0 + 2e-4, 5, 1.6},
                            Case{2.0 - 2e-4, 2.3, 3, 2.0}}) {
        const std::vector<double> starts = startsOf(render(row.from, row.to), 0);
        ASSERT_EQ(starts.size(), row.count) << row.from << " " << row.to;
        EXPECT_NEAR(starts.front(), row.first, 1e-9) << row.from;
    }
}

TEST_F(PlayerTest, EditSoloSkipsPartsThatAreNotSoloed)
{
    activate();
    MPlayer::setEditSolo(true);
    EXPECT_TRUE(render(2.0, 2.5).empty());
    m_part->getNode()->setStateBits(MPlayer::kNodeEditSoloed);
    EXPECT_EQ(render(2.0, 2.5).size(), 5u);
    m_part->getNode()->clearStateBits(MPlayer::kNodeEditSoloed);
    m_player->setPlayerFlags(MPlayer::kIgnoreEditSolo);
    EXPECT_EQ(render(2.0, 2.5).size(), 5u);
    MPlayer::setEditSolo(false);
    m_player->setPlayerFlags(0);
    EXPECT_EQ(render(2.0, 2.5).size(), 5u);
}

TEST_F(PlayerTest, MutedAndRecordingEventsFollowTheFilter)
{
    activate();
    m_notes[11]->setFlags(static_cast<uint16_t>(m_notes[11]->getFlags() | MEvent::kMuted));
    m_notes[12]->setFlags(static_cast<uint16_t>(m_notes[12]->getFlags() | MEvent::kRecord));
    EXPECT_EQ(startsOf(render(2.0, 2.5), 0).size(), 4u);
    m_player->setPlayerFlags(MPlayer::kNotRecordingFilter);
    const std::vector<Delivery> got = render(2.0, 2.5);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].event, m_notes[11]);
}

TEST_F(PlayerTest, OverlappingEventsStartAtTheWindowWithTheirHeadCut)
{
    activate();
    m_notes.push_back(addCoreEvent(*m_part->getNode(), 0.92, 0.5)); // 1.92 .. 2.42
    auto rootContext = MPlayContext::copyOf(*m_list.getRootContext());
    MPlayContext trackContext(*rootContext, m_track);
    for (uint8_t overlapping : {uint8_t{0}, uint8_t{1}}) {
        PlayWindow window;
        window.from = 2.0;
        window.to = 2.2;
        window.includeOverlapping = overlapping;
        m_player->renderPart(m_part, trackContext, window);
        const std::vector<Delivery> got = m_player->take();
        ASSERT_EQ(got.size(), overlapping ? 3u : 2u);
        if (overlapping) {
            EXPECT_EQ(got[0].event, m_notes.back());
            EXPECT_NEAR(got[0].start, 2.0, 1e-9);
            EXPECT_NEAR(got[0].length, 0.42, 1e-9);
        }
    }
}

TEST_F(PlayerTest, TracksAreEnteredWhenTheyStartInTheWindow)
{
    activate();
    render(0.0, 1.0);
    EXPECT_EQ(m_player->entered, (std::vector<MEvent*>{m_track}));
    render(1.0, 2.0);
    EXPECT_EQ(m_player->entered.size(), 1u);
    auto context = m_player->findTrackContext(m_track->getChannelLink());
    ASSERT_TRUE(context);
    EXPECT_EQ(context->getEvent(), m_track);
}

TEST_F(PlayerTest, RegistersWithTheFirstClientAndLeavesWithTheLast)
{
    const int32_t before = m_engine->countTasks();
    RecordingClient a;
    RecordingClient b;
    m_player->addClient(&a);
    m_player->addClient(&b);
    m_player->addClient(&a);
    EXPECT_TRUE(m_player->isRegistered());
    EXPECT_EQ(m_engine->countTasks(), before + 1);
    m_player->removeClient(&a);
    EXPECT_TRUE(m_player->isRegistered());
    m_player->removeClient(&b);
    EXPECT_FALSE(m_player->isRegistered());
    EXPECT_EQ(m_engine->countTasks(), before);
}

TEST_F(PlayerTest, WakeUpsDeliverEveryEventOnceWhilePlaying)
{
    activate();
    RecordingClient client;
    m_player->addClient(&client);
    m_engine->positionSet(TTime(gSecondsDomain, 0.5));
    m_engine->transportStarted();
    step(1000); // 10 s of clock
    m_player->removeClient(&client);
    std::map<const MEvent*, int32_t> counts;
    for (const Delivery& delivery : m_player->take())
        if (delivery.mode == 0)
            ++counts[delivery.event];
    ASSERT_GT(counts.size(), 50u);
    // What was played is a run of the notes from the first after the locate.
    for (size_t i = 0; i < counts.size(); ++i) {
        ASSERT_EQ(counts.count(m_notes[i]), 1u) << i;
        EXPECT_EQ(counts[m_notes[i]], 1) << i;
    }
    EXPECT_FALSE(client.notes.empty());
}

TEST_F(PlayerTest, RelocationChasesAndPositionsOnlyMarkedClients)
{
    activate();
    RecordingClient marked;
    RecordingClient other;
    m_player->addClient(&marked);
    m_player->addClient(&other);
    m_player->requestRelocate(&marked, false);
    EXPECT_TRUE(marked.notes.empty());
    MPlayer::setPlayersIdle(true);
    FMessage idle("Idle");
    EXPECT_EQ(m_player->notify(idle), 1);
    EXPECT_TRUE(marked.notes.empty());
    MPlayer::setPlayersIdle(false);
    EXPECT_EQ(m_player->notify(idle), 1);
    EXPECT_EQ(marked.notes.size(), 1u);
    EXPECT_TRUE(other.notes.empty());
    EXPECT_EQ(marked.playerFlags.load() & IPlayerClient::kRelocate, 0);
    m_player->removeClient(&marked);
    m_player->removeClient(&other);
}

} // namespace

} // namespace projectplayer_test
