#include "transport/devices/transportcommands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "foundation/message/fmessage.h"
#include "foundation/value/uvalue.h"
#include "project/gaction.h"
#include "project/mmarkertrack.h"
#include "studio/studio/iaction.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimevalue.h"

namespace {
// A namespace of its own: the library compiles in batches that share one anonymous namespace.
namespace commandtable {

TransportCommands::Hooks s_hooks;

constexpr UKeyCode key(uint8_t character, uint8_t keyIndex = 0, uint8_t modifiers = 0)
{
    return UKeyCode{character, keyIndex, modifiers};
}
constexpr UKeyCode named(uint8_t keyIndex, uint8_t modifiers = 0)
{
    return key(0, keyIndex, modifiers);
}
constexpr UKeyCode pad(int digit, uint8_t modifiers = 0)
{
    return named(static_cast<uint8_t>(UKeyCode::kPad0 + digit), modifiers);
}

constexpr uint8_t kShift = UKeyCode::kShift;
constexpr uint8_t kCtrl = UKeyCode::kCtrl;
constexpr const char* kT = TransportCommands::kCategory;

// "Return to Zero" and the first "To Marker 3".."9" and "Set Marker 3".."9" rows come twice, each
// time with another key.
const GCommandManager::DefaultKey kRows[TransportCommands::kRowCount] = {
    {kT, "Start", named(UKeyCode::kEnter)},
    {kT, "Stop", pad(0)},
    {kT, "StartStop", named(UKeyCode::kSpace)},
    {kT, "StartStop Preview", {}},
    {kT, "Record", named(UKeyCode::kPadMultiply)},
    {kT, "Retrospective Record", named(UKeyCode::kPadMultiply, kShift)},
    {kT, "Rewind", named(UKeyCode::kPadSubtract)},
    {kT, "Forward", named(UKeyCode::kPadAdd)},
    {kT, "Fast Rewind", named(UKeyCode::kPadSubtract, kShift)},
    {kT, "Fast Forward", named(UKeyCode::kPadAdd, kShift)},
    {kT, "Return to Zero", named(UKeyCode::kPadDecimal)},
    {kT, "Return to Zero", key(',')},
    {kT, "Goto End", {}},
    {kT, "Cycle", named(UKeyCode::kPadDivide)},
    {kT, "AutoPunch In", key('i')},
    {kT, "AutoPunch Out", key('o')},
    {kT, "Nudge Up", named(UKeyCode::kPadAdd, kCtrl)},
    {kT, "Nudge Down", named(UKeyCode::kPadSubtract, kCtrl)},
    {kT, "Nudge Frame Up", {}},
    {kT, "Nudge Frame Down", {}},
    {kT, "Step Bar", {}},
    {kT, "Step Back Bar", {}},
    {kT, "Restart", {}},
    {kT, "To Left Locator", pad(1)},
    {kT, "To Right Locator", pad(2)},
    {kT, "To Marker 3", pad(3)},
    {kT, "To Marker 4", pad(4)},
    {kT, "To Marker 5", pad(5)},
    {kT, "To Marker 6", pad(6)},
    {kT, "To Marker 7", pad(7)},
    {kT, "To Marker 8", pad(8)},
    {kT, "To Marker 9", pad(9)},
    {kT, "Locate Next Marker", key('n', 0, kShift)},
    {kT, "Locate Previous Marker", key('b', 0, kShift)},
    {kT, "Play to Next Marker", {}},
    {kT, "Recall Cycle Marker 1", pad(1, kShift)},
    {kT, "Recall Cycle Marker 2", pad(2, kShift)},
    {kT, "Recall Cycle Marker 3", pad(3, kShift)},
    {kT, "Recall Cycle Marker 4", pad(4, kShift)},
    {kT, "Recall Cycle Marker 5", pad(5, kShift)},
    {kT, "Recall Cycle Marker 6", pad(6, kShift)},
    {kT, "Recall Cycle Marker 7", pad(7, kShift)},
    {kT, "Recall Cycle Marker 8", pad(8, kShift)},
    {kT, "Recall Cycle Marker 9", pad(9, kShift)},
    {kT, "To Cycle Marker 1", {}},
    {kT, "To Cycle Marker 2", {}},
    {kT, "To Cycle Marker 3", {}},
    {kT, "To Cycle Marker 4", {}},
    {kT, "To Cycle Marker 5", {}},
    {kT, "To Cycle Marker 6", {}},
    {kT, "To Cycle Marker 7", {}},
    {kT, "To Cycle Marker 8", {}},
    {kT, "To Cycle Marker 9", {}},
    {kT, "Insert Cycle Marker", {}},
    {kT, "Set Left Locator", pad(1, kCtrl)},
    {kT, "Set Right Locator", pad(2, kCtrl)},
    {kT, "Set Marker 3", pad(3, kCtrl)},
    {kT, "Set Marker 4", pad(4, kCtrl)},
    {kT, "Set Marker 5", pad(5, kCtrl)},
    {kT, "Set Marker 6", pad(6, kCtrl)},
    {kT, "Set Marker 7", pad(7, kCtrl)},
    {kT, "Set Marker 8", pad(8, kCtrl)},
    {kT, "Set Marker 9", pad(9, kCtrl)},
    {kT, "To Marker 1", key('1', 0, kShift)},
    {kT, "To Marker 2", key('2', 0, kShift)},
    {kT, "To Marker 3", key('3', 0, kShift)},
    {kT, "To Marker 4", key('4', 0, kShift)},
    {kT, "To Marker 5", key('5', 0, kShift)},
    {kT, "To Marker 6", key('6', 0, kShift)},
    {kT, "To Marker 7", key('7', 0, kShift)},
    {kT, "To Marker 8", key('8', 0, kShift)},
    {kT, "To Marker 9", key('9', 0, kShift)},
    {kT, "Set Marker 1", key('1', 0, kCtrl)},
    {kT, "Set Marker 2", key('2', 0, kCtrl)},
    {kT, "Set Marker 3", key('3', 0, kCtrl)},
    {kT, "Set Marker 4", key('4', 0, kCtrl)},
    {kT, "Set Marker 5", key('5', 0, kCtrl)},
    {kT, "Set Marker 6", key('6', 0, kCtrl)},
    {kT, "Set Marker 7", key('7', 0, kCtrl)},
    {kT, "Set Marker 8", key('8', 0, kCtrl)},
    {kT, "Set Marker 9", key('9', 0, kCtrl)},
    {kT, "Input Position", key('P', 0, kShift)},
    {kT, "Input Tempo", key('T', 0, kShift)},
    {kT, "Input Left Locator", key('L', 0, kShift)},
    {kT, "Input Right Locator", key('R', 0, kShift)},
    {kT, "Insert Marker", named(UKeyCode::kInsert)},
    {kT, "Metronome Setup", {}},
    {kT, "Metronome On", key('c')},
    {kT, "Precount On", {}},
    {kT, "Use External Sync", key('t')},
    {kT, "Project Synchronization Setup", {}},
    {kT, "Mastertrack On/Off", {}},
    {kT, "Start Record at Left Locator", {}},
    {kT, "Exchange Time Formats", key('.')},
    {kT, "Return to Start Position", {}},
};

enum class Kind : uint8_t {
    kRowOnly, // accepted, but another receiver acts on it
    kPanel,
    kStartStop,
    kWind,
    kPress,        // parameter := 1
    kPressRelease, // parameter := 1, then plainly 0
    kToggle,       // parameter toggles
    kCheckToggle,  // parameter toggles; its state is a menu check mark
    kSwitchUnmodified,
    kReturnToZero,
    kGotoEnd,
    kCycle,
    kFire,
    kToCycleMarker,
    kRecallCycleMarker,
    kPlayToNextMarker,
    kInsertMarker,
    kInsertCycleMarker,
    kRestart,
    kOpenWindow,
    kEditMode,
    kUsePrePostRoll,
    kPassToTransportWindow,
    kInputPosition,
    kRetrospectiveRecord,
    kReturnToStart,
};

struct Command {
    Kind kind = Kind::kRowOnly;
    const char* parameter = nullptr; // the device parameter, or the window's name
    int32_t number = 0;
    bool row = false;
    bool checkMark = false; // the parameter's state marks the menu item
};

using CommandTable = std::unordered_map<std::string_view, Command>;

const CommandTable& commands()
{
    static const CommandTable s_table = [] {
        CommandTable table;
        auto add = [&table](const char* name, Kind kind, const char* parameter = nullptr, int32_t number = 0) {
            table[name] = Command{kind, parameter, number, false};
        };
        add("Panel", Kind::kPanel, "TransportWindow");
        add("Start", Kind::kPress, "start");
        add("Stop", Kind::kPress, "stop");
        add("StartStop", Kind::kStartStop);
        add("Record", Kind::kToggle, "record");
        add("One Button Record", Kind::kPress, "onButtonRecord");
        add("Rewind", Kind::kWind, "rewind");
        add("Forward", Kind::kWind, "forward");
        add("Fast Rewind", Kind::kWind, "fastRewind");
        add("Fast Forward", Kind::kWind, "fastForward");
        add("Jog Left", Kind::kPress, "jogLeft");
        add("Jog Right", Kind::kPress, "jogRight");
        add("Return to Zero", Kind::kReturnToZero);
        add("Goto End", Kind::kGotoEnd);
        add("Cycle", Kind::kCycle, "cycle");
        add("AutoPunch In", Kind::kToggle, "punchIn");
        add("AutoPunch Out", Kind::kToggle, "punchOut");
        add("Nudge Up", Kind::kPress, "nudgeUp");
        add("Nudge Down", Kind::kPress, "nudgeDown");
        add("Nudge Frame Up", Kind::kPressRelease, "nudgeFrameUp");
        add("Nudge Frame Down", Kind::kPressRelease, "nudgeFrameDown");
        add("Step Bar", Kind::kPress, "stepBar");
        add("Step Back Bar", Kind::kPress, "stepBackBar");
        add("Fire", Kind::kFire);
        add("To Left Locator", Kind::kPress, "toLeftLocator");
        add("To Right Locator", Kind::kPress, "toRightLocator");
        add("Locate Next Marker", Kind::kPressRelease, "gotoNextMarker");
        add("Locate Previous Marker", Kind::kPressRelease, "gotoPrevMarker");
        add("Play to Next Marker", Kind::kPlayToNextMarker);
        add("Set Left Locator", Kind::kPress, "setLeftLocator");
        add("Set Right Locator", Kind::kPress, "setRightLocator");
        add("Insert Marker", Kind::kInsertMarker);
        add("Insert Cycle Marker", Kind::kInsertCycleMarker);
        add("Restart", Kind::kRestart);
        add("Use External Sync", Kind::kSwitchUnmodified, "syncActive");
        add("Metronome On", Kind::kSwitchUnmodified, "metronomeOn");
        add("Precount On", Kind::kSwitchUnmodified, "precountOn");
        add("Mastertrack On/Off", Kind::kSwitchUnmodified, "masterOn");
        add("Start Record at Left Locator", Kind::kCheckToggle, "recordFromLeftLocator");
        add("Exchange Time Formats", Kind::kPressRelease, "swapTimeFormats");
        add("Project Synchronization Setup", Kind::kOpenWindow, "SyncDialog");
        add("Metronome Setup", Kind::kOpenWindow, "MetronomeSetup");
        add("Edit Mode", Kind::kEditMode, "editMode");
        add("Use Pre-/Post-Roll", Kind::kUsePrePostRoll);
        add("Use PreRoll", Kind::kCheckToggle, "usePreRoll");
        add("Use PostRoll", Kind::kCheckToggle, "usePostRoll");
        add("Input Tempo", Kind::kPassToTransportWindow);
        add("Input Left Locator", Kind::kPassToTransportWindow);
        add("Input Right Locator", Kind::kPassToTransportWindow);
        add("Input Position", Kind::kInputPosition);
        add("Retrospective Record", Kind::kRetrospectiveRecord);
        add("Return to Start Position", Kind::kReturnToStart);
        // Rows whose name the prefix rules read ("To Marker 3", "Recall Cycle Marker 1", ...), and
        // rows that only another receiver acts on, are known by their row alone.
        for (const auto& row : kRows) {
            Command& command = table[row.name];
            command.row = true;
            if (command.kind != Kind::kRowOnly || command.parameter)
                continue;
            const std::string_view name(row.name);
            if (name.starts_with("Recall Cycle Marker "))
                command = Command{Kind::kRecallCycleMarker, nullptr, std::atoi(row.name + 20), true};
        }
        // The toggles whose state marks their menu items.
        for (const char* name : {"Cycle", "Use External Sync", "Metronome On", "Precount On", "Edit Mode",
                                 "Use PreRoll", "Use PostRoll", "Mastertrack On/Off", "Start Record at Left Locator"})
            table[name].checkMark = true;
        return table;
    }();
    return s_table;
}

const Command* findCommand(const char* name)
{
    const auto& table = commands();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

// The decimal number from the given character on, as the prefix rules read it: blanks skipped, then
// digits up to the first other character; 0 when there is none or it does not fit an int32.
int32_t numberFrom(const char* name, size_t offset)
{
    if (std::strlen(name) <= offset)
        return 0;
    const char* c = name + offset;
    while (*c == ' ')
        ++c;
    int64_t n = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        n = n * 10 + (*c - '0');
        if (n > INT32_MAX)
            return 0;
    }
    return static_cast<int32_t>(n);
}

// The action under "Action": category and name through IAction; the GAction behind it (for its
// attributes) when there is one.
struct ActionView {
    const char* category = nullptr;
    const char* name = nullptr;
    GAction* action = nullptr;
};

bool readAction(FMessage& message, ActionView& view)
{
    CmObject* object = message.getObjectArg("Action");
    if (!object)
        return false;
    // The command manager's actions are GActions; other senders' answer IAction.
    if (auto* action = castTo<GAction>(object)) {
        view.action = action;
        view.category = action->getCategory().getText();
        view.name = action->getName().getText();
        return true;
    }
    void* found = nullptr;
    if (object->queryInterface(IAction::iid, &found) == Orvantide::kResultOk && found) {
        auto* face = static_cast<IAction*>(found);
        view.category = face->getCategory();
        view.name = face->getName();
        face->release();
    }
    return view.category && view.name;
}

class Interpreter {
public:
    Interpreter(TransportDevice& device, FMessage& message, const ActionView& action)
        : m_device(device), m_message(message), m_action(action)
    {
    }

