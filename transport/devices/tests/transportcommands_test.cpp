#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/ivaluetouchobserver.h"
#include "foundation/value/uvalue.h"
#include "project/gaction.h"
#include "project/gcommandmanager.h"
#include "project/mmarkertrack.h"
#include "studio/devices/pdevice.h"
#include "transport/devices/transportcommands.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/itransport.h"
#include "transport/time/ttime.h"

namespace transportcommands_test {

namespace {

TTime seconds(double s)
{
    return TTime(gSecondsDomain, s);
}

std::string text(const char* prefix, int64_t n)
{
    return std::string(prefix) + std::to_string(n);
}

// What the window system and the other subsystems were asked, in order.
struct HookLog {
    std::vector<std::string> calls;
    bool transportWindowOpen = false;
    int32_t retrospectiveAnswer = 1;
    int32_t applicationAnswer = 0;
};
HookLog* s_log = nullptr;

const TransportCommands::Hooks kRecordingHooks = {
    [](const char* name) {
        s_log->calls.push_back(std::string("isOpen ") + name);
        return std::string(name) == "TransportWindow" && s_log->transportWindowOpen;
    },
    [](int32_t tag, bool on, const char* name) {
        s_log->calls.push_back(text("check ", tag) + (on ? " on " : " off ") + name);
    },
    [] { s_log->calls.push_back("clearModifiers"); },
    [](int64_t key) { s_log->calls.push_back(text("waitForRelease ", key)); },
    [](bool interpret) {
        s_log->calls.push_back(interpret ? "retrospective" : "canRetrospective");
        return s_log->retrospectiveAnswer;
    },
    [](FMessage& message) {
        s_log->calls.push_back(std::string("application ") + message.getName().getText());
        return s_log->applicationAnswer;
    },
};

CmObject* recordOpenWindow(const char* name, TransportDevice*)
{
    s_log->calls.push_back(std::string("open ") + name);
    return nullptr;
}

// The transport target: the device's locates arrive here.
class RecordingTarget : public ITransport {
public:
    bool transportStarted() override { return true; }
    bool transportStopped() override { return true; }
    bool positionSet(const TTime&) override { return true; }
    bool cycleRangeChanged(const TTime&, const TTime&) override { return true; }
};

// Markers 1 at 5 s and 2 at 7 s; cycle marker 1 from 2 to 4 s.
class FakeMarkerTrack : public Orvantide::IMarkerTrack {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void**) override { return Orvantide::kNoInterface; }
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }
    int32_t getMarkerCount() override { return static_cast<int32_t>(markers.size()); }
    void setMarker(double s, int32_t id) override { set.push_back({id, s}); }
    bool getMarkerPosition(int32_t id, double& s) override
    {
        const auto found = markers.find(id);
        if (found == markers.end())
            return false;
        s = found->second;
        return true;
    }
    bool getNeighbourMarker(int32_t, double&) override { return false; }
    int32_t getCycleMarkerCount() override { return 1; }
    void insertCycleMarker(double start, double end) override { cycles.push_back({start, end}); }
    bool getCycleMarkerRange(int32_t id, double& start, double& end) override
    {
        if (id != 1)
            return false;
        start = 2.0;
        end = 4.0;
        return true;
    }
    void openMarkerWindow() override {}

    std::map<int32_t, double> markers{{1, 5.0}, {2, 7.0}};
    std::vector<std::pair<int32_t, double>> set;
    std::vector<std::pair<double, double>> cycles;
};

// Every value the commands send (as a control sets it), by parameter name, with the number it held.
class SendLog : public IValueTouchObserver {
public:
    void valueTouched(UValue* value) override
    {
        const auto found = names.find(value);
        if (found != names.end() && !value->isEditing())
            sent.push_back(found->second + "=" + std::to_string(value->getValue()));
    }
    std::map<UValue*, std::string> names;
    std::vector<std::string> sent;
};

class TransportCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_log = &m_log;
        TransportCommands::setHooks(&kRecordingHooks);
        m_savedDeviceHooks = TransportDevice::hooks();
        TransportDevice::Hooks hooks = m_savedDeviceHooks;
        hooks.openWindow = &recordOpenWindow;
        TransportDevice::setHooks(&hooks);
        m_device = new TransportDevice(nullptr);
        m_device->setTransportTarget(&m_target);
        for (const char* name : {"start", "stop", "record", "rewind", "forward", "fastRewind", "fastForward",
                                 "punchIn", "punchOut", "cycle", "nudgeUp", "nudgeDown", "stepBar", "stepBackBar",
                                 "gotoNextMarker", "gotoPrevMarker", "syncActive", "metronomeOn", "precountOn",
                                 "masterOn", "editMode", "usePreRoll", "usePostRoll", "recordFromLeftLocator",
                                 "swapTimeFormats", "onButtonRecord"})
            if (UValue* value = m_device->findValue(name))
                m_sends.names[value] = name;
        setValueTouchObserver(&m_sends);
    }
    void TearDown() override
    {
        setValueTouchObserver(nullptr);
        m_device->setMarkerTrack(nullptr);
        m_device->release();
        FDependencies::instance()->deliverDeferredChanges();
        TransportDevice::setHooks(&m_savedDeviceHooks);
        TransportCommands::setHooks(nullptr);
        s_log = nullptr;
    }

    int32_t send(const char* message, const char* name, const char* category = TransportCommands::kCategory,
                 int64_t keyCommand = 0, FMessage* out = nullptr)
    {
        auto action = Orvantide::IPtr<GAction>::adopt(new GAction(category, name));
        if (keyCommand)
            action->setInt64Attribute("KeyCommand", keyCommand);
        FMessage own(message);
        FMessage& m = out ? *out : own;
        m.setName(message);
        m.setObjectArg("Action", action.get());
        const int32_t answer = TransportCommands::notify(*m_device, m);
        m.setObjectArg("Action", nullptr);
        return answer;
    }
    int32_t interpret(const char* name) { return send("Interpret", name); }
    UValue& param(const char* name) { return *m_device->findValue(name); }
    std::vector<std::string> takeSends() { return std::exchange(m_sends.sent, {}); }
    std::vector<std::string> takeCalls() { return std::exchange(m_log.calls, {}); }

    HookLog m_log;
    TransportDevice::Hooks m_savedDeviceHooks;
    TransportDevice* m_device = nullptr;
    RecordingTarget m_target;
    SendLog m_sends;
};

// The 95 names in order, as the numbered series expand.
std::vector<std::string> expectedRowNames()
{
    std::vector<std::string> names = {"Start",          "Stop",           "StartStop",        "StartStop Preview",
                                      "Record",         "Retrospective Record", "Rewind",     "Forward",
                                      "Fast Rewind",    "Fast Forward",   "Return to Zero",   "Return to Zero",
                                      "Goto End",       "Cycle",          "AutoPunch In",     "AutoPunch Out",
                                      "Nudge Up",       "Nudge Down",     "Nudge Frame Up",   "Nudge Frame Down",
                                      "Step Bar",       "Step Back Bar",  "Restart",          "To Left Locator",
                                      "To Right Locator"};
    auto series = [&names](const char* prefix, int from, int to) {
        for (int n = from; n <= to; ++n)
            names.push_back(text(prefix, n));
    };
    series("To Marker ", 3, 9);
    names.insert(names.end(), {"Locate Next Marker", "Locate Previous Marker", "Play to Next Marker"});
    series("Recall Cycle Marker ", 1, 9);
    series("To Cycle Marker ", 1, 9);
    names.insert(names.end(), {"Insert Cycle Marker", "Set Left Locator", "Set Right Locator"});
    series("Set Marker ", 3, 9);
    series("To Marker ", 1, 9);
    series("Set Marker ", 1, 9);
    names.insert(names.end(), {"Input Position", "Input Tempo", "Input Left Locator", "Input Right Locator",
                               "Insert Marker", "Metronome Setup", "Metronome On", "Precount On",
                               "Use External Sync", "Project Synchronization Setup", "Mastertrack On/Off",
                               "Start Record at Left Locator", "Exchange Time Formats", "Return to Start Position"});
    return names;
}

} // namespace

