#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/fhostclasses.h"
#include "studio/studio/iaction.h"
#include "studio/studio/icommandmanager.h"
#include "studio/studio/isolomodehandler.h"
#include "studio/devices/psolohandler.h"
#include "studio/studio/psolomanager.h"
#include "studio/studio/tests/fakeaction.h"

namespace solo_test {

namespace {

// A channel as the manager sees it: it keeps the mute and solo it was last told, and may refuse.
class FakeChannel : public PSoloHandler {
public:
    explicit FakeChannel(std::string name) : m_name(std::move(name)) {}

    bool applyMute(bool on) override
    {
        ++m_muteCalls;
        if (!m_refuseMute)
            m_signalMuted = on;
        return m_signalMuted;
    }
    bool applySolo(bool on) override
    {
        if (!m_refuseSolo)
            m_shownSoloed = on;
        return m_shownSoloed;
    }

    std::string m_name;
    bool m_signalMuted = false;
    bool m_shownSoloed = false;
    bool m_refuseSolo = false;
    bool m_refuseMute = false;
    int m_muteCalls = 0;
};

// Sources A and B feed the group G, which feeds the output M; C feeds M directly.
//   A ─┐
//   B ─┴─> G ─> M
//   C ──────────┘
class Graph {
public:
    Graph()
    {
        for (const char* name : {"A", "B", "C", "G", "M"})
            m_channels[name] = std::make_unique<FakeChannel>(name);
        at("G").addSource(&at("A"));
        at("G").addSource(&at("B"));
        at("M").addSource(&at("G"));
        at("M").addSource(&at("C"));
        at("G").addMuteFollower(&at("A"));
        at("G").addMuteFollower(&at("B"));
        for (auto& [name, channel] : m_channels)
            m_manager.registerChannel(channel.get());
    }

    FakeChannel& at(const std::string& name) { return *m_channels.at(name); }

    // Runs "solo X", "unsolo X", "mute X", "unmute X", "defeat X", "undefeat X", "mode N",
    // "link XY", "groupmute on|off", "unmuteall", "deactivate".
    void run(const std::string& script)
    {
        std::istringstream in(script);
        std::string op, arg;
        while (in >> op >> arg) {
            if (op == "solo" || op == "unsolo") {
                EXPECT_TRUE(m_manager.setSolo(&at(arg), op == "solo")) << op << " " << arg;
            } else if (op == "mute" || op == "unmute") {
                m_manager.setMute(&at(arg), op == "mute");
            } else if (op == "defeat" || op == "undefeat") {
                m_manager.setSoloDefeat(&at(arg), op == "defeat");
            } else if (op == "mode") {
                PSoloManager::Mode mode = PSoloManager::Mode::kNormal;
                ASSERT_TRUE(PSoloManager::modeFromNumber(std::stoi(arg), mode)) << arg;
                m_manager.setSoloMode(mode);
            } else if (op == "link") {
                at(arg.substr(0, 1)).link(&at(arg.substr(1, 1)));
            } else if (op == "groupmute") {
                m_manager.setMuteGroupSources(arg == "on");
            } else if (op == "all") {
                if (arg == "unmute")
                    m_manager.unmuteAll();
                else
                    m_manager.deactivateAllSolo();
            } else {
                ADD_FAILURE() << "unknown step " << op;
            }
        }
    }

    // The names whose state bit is set, in name order; checks that the channel applied it too.
    std::string soloed()
    {
        std::string names;
        for (auto& [name, channel] : m_channels) {
            EXPECT_EQ(channel->isSoloed(), channel->m_shownSoloed) << name;
            if (channel->isSoloed())
                names += name;
        }
        return names;
    }
    std::string muted()
    {
        std::string names;
        for (auto& [name, channel] : m_channels) {
            EXPECT_EQ(channel->isMuted(), channel->m_signalMuted) << name;
            if (channel->isMuted())
                names += name;
        }
        return names;
    }