    int32_t canInterpret(const Command* command)
    {
        if (!command)
            return 0;
        const char* name = m_action.name;
        if (command->kind == Kind::kPanel) {
            const bool open = s_hooks.isWindowOpen && s_hooks.isWindowOpen("TransportWindow");
            if (s_hooks.setMenuCheck)
                s_hooks.setMenuCheck(TransportCommands::kPanelMenuTag, open, name);
            return 1;
        }
        if (command->checkMark) {
            // Refreshed at every ask, so that the menus follow changes made elsewhere.
            if (UValue* value = find(command->parameter); value && s_hooks.setMenuCheck)
                s_hooks.setMenuCheck(value->getTag(), value->getValue() != 0, name);
            return 1;
        }
        if (command->kind == Kind::kRetrospectiveRecord)
            return s_hooks.retrospectiveRecord ? s_hooks.retrospectiveRecord(false) : 0;
        return command->row || command->kind == Kind::kOpenWindow ? 1 : 0;
    }

    int32_t interpret(const Command* command)
    {
        const char* name = m_action.name;
        if (!command || command->kind == Kind::kRowOnly) {
            // The numbered rows, and by the same rules numbers that no row carries.
            if (std::strncmp(name, "Set Marker", 10) == 0) {
                if (const int32_t n = numberFrom(name, 10); n > 0 && m_device.getMarkerTrack())
                    m_device.setMarker(n);
                return 1;
            }
            if (std::strncmp(name, "To Marker", 9) == 0) {
                if (const int32_t n = numberFrom(name, 10); n > 0)
                    m_device.toMarker(n);
                return 1;
            }
            if (std::strncmp(name, "To Cycle Marker", 15) == 0) {
                if (const int32_t n = numberFrom(name, 16); n > 0)
                    m_device.toCycleMarker(n);
                return 1;
            }
            return 0;
        }
        switch (command->kind) {
        case Kind::kRowOnly:
            return 0;
        case Kind::kPanel:
            (void)m_device.openSetup(nullptr);
            return 1;
        case Kind::kStartStop:
            if (value("stop") == 0)
                press("stop", 1);
            else
                press("start", 1);
            return 1;
        case Kind::kWind:
            wind(command->parameter);
            return 1;
        case Kind::kPress:
            press(command->parameter, 1);
            return 1;
        case Kind::kPressRelease:
            press(command->parameter, 1);
            if (UValue* v = find(command->parameter))
                v->setValue(0);
            return 1;
        case Kind::kToggle:
        case Kind::kCheckToggle:
            toggle(command->parameter);
            return 1;
        case Kind::kSwitchUnmodified:
            if (s_hooks.clearKeyModifiers)
                s_hooks.clearKeyModifiers();
            toggle(command->parameter);
            return 1;
        case Kind::kReturnToZero:
            returnToZero();
            return 1;
        case Kind::kGotoEnd:
            if (!s_hooks.offerToApplication || s_hooks.offerToApplication(m_message) == 0)
                gotoEnd();
            return 1;
        case Kind::kCycle:
            m_device.getTransportInterface()->setCycle(value("cycle") == 0);
            return 1;
        case Kind::kFire:
            if (m_action.action && m_action.action->getInt64Attribute("X") != 0)
                m_message.setInt64Arg("Time", m_action.action->getInt64Attribute("X"));
            return 1;
        case Kind::kToCycleMarker:
            m_device.toCycleMarker(command->number);
            return 1;
        case Kind::kRecallCycleMarker:
            m_device.recallCycleMarker(command->number);
            return 1;
        case Kind::kPlayToNextMarker:
            playToNextMarker();
            return 1;
        case Kind::kInsertMarker:
            if (Orvantide::IMarkerTrack* track = m_device.getMarkerTrack())
                track->setMarker(m_device.getDisplayTime().getSeconds(), -1);
            return 1;
        case Kind::kInsertCycleMarker:
            if (Orvantide::IMarkerTrack* track = m_device.getMarkerTrack())
                track->insertCycleMarker(m_device.getLeftLocatorTime().getSeconds(),
                                         m_device.getRightLocatorTime().getSeconds());
            return 1;
        case Kind::kRestart:
            press("stop", 1);
            press("stop", 1);
            press("start", 1);
            return 1;
        case Kind::kOpenWindow:
            openWindow(command->parameter);
            return 1;
        case Kind::kEditMode:
            toggle("editMode");
            if (value("editMode") != 0) {
                Orvantide::IPtr<GCommand> grab =
                    Orvantide::IPtr<GCommand>::adopt(new GCommand("Transport", "Locate Selection Grab", nullptr));
                (void)grab->fire(0);
            }
            return 1;
        case Kind::kUsePrePostRoll: {
            const int32_t on = value("usePreRoll") == 0 ? 1 : 0;
            press("usePreRoll", on);
            press("usePostRoll", on);
            return 1;
        }
        case Kind::kPassToTransportWindow:
            if (CmObject* window = openWindow("TransportWindow"))
                (void)window->notify(m_message);
            return 1;
        case Kind::kInputPosition:
            if (s_hooks.isWindowOpen && s_hooks.isWindowOpen("TransportWindow")) {
                if (CmObject* window = openWindow("TransportWindow"))
                    (void)window->notify(m_message);
            } else {
                (void)openWindow("TransportPopup");
            }
            return 1;
        case Kind::kRetrospectiveRecord:
            return s_hooks.retrospectiveRecord ? s_hooks.retrospectiveRecord(true) : 0;
        case Kind::kReturnToStart:
            m_device.locate(m_device.getStartPosition(), TransportDevice::kLocateOrdinary);
            return 1;
        }
        return 0;
    }

private:
    UValue* find(const char* parameter) { return parameter ? m_device.findValue(parameter) : nullptr; }
    int32_t value(const char* parameter)
    {
        UValue* v = find(parameter);
        return v ? v->getValue() : 0;
    }
    // As a control sets it: stored and sent, so the device reacts even to an unchanged number.
    void press(const char* parameter, int32_t state)
    {
        if (UValue* v = find(parameter)) {
            v->setValueAndSend(state);
            return;
        }
        pressUnnamed(parameter, state);
    }
    void toggle(const char* parameter)
    {
        if (UValue* v = find(parameter))
            v->setValueAndSend(v->getValue() != 0 ? 0 : 1);
    }
    // The locator buttons outside the parameter table, when the device does not answer them by
    // name: what their reactions do.
    void pressUnnamed(const char* parameter, int32_t state)
    {
        if (state == 0 || !parameter)
            return;
        const std::string_view name(parameter);
        if (name == "toLeftLocator")
            m_device.locate(m_device.getLeftLocatorTime(), TransportDevice::kLocateOrdinary);
        else if (name == "toRightLocator")
            m_device.locate(m_device.getRightLocatorTime(), TransportDevice::kLocateOrdinary);
        else if (name == "setLeftLocator" || name == "setRightLocator") {
            auto* locator = static_cast<TTimeValue*>(find(name == "setLeftLocator" ? "cycleLeftTime" : "cycleRightTime"));
            if (locator)
                (void)locator->commitTime(m_device.getDisplayTime());
        }
    }
    void wind(const char* parameter)
    {
        UValue* v = find(parameter);
        if (!v)
            return;
        const int64_t packedKey = m_action.action ? m_action.action->getInt64Attribute("KeyCommand") : 0;
        if (packedKey == 0) {
            v->setValueAndSend(v->getValue() != 0 ? 0 : 1);
            return;
        }
        if (v->getValue() != 0) {
            v->setValueAndSend(0);
            return;
        }
        v->setValueAndSend(1);
        if (s_hooks.waitForKeyRelease)
            s_hooks.waitForKeyRelease(packedKey);
        v->setValueAndSend(0);
    }
    void returnToZero()
    {
        const double zero = m_device.getDisplayZero().getSeconds();
        const double position = m_device.getTime().getSeconds();
        double target = 0.0;
        if (zero < 0.0) {
            const double displayedZero = -zero;
            target = position <= displayedZero && position != 0.0 ? 0.0 : displayedZero;
        }
        m_device.locate(TTime(gSecondsDomain, target), TransportDevice::kLocateOrdinary);
    }
    void gotoEnd()
    {
        auto* time = static_cast<TTimeValue*>(find("time"));
        if (!time)
            return;
        TTime end(gSecondsDomain, 0.0);
        time->getMaximum(end);
        m_device.locate(end, TransportDevice::kLocateOrdinary);
    }
    void playToNextMarker()
    {
        Orvantide::IMarkerTrack* track = m_device.getMarkerTrack();
        if (!track)
            return;
        auto* engine = dynamic_cast<TGTransport*>(m_device.getTransportTarget());
        double next = m_device.getTime().getSeconds();
        if (track->getNeighbourMarker(Orvantide::IMarkerTrack::kNext, next) && engine)
            engine->setStopTime(next, true);
        if (engine && engine->getEngineState() != TGTransport::EngineState::kRunning)
            (void)engine->transportStarted();
    }
    CmObject* openWindow(const char* name)
    {
        const auto& hooks = TransportDevice::hooks();
        return hooks.openWindow ? hooks.openWindow(name, &m_device) : nullptr;
    }