TEST(TransportCommandRows, NinetyFiveRowsInOrderWithTheirKeys)
{
    const std::vector<std::string> names = expectedRowNames();
    ASSERT_EQ(names.size(), 95u);
    const GCommandManager::DefaultKey* rows = TransportCommands::defaultKeys();
    std::map<std::string, std::vector<std::string>> keys;
    for (int32_t i = 0; i < TransportCommands::kRowCount; ++i) {
        EXPECT_STREQ(rows[i].category, "Transport") << i;
        EXPECT_EQ(rows[i].name, names[static_cast<size_t>(i)]) << i;
        if (!rows[i].key.isEmpty())
            keys[rows[i].name].push_back(rows[i].key.toText());
    }
    std::map<std::string, std::vector<std::string>> expected = {
        {"Start", {"Enter"}},
        {"Stop", {"Pad0"}},
        {"StartStop", {"Space"}},
        {"Record", {"Pad *"}},
        {"Retrospective Record", {"Shift+Pad *"}},
        {"Rewind", {"Pad -"}},
        {"Forward", {"Pad +"}},
        {"Fast Rewind", {"Shift+Pad -"}},
        {"Fast Forward", {"Shift+Pad +"}},
        {"Return to Zero", {"Pad .", ","}},
        {"Cycle", {"Pad /"}},
        {"AutoPunch In", {"I"}},
        {"AutoPunch Out", {"O"}},
        {"Nudge Up", {"Ctrl+Pad +"}},
        {"Nudge Down", {"Ctrl+Pad -"}},
        {"To Left Locator", {"Pad1"}},
        {"To Right Locator", {"Pad2"}},
        {"Set Left Locator", {"Ctrl+Pad1"}},
        {"Set Right Locator", {"Ctrl+Pad2"}},
        {"Locate Next Marker", {"Shift+N"}},
        {"Locate Previous Marker", {"Shift+B"}},
        {"Input Position", {"Shift+P"}},
        {"Input Tempo", {"Shift+T"}},
        {"Input Left Locator", {"Shift+L"}},
        {"Input Right Locator", {"Shift+R"}},
        {"Insert Marker", {"Insert"}},
        {"Metronome On", {"C"}},
        {"Use External Sync", {"T"}},
        {"Exchange Time Formats", {"."}},
    };
    for (int n = 1; n <= 9; ++n) {
        std::vector<std::string>& to = expected[text("To Marker ", n)];
        std::vector<std::string>& set = expected[text("Set Marker ", n)];
        if (n >= 3) {
            to.push_back(text("Pad", n));
            set.push_back(text("Ctrl+Pad", n));
        }
        to.push_back(text("Shift+", n));
        set.push_back(text("Ctrl+", n));
        expected[text("Recall Cycle Marker ", n)] = {text("Shift+Pad", n)};
    }
    EXPECT_EQ(keys, expected);
}

TEST(TransportCommandRows, RegisterAsEightyCommandsWithEveryKeyAssigned)
{
    GCommandManager manager; // the global one's table stays as it is
    TransportCommands::registerDefaultKeys(manager);
    EXPECT_EQ(manager.countCommands(), 95 - 15) << "the doubled rows add a key to one command";
    GCommand* zero = manager.findCommand("Transport", "Return to Zero");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->countDefaultKeys(), 2);
    struct Case {
        UKeyCode key;
        const char* command;
    };
    const Case cases[] = {
        {{',', 0, 0}, "Return to Zero"},
        {{0, UKeyCode::kPadDecimal, 0}, "Return to Zero"},
        {{0, UKeyCode::kPad0 + 3, 0}, "To Marker 3"},
        {{'3', 0, UKeyCode::kShift}, "To Marker 3"},
        {{0, UKeyCode::kPad0 + 3, UKeyCode::kCtrl}, "Set Marker 3"},
        {{'p', 0, UKeyCode::kShift}, "Input Position"}, // letters compare in lower case
        {{0, UKeyCode::kPad0 + 3, UKeyCode::kShift}, "Recall Cycle Marker 3"},
    };
    for (const Case& c : cases) {
        GCommand* command = manager.findCommandOfKey(c.key);
        ASSERT_NE(command, nullptr) << c.command;
        EXPECT_STREQ(command->getName().getText(), c.command);
    }
    EXPECT_EQ(manager.findCommandOfKey({0, UKeyCode::kPad0 + 3, UKeyCode::kAlt}), nullptr);
}