    PSoloManager m_manager;
    std::map<std::string, std::unique_ptr<FakeChannel>> m_channels;
};

class SoloGraph : public ::testing::Test, public Graph {};

TEST(SoloScenarios, SoloAndMuteOverOneGraph)
{
    struct Case {
        const char* what;
        const char* script;
        const char* soloed;
        const char* muted;
    };
    const Case cases[] = {
        {"solo a source: its path plays, the rest is muted", "solo A", "AGM", "BC"},
        {"releasing it brings every mute back as it was", "solo A unsolo A", "", ""},
        {"solo a bus: everything feeding it plays", "solo G", "ABGM", "C"},
        {"solo the output: the whole graph plays", "solo M", "ABCGM", ""},
        {"two solos share the bus", "solo A solo B", "ABGM", "C"},
        {"releasing one of two keeps the shared bus", "solo A solo B unsolo A", "BGM", "AC"},
        {"releasing the later one keeps the shared bus", "solo A solo B unsolo B", "AGM", "BC"},
        {"releasing both releases the bus", "solo A solo B unsolo A unsolo B", "", ""},
        {"a user-muted channel is not soloed through the path", "mute B solo G", "AGM", "BC"},
        {"and stays muted after the solo", "mute B solo G unsolo G", "", "B"},
        {"exclusive mode releases the earlier solo", "mode 2 solo A solo C", "CM", "ABG"},
        {"muting a soloed channel unsolos it", "solo A mute A", "", "A"},
        {"unmuting a channel muted by a solo solos it", "solo A unmute C", "ACGM", "B"},
        {"solo defeat keeps a channel playing", "defeat C solo A", "AGM", "B"},
        {"a click in mode 3 toggles the defeat", "mode 3 solo C mode 1 solo A", "AGM", "B"},
        {"lifting the defeat under a solo mutes it", "defeat C solo A undefeat C", "AGM", "BC"},
        {"a defeat click on a soloed channel releases its solo", "solo A mode 3 solo A", "", ""},
        {"unmute all does nothing during a solo", "mute B solo C all unmute", "CM", "ABG"},
        {"deactivate all restores the user's mutes", "mute B solo C all deactivate", "", "B"},
        {"unmute all without a solo", "mute B mute C all unmute", "", ""},
        {"group sources muted with the switch on", "groupmute on mute G", "", "ABG"},
        {"group sources untouched with the switch off", "groupmute off mute G", "", "G"},
        {"group sources unmuted with it", "groupmute on mute G unmute G", "", ""},
        {"a linked channel is soloed with the clicked one", "link AC solo A", "ACGM", "B"},
        {"releasing the click releases the linked one", "link AC solo A unsolo A", "", ""},
        {"muting one of a link mutes the other", "link AC mute C", "", "AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Graph g;
        g.run(c.script);
        EXPECT_EQ(g.soloed(), c.soloed);
        EXPECT_EQ(g.muted(), c.muted);
        EXPECT_EQ(g.m_manager.isSoloActive(), *c.soloed != 0);
        EXPECT_EQ(g.m_manager.getSoloIndicator().getValue(), *c.soloed != 0 ? 1 : 0);
        EXPECT_EQ(g.m_manager.getMuteIndicator().getValue(), *c.muted != 0 ? 1 : 0);
    }
}

TEST_F(SoloGraph, SoloCountFollowsTheChannelsReallySoloed)
{
    run("solo A");
    EXPECT_EQ(m_manager.getSoloCount(), 3);
    run("solo B");
    EXPECT_EQ(m_manager.getSoloCount(), 4);
    run("mode 2 solo C");
    EXPECT_EQ(m_manager.getSoloCount(), 2);
}

TEST_F(SoloGraph, RefusedSoloIsNotCounted)
{
    at("C").m_refuseSolo = true;
    run("solo C");
    EXPECT_EQ(soloed(), "M");
    EXPECT_EQ(m_manager.getSoloCount(), 1);
    run("unsolo M");
    EXPECT_FALSE(m_manager.isSoloActive()) << "no solo left, so nothing may stay muted";
    EXPECT_EQ(muted(), "");
}

TEST_F(SoloGraph, UnregisteredChannelIsNotSoloedByClick)
{
    FakeChannel stranger("X");
    EXPECT_FALSE(m_manager.setSolo(&stranger, true));
    EXPECT_FALSE(stranger.isSoloed());
    EXPECT_FALSE(m_manager.isSoloActive());
}

TEST_F(SoloGraph, ArrivingChannelsJoinTheStateInForce)
{
    run("solo A");
    FakeChannel plain("P"), soloed("S"), mutedByUser("U");
    soloed.setSoloBit(true);
    mutedByUser.setMuteBit(true);

    m_manager.registerChannel(&plain);
    EXPECT_TRUE(plain.m_signalMuted);
    m_manager.registerChannel(&soloed);
    EXPECT_TRUE(soloed.m_shownSoloed);
    EXPECT_FALSE(soloed.m_signalMuted);
    m_manager.registerChannel(&mutedByUser);
    EXPECT_TRUE(mutedByUser.m_signalMuted);

    run("all deactivate");
    EXPECT_FALSE(plain.m_signalMuted);
    EXPECT_TRUE(mutedByUser.m_signalMuted) << "the user's mute outlives the solo";
    for (FakeChannel* h : {&plain, &soloed, &mutedByUser})
        m_manager.unregisterChannel(h);
}

TEST_F(SoloGraph, SuspendedManagerLeavesArrivalsAlone)
{
    run("solo A");
    m_manager.setSuspended(true);
    FakeChannel newcomer("N");
    m_manager.registerChannel(&newcomer);
    EXPECT_EQ(newcomer.m_muteCalls, 0);
    m_manager.setSuspended(false);
    m_manager.unregisterChannel(&newcomer);
}

TEST_F(SoloGraph, LeavingChannelKeepsItsSoloForItsReturn)
{
    run("solo C");
    m_manager.unregisterChannel(&at("C"));
    EXPECT_TRUE(at("C").isSoloed());
    EXPECT_FALSE(m_manager.isRegistered(&at("C")));
    EXPECT_EQ(muted(), "");
    m_manager.registerChannel(&at("C"));
    EXPECT_EQ(soloed(), "CM");
    EXPECT_EQ(muted(), "ABG");
}

TEST_F(SoloGraph, DestroyedChannelLeavesNoTraceBehind)
{
    run("solo C");
    m_channels.erase("C"); // gone without unregistering
    EXPECT_FALSE(m_manager.isSoloActive());
    EXPECT_EQ(muted(), "");
    EXPECT_TRUE(at("M").getSources().size() == 1);
    run("solo M all deactivate");
    EXPECT_EQ(soloed(), "");
}

TEST_F(SoloGraph, RebuildReappliesEveryMute)
{
    at("B").setSoloBit(true);
    at("B").m_shownSoloed = true;
    at("C").setSoloDefeatBit(true);
    m_manager.rebuild();
    EXPECT_EQ(m_manager.getSoloCount(), 1);
    EXPECT_EQ(muted(), "AGM");
    for (auto& [name, channel] : m_channels)
        EXPECT_GE(channel->m_muteCalls, 1) << name << " re-applied even when unchanged";
}

TEST_F(SoloGraph, IndicatorControlsRunTheirCommands)
{
    run("mute B solo A");
    m_manager.getSoloIndicator().sendChange();
    EXPECT_EQ(soloed(), "");
    EXPECT_EQ(muted(), "B");
    m_manager.getMuteIndicator().sendChange();
    EXPECT_EQ(muted(), "");
    EXPECT_EQ(m_manager.getMuteIndicator().getTag(), PSoloManager::kTagMuteIndicator);
    EXPECT_EQ(m_manager.getSoloIndicator().getTag(), PSoloManager::kTagSoloIndicator);
}

// Routings that loop (a channel feeding what feeds it), channels that refuse and user mutes on a
// loop end every walk.
TEST(SoloLoops, WalksEndOnCyclicRouting)
{
    PSoloManager manager;
    FakeChannel x("X"), y("Y"), z("Z"), w("W");
    x.addSource(&y);
    y.addSource(&x);
    x.addSource(&z);
    w.addSource(&x);
    for (FakeChannel* h : {&x, &y, &z, &w})
        manager.registerChannel(h);
    manager.setMute(&x, true);
    manager.setMute(&y, true);
    y.m_refuseSolo = true;
    EXPECT_TRUE(manager.setSolo(&z, true));
    EXPECT_TRUE(w.isSoloed());
    EXPECT_TRUE(manager.setSolo(&z, false));
    EXPECT_FALSE(manager.isSoloActive());

    x.link(&y);
    x.m_refuseMute = true;
    y.m_refuseMute = true;
    const int before = x.m_muteCalls;
    manager.setMute(&x, false); // both refuse: each is asked once, and the change ends
    EXPECT_EQ(x.m_muteCalls, before + 1);
}

TEST(SoloHandlerRelations, SourcesAndDestinationsMirrorEachOther)
{
    FakeChannel a("A"), b("B");
    b.addSource(&a);
    b.addSource(&a);
    b.addSource(&b);
    EXPECT_EQ(b.getSources(), std::vector<PSoloHandler*>{&a});
    EXPECT_EQ(a.getDestinations(), std::vector<PSoloHandler*>{&b});
    b.removeSource(&a);
    EXPECT_TRUE(b.getSources().empty());
    EXPECT_TRUE(a.getDestinations().empty());
}

TEST(SoloHandlerRelations, LinkGroupsAreSharedAndEndWithOneMember)
{
    FakeChannel a("A"), b("B"), c("C");
    a.link(&a);
    EXPECT_TRUE(a.getLinkGroup().empty());
    a.link(&b);
    a.link(&c);
    a.link(&c);
    EXPECT_EQ(c.getLinkGroup().size(), 3u);
    EXPECT_TRUE(b.isLinked(&c));
    a.unlink(&b);
    EXPECT_FALSE(b.isLinked(&a));
    EXPECT_TRUE(b.getLinkGroup().empty());
    a.unlink(&c);
    EXPECT_TRUE(a.getLinkGroup().empty()) << "a group of one ends";
    EXPECT_FALSE(a.isLinked(&c));
}

TEST(SoloHandlerRelations, DestroyedHandlerWithdrawsFromEveryRelation)
{
    FakeChannel a("A"), c("C");
    {
        FakeChannel b("B");
        b.addSource(&a);
        c.addSource(&b);
        a.link(&b);
        b.addMuteFollower(&a);
        c.addMuteFollower(&b);
    }
    EXPECT_TRUE(a.getDestinations().empty());
    EXPECT_TRUE(c.getSources().empty());
    EXPECT_TRUE(c.getMuteFollowers().empty());
    EXPECT_TRUE(a.getLinkGroup().empty());
}

TEST(SoloHandlerRelations, CopyTakesTheStateButNoRelation)
{
    FakeChannel a("A"), b("B");
    b.addSource(&a);
    b.setMuteBit(true);
    b.setSoloDefeatBit(true);
    FakeChannel copy(b);
    EXPECT_EQ(copy.getSoloState(), b.getSoloState());
    EXPECT_TRUE(copy.getSources().empty());
    EXPECT_EQ(a.getDestinations().size(), 1u);
}

TEST(SoloHandlerBits, SavedMutesRestoreThroughTheChannel)
{
    FakeChannel a("A");
    a.setMuteBit(a.applyMute(true));
    a.saveMute();
    a.saveMuteSecond();
    EXPECT_TRUE(a.isMuteSaved());
    EXPECT_TRUE(a.isMuteSavedSecond());
    a.setMuteBit(a.applyMute(false));
    a.restoreMute();
    EXPECT_TRUE(a.m_signalMuted);
    const int calls = a.m_muteCalls;
    a.restoreMute(); // already in force
    EXPECT_EQ(a.m_muteCalls, calls);
}

// --- key commands and the component interface

TEST_F(SoloGraph, AnswersItsKeyCommands)
{
    struct Case {
        const char* message;
        const char* category; // null: no action
        const char* name;
        int32_t answer;
        const char* soloedAfter;
        const char* mutedAfter;
    };
    const Case cases[] = {
        {"CanInterpret", "Edit", "Deactivate All Solo", 1, "AGM", "BC"},
        {"Interpret", "Edit", "Deactivate All Solo", 1, "", ""},
        {"Interpret", "Edit", "Unmute All", 1, "AGM", "BC"}, // refused while soloed
        {"Interpret", "Edit", "Copy", 0, "AGM", "BC"},
        {"Interpret", "Devices", "Unmute All", 0, "AGM", "BC"},
        {"Interpret", nullptr, nullptr, -1, "AGM", "BC"},
        {"Something", "Edit", "Unmute All", 0, "AGM", "BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + (c.name ? c.name : "(none)"));
        run("solo A");
        FMessage message(c.message);
        FakeAction action(c.category, c.name);
        if (c.category)
            message.setObjectArg("Action", &action);
        EXPECT_EQ(m_manager.notify(message), c.answer);
        EXPECT_EQ(soloed(), c.soloedAfter);
        EXPECT_EQ(muted(), c.mutedAfter);
        message.setObjectArg("Action", nullptr);
        run("all deactivate");
    }
}

class FakeCommands : public ICommandManager {
public:
    CmObject* addCommand(const char* category, const char* name, const char*) override
    {
        m_commands.push_back(std::string(category) + "/" + name);
        return nullptr;
    }
    void addHandler(CmObject* handler) override { m_handlers.push_back(handler); }
    void removeHandler(CmObject* handler) override { std::erase(m_handlers, handler); }

    std::vector<std::string> m_commands;
    std::vector<CmObject*> m_handlers;
};

TEST(SoloCommands, EntersItsCommandsWhenACommandManagerIsThere)
{
    PSoloManager manager;
    manager.enterCommands(); // none installed: nothing happens
    FakeCommands commands;
    setCommandManager(&commands);
    manager.enterCommands();
    EXPECT_EQ(commands.m_commands,
              (std::vector<std::string>{"Edit/Deactivate All Solo", "Edit/Unmute All"}));
    EXPECT_EQ(commands.m_handlers, std::vector<CmObject*>{&manager});
    manager.leaveCommands();
    EXPECT_TRUE(commands.m_handlers.empty());
    setCommandManager(nullptr);
}

TEST(SoloModeInterface, ComponentsSetTheModeThroughTheInterface)
{
    PSoloManager manager;
    void* found = nullptr;
    ASSERT_EQ(manager.queryInterface(Orvantide::ISoloModeHandler::iid, &found), Orvantide::kResultOk);
    auto modes = Orvantide::IPtr<Orvantide::ISoloModeHandler>::adopt(
        static_cast<Orvantide::ISoloModeHandler*>(found));
    EXPECT_EQ(modes->getSoloMode(), 1);
    EXPECT_EQ(modes->setSoloMode(2), Orvantide::kResultOk);
    EXPECT_EQ(manager.getSoloMode(), PSoloManager::Mode::kExclusive);
    for (int32_t bad : {0, 4, -1})
        EXPECT_EQ(modes->setSoloMode(bad), Orvantide::kInvalidArgument) << bad;
    EXPECT_EQ(manager.getSoloMode(), PSoloManager::Mode::kExclusive);
}

TEST(SoloModeInterface, HostClassAnswersTheProgramsManager)
{
    runStartupFunctions();
    Orvantide::FUnknown* object = createHostClassObject(Orvantide::ISoloModeHandler::iid);
    ASSERT_NE(object, nullptr);
    auto modes = Orvantide::IPtr<Orvantide::ISoloModeHandler>::adopt(
        static_cast<Orvantide::ISoloModeHandler*>(object));
    EXPECT_EQ(modes.get(), PSoloManager::instance().getInterface());
}

} // namespace

}  // namespace solo_test