    TransportDevice& m_device;
    FMessage& m_message;
    const ActionView& m_action;
};

} // namespace commandtable
} // namespace


void TransportCommands::setHooks(const Hooks* hooks)
{
    commandtable::s_hooks = hooks ? *hooks : Hooks{};
}

const TransportCommands::Hooks& TransportCommands::hooks()
{
    return commandtable::s_hooks;
}

const GCommandManager::DefaultKey* TransportCommands::defaultKeys()
{
    return commandtable::kRows;
}

void TransportCommands::registerDefaultKeys(GCommandManager& manager)
{
    manager.registerDefaultKeys(commandtable::kRows, kRowCount);
}

bool TransportCommands::isRow(const char* name)
{
    const commandtable::Command* command = name ? commandtable::findCommand(name) : nullptr;
    return command && command->row;
}

int32_t TransportCommands::notify(TransportDevice& device, FMessage& message)
{
    const bool interpret = message.hasName("Interpret");
    if (!interpret && !message.hasName("CanInterpret"))
        return 0;
    commandtable::ActionView action;
    if (!commandtable::readAction(message, action) || std::strcmp(action.category, kCategory) != 0)
        return 0;
    const commandtable::Command* command = commandtable::findCommand(action.name);
    commandtable::Interpreter interpreter(device, message, action);
    return interpret ? interpreter.interpret(command) : interpreter.canInterpret(command);
}