TEST_F(TransportCommandsTest, CanInterpretAnswers)
{
    struct Case {
        const char* category;
        const char* name;
        int32_t answer;
    };
    const Case cases[] = {
        {"Transport", "Start", 1},
        {"Transport", "StartStop Preview", 1}, // a row, though another receiver acts on it
        {"Transport", "To Cycle Marker 9", 1},
        {"Transport", "Project Synchronization Setup", 1},
        {"Transport", "Edit Mode", 1},         // no row, but a check mark
        {"Transport", "Use PreRoll", 1},
        {"Transport", "Panel", 1},
        {"Transport", "Fire", 0},              // interpreted, but no row
        {"Transport", "To Marker 12", 0},
        {"Transport", "start", 0},             // names compare exactly
        {"Transport", "Bogus", 0},
        {"Edit", "Start", 0},
        {"", "Start", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send("CanInterpret", c.name, c.category), c.answer) << c.category << "/" << c.name;

    m_log.retrospectiveAnswer = -1;
    EXPECT_EQ(send("CanInterpret", "Retrospective Record"), -1) << "the MIDI recording's answer";
    FMessage noAction("CanInterpret");
    EXPECT_EQ(TransportCommands::notify(*m_device, noAction), 0);
    FMessage other("Idle");
    EXPECT_EQ(send("Idle", "Start", "Transport", 0, &other), 0);
}

TEST_F(TransportCommandsTest, ToggleCommandsMarkTheirMenuItemsWithTheParameterTag)
{
    struct Case {
        const char* command;
        const char* parameter;
        int32_t tag;
    };
    const Case cases[] = {
        {"Cycle", "cycle", 4022},
        {"Use External Sync", "syncActive", 4034},
        {"Metronome On", "metronomeOn", 4099},
        {"Precount On", "precountOn", 4100},
        {"Edit Mode", "editMode", 4036},
        {"Use PreRoll", "usePreRoll", 4037},
        {"Use PostRoll", "usePostRoll", 4038},
        {"Mastertrack On/Off", "masterOn", 4101},
        {"Start Record at Left Locator", "recordFromLeftLocator", 4109},
    };
    for (const Case& c : cases) {
        for (int32_t state : {1, 0}) {
            param(c.parameter).setValue(state);
            takeCalls();
            EXPECT_EQ(send("CanInterpret", c.command), 1) << c.command;
            EXPECT_EQ(takeCalls(), std::vector<std::string>{text("check ", c.tag) + (state ? " on " : " off ") + c.command});
        }
    }
    for (bool open : {true, false}) {
        m_log.transportWindowOpen = open;
        EXPECT_EQ(send("CanInterpret", "Panel"), 1);
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"isOpen TransportWindow",
                                                         std::string("check 5015") + (open ? " on " : " off ") + "Panel"}));
    }
    EXPECT_TRUE(takeSends().empty()) << "asking changes nothing";
}

TEST_F(TransportCommandsTest, CommandsPressParametersAsAControlDoes)
{
    struct Case {
        const char* command;
        std::vector<std::string> sends;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Start", {"start=1"}, {}},
        {"Stop", {"stop=1"}, {}},
        {"Record", {"record=1"}, {}},
        {"AutoPunch In", {"punchIn=1"}, {}},
        {"AutoPunch Out", {"punchOut=1"}, {}},
        {"Nudge Up", {"nudgeUp=1"}, {}},
        {"Nudge Down", {"nudgeDown=1"}, {}},
        {"Step Bar", {"stepBar=1"}, {}},
        {"Step Back Bar", {"stepBackBar=1"}, {}},
        {"One Button Record", {"onButtonRecord=1"}, {}},
        {"Start Record at Left Locator", {"recordFromLeftLocator=1"}, {}},
        {"Use PreRoll", {"usePreRoll=1"}, {}},
        {"Use Pre-/Post-Roll", {"usePreRoll=1", "usePostRoll=1"}, {}},
        // Modifiers are forgotten first, so that the reaction does not open the setup instead.
        {"Metronome On", {"metronomeOn=1"}, {"clearModifiers"}},
        {"Precount On", {"precountOn=1"}, {"clearModifiers"}},
        {"Mastertrack On/Off", {"masterOn=1"}, {"clearModifiers"}},
        {"Rewind", {"rewind=1"}, {}},
        {"Fast Forward", {"fastForward=1"}, {}},
        {"Project Synchronization Setup", {}, {"open SyncDialog"}},
        {"Metronome Setup", {}, {"open MetronomeSetup"}},
        {"Panel", {}, {"open TransportWindow"}},
        {"Input Tempo", {}, {"open TransportWindow"}},
        {"Input Position", {}, {"isOpen TransportWindow", "open TransportPopup"}},
        {"Retrospective Record", {}, {"retrospective"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        EXPECT_EQ(interpret(c.command), 1) << c.command;
        const std::vector<std::string> sends = takeSends();
        ASSERT_GE(sends.size(), c.sends.size()) << c.command;
        EXPECT_EQ(std::vector<std::string>(sends.begin(), sends.begin() + static_cast<long>(c.sends.size())), c.sends)
            << c.command;
        EXPECT_EQ(takeCalls(), c.calls) << c.command;
    }
}

TEST_F(TransportCommandsTest, ResetsWrittenThenZeroArePlain)
{
    for (const char* command : {"Locate Next Marker", "Locate Previous Marker", "Exchange Time Formats"}) {
        TearDown();
        SetUp();
        const char* name = std::string(command) == "Exchange Time Formats" ? "swapTimeFormats"
                           : std::string(command) == "Locate Next Marker" ? "gotoNextMarker"
                                                                           : "gotoPrevMarker";
        EXPECT_EQ(interpret(command), 1);
        const std::vector<std::string> sends = takeSends();
        ASSERT_FALSE(sends.empty()) << command;
        EXPECT_EQ(sends.front(), std::string(name) + "=1");
        EXPECT_EQ(std::count(sends.begin(), sends.end(), std::string(name) + "=0"), 0) << command << ": sent back";
        EXPECT_EQ(param(name).getValue(), 0) << command;
    }
}

TEST_F(TransportCommandsTest, StartStopAndRestart)
{
    param("stop").setValue(0); // playing
    EXPECT_EQ(interpret("StartStop"), 1);
    std::vector<std::string> sends = takeSends();
    ASSERT_FALSE(sends.empty());
    EXPECT_EQ(sends.front(), "stop=1");

    param("stop").setValue(1); // stopped
    takeSends();
    EXPECT_EQ(interpret("StartStop"), 1);
    sends = takeSends();
    ASSERT_FALSE(sends.empty());
    EXPECT_EQ(sends.front(), "start=1");

    EXPECT_EQ(interpret("Restart"), 1);
    sends = takeSends();
    std::vector<std::string> pressed;
    for (const std::string& s : sends)
        if (s == "stop=1" || s == "start=1")
            pressed.push_back(s);
    EXPECT_EQ(pressed, (std::vector<std::string>{"stop=1", "stop=1", "start=1"}));
}

TEST_F(TransportCommandsTest, StartStopDuringACountInStopsTheCountIn)
{
    struct Metronome : PDevice {
        Metronome() : PDevice("Metronome", nullptr) {}
        int32_t notify(FMessage& message) override
        {
            heard.push_back(message.getName().getText());
            return 1;
        }
        std::vector<std::string> heard;
    };
    auto* metronome = new Metronome;
    m_device->setMetronome(metronome);
    param("precountOn").setValue(1);
    EXPECT_EQ(interpret("Record"), 1);
    ASSERT_TRUE(m_device->isCountingIn());
    EXPECT_EQ(interpret("StartStop"), 1);
    EXPECT_FALSE(m_device->isCountingIn());
    ASSERT_FALSE(metronome->heard.empty());
    EXPECT_EQ(metronome->heard.back(), "CountInStop");
    m_device->setMetronome(nullptr);
    metronome->release();
}

TEST_F(TransportCommandsTest, WindKeysHoldUntilReleased)
{
    // Without a key the button toggles.
    EXPECT_EQ(interpret("Forward"), 1);
    EXPECT_EQ(param("forward").getValue(), 1);
    EXPECT_EQ(interpret("Forward"), 1);
    EXPECT_EQ(param("forward").getValue(), 0);
    takeSends();
    takeCalls();

    // From a key: pressed while the key is down, released after.
    const int64_t key = 0x00230000;
    EXPECT_EQ(send("Interpret", "Forward", "Transport", key), 1);
    std::vector<std::string> sends = takeSends();
    ASSERT_GE(sends.size(), 1u);
    EXPECT_EQ(sends.front(), "forward=1");
    EXPECT_EQ(sends.back(), "forward=0");
    EXPECT_EQ(takeCalls(), std::vector<std::string>{text("waitForRelease ", key)});
    EXPECT_EQ(param("forward").getValue(), 0);

    // A key on a pressed button releases it without waiting.
    param("rewind").setValue(1);
    EXPECT_EQ(send("Interpret", "Rewind", "Transport", key), 1);
    sends = takeSends();
    ASSERT_FALSE(sends.empty());
    EXPECT_EQ(sends.front(), "rewind=0");
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(TransportCommandsTest, ReturnToZeroGoesToTheDisplayedZeroFirst)
{
    // A display offset of 3 s puts the displayed zero at 3 s.
    ASSERT_TRUE(m_device->setDisplayOffset(seconds(3.0)));
    ASSERT_TRUE(m_device->locate(seconds(10.0), TransportDevice::kLocateOrdinary));
    ASSERT_DOUBLE_EQ(m_device->getTime().getSeconds(), 10.0);
    EXPECT_EQ(interpret("Return to Zero"), 1);
    EXPECT_DOUBLE_EQ(m_device->getTime().getSeconds(), 3.0);
    EXPECT_EQ(interpret("Return to Zero"), 1);
    EXPECT_DOUBLE_EQ(m_device->getTime().getSeconds(), 0.0);
    EXPECT_EQ(interpret("Return to Zero"), 1);
    EXPECT_DOUBLE_EQ(m_device->getTime().getSeconds(), 3.0) << "from 0 the displayed zero again";

    // A zero that displays before position 0: position 0.
    ASSERT_TRUE(m_device->setDisplayOffset(seconds(-2.0)));
    ASSERT_TRUE(m_device->locate(seconds(10.0), TransportDevice::kLocateOrdinary));
    EXPECT_EQ(interpret("Return to Zero"), 1);
    EXPECT_DOUBLE_EQ(m_device->getTime().getSeconds(), 0.0);
}

TEST_F(TransportCommandsTest, MarkerCommandsByRowAndByNumber)
{
    FakeMarkerTrack track;
    m_device->setMarkerTrack(&track);
    struct Case {
        const char* command;
        double position; // where the transport stands afterwards
    };
    const Case cases[] = {
        {"To Marker 1", 5.0},
        {"To Marker 2", 7.0},
        {"To Marker 0", 7.0},              // nothing
        {"To Marker 99999999999", 7.0},    // beyond the integer range: nothing
        {"To Marker 3", 7.0},              // no such marker
        {"To Cycle Marker 1", 2.0},
        {"To Marker 12", 2.0},             // no row, the prefix rule; no such marker
        {"Return to Start Position", 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(interpret(c.command), 1) << c.command;
        EXPECT_DOUBLE_EQ(m_device->getTime().getSeconds(), c.position) << c.command;
    }
    track.markers[12] = 9.5;
    EXPECT_EQ(interpret("To Marker 12"), 1);
    EXPECT_DOUBLE_EQ(m_device->getTime().getSeconds(), 9.5);

    ASSERT_TRUE(m_device->locate(seconds(1.5), TransportDevice::kLocateOrdinary));
    EXPECT_EQ(interpret("Set Marker 12"), 1);
    EXPECT_EQ(interpret("Set Marker 4"), 1);
    EXPECT_EQ(interpret("Set Marker 0"), 1);
    EXPECT_EQ(interpret("Insert Marker"), 1);
    const std::vector<std::pair<int32_t, double>> expectedSet = {{12, 1.5}, {4, 1.5}, {-1, 1.5}};
    EXPECT_EQ(track.set, expectedSet);

    EXPECT_EQ(interpret("Insert Cycle Marker"), 1);
    ASSERT_EQ(track.cycles.size(), 1u);
    EXPECT_DOUBLE_EQ(track.cycles[0].first, m_device->getLeftLocatorTime().getSeconds());
    EXPECT_DOUBLE_EQ(track.cycles[0].second, m_device->getRightLocatorTime().getSeconds());

    m_device->setMarkerTrack(nullptr);
    EXPECT_EQ(interpret("Set Marker 5"), 1) << "no marker track: nothing";
    EXPECT_EQ(track.set.size(), 3u);
}

TEST_F(TransportCommandsTest, OtherCommandsAndCategoriesAreNotHandled)
{
    EXPECT_EQ(interpret("StartStop Preview"), 0);
    EXPECT_EQ(interpret("Bogus"), 0);
    EXPECT_EQ(send("Interpret", "Start", "Edit"), 0);
    EXPECT_TRUE(takeSends().empty());
    m_log.retrospectiveAnswer = 7;
    EXPECT_EQ(interpret("Retrospective Record"), 7);
}

TEST_F(TransportCommandsTest, GotoEndAsksTheApplicationFirst)
{
    m_log.applicationAnswer = 1;
    EXPECT_EQ(interpret("Goto End"), 1);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"application Interpret"});
    EXPECT_DOUBLE_EQ(m_device->getTime().getSeconds(), 0.0);

    m_log.applicationAnswer = 0;
    m_device->setLength(seconds(42.0));
    EXPECT_EQ(interpret("Goto End"), 1);
    EXPECT_DOUBLE_EQ(m_device->getTime().getSeconds(), 42.0);
}

TEST_F(TransportCommandsTest, FireTakesTheTimeFromTheAction)
{
    auto action = Orvantide::IPtr<GAction>::adopt(new GAction("Transport", "Fire"));
    action->setInt64Attribute("X", 77);
    FMessage message("Interpret");
    message.setObjectArg("Action", action.get());
    EXPECT_EQ(TransportCommands::notify(*m_device, message), 1);
    EXPECT_EQ(message.getInt64Arg("Time"), 77);
    message.setObjectArg("Action", nullptr);
}

TEST_F(TransportCommandsTest, EditModeOnRunsTheSelectionGrab)
{
    struct Grabs : CmObject {
        int32_t notify(FMessage& message) override
        {
            if (!message.hasName("Interpret"))
                return 0;
            auto* action = castTo<GAction>(message.getObjectArg("Action"));
            if (action && action->getName() == "Locate Selection Grab")
                ++count;
            return 0;
        }
        int32_t count = 0;
    } grabs;
    GCommandManager& manager = GCommandManager::instance();
    manager.addHandler(&grabs);
    EXPECT_EQ(interpret("Edit Mode"), 1);
    EXPECT_EQ(param("editMode").getValue(), 1);
    EXPECT_EQ(grabs.count, 1);
    EXPECT_EQ(interpret("Edit Mode"), 1);
    EXPECT_EQ(param("editMode").getValue(), 0);
    EXPECT_EQ(grabs.count, 1) << "switching off grabs nothing";
    manager.removeHandler(&grabs);
}

TEST_F(TransportCommandsTest, KeyStrokesReachTheDeviceThroughTheCommandManager)
{
    // A handler in the command manager's list, as the device registers itself.
    struct Interpreter : CmObject {
        int32_t notify(FMessage& message) override { return TransportCommands::notify(*device, message); }
        TransportDevice* device = nullptr;
    } handler;
    handler.device = m_device;
    GCommandManager& manager = GCommandManager::instance();
    TransportCommands::registerDefaultKeys(manager);
    manager.addHandler(&handler);
    param("cycle").setValue(0);
    takeSends();
    EXPECT_TRUE(manager.handleKey({0, UKeyCode::kPadDivide, 0}));
    EXPECT_EQ(param("cycle").getValue(), 1);
    GCommand* start = manager.findCommand("Transport", "Start");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->canFire(nullptr));
    EXPECT_FALSE(manager.handleKey({0, UKeyCode::kF1 + 11, UKeyCode::kMeta})) << "no command has this key";
    manager.removeHandler(&handler);
}

} // namespace transportcommands_test
