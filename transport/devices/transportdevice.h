#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/value/ualphavalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalue.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pparamdesc.h"
#include "transport/devices/itransportdevice2.h"
#include "transport/time/itimedisplaysettings.h"
#include "transport/time/itransportdevicelink.h"
#include "transport/time/tprerollvalue.h"
#include "transport/time/tsignaturevalue.h"
#include "transport/time/ttempovalue.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomainvalue.h"
#include "transport/time/ttimeformatvalue.h"
#include "transport/time/ttimeproxyvalue.h"
#include "transport/time/ttimevalue.h"

class IController;
class IShuttleClockProvider;
class ITransport;
class ITransportControlMaster;
class TGTransport;
class TQozSlave;
namespace Orvantide {
class IMarkerTrack;
}
namespace platform {
class Settings;
}

// The studio device "Transport": one observable parameter per transport button and display, through
// which menus, key commands, remote controls, panels and components drive and watch the transport
// engine. A plain set of a parameter only tells the controls that show it; a reacting set (the
// value's component face, or an edit that ends) also commits the value, whose target (this device)
// then reacts at once, also when the number did not change.
//
// One per program, reachable through instance(); never stored with the studio setup. The device
// tells the engine of itself (ITransportDeviceLink) and the time values of its display offsets and
// primary format (ITimeDisplaySettings) while it lives, and withdraws both before it goes.
//
// Threads: everything runs on the user-interface thread, except the MIDI activity bumps, which any
// thread may call: they gather in atomics that the idle tick applies, so that values (whose
// dependents are controls) only ever change on the user-interface thread.
class TransportDevice : public PDevice, public ITransportDeviceLink, public ITimeDisplaySettings {
    CM_DECLARE_CLASS(TransportDevice, PDevice)
public:
    static constexpr int32_t kParameterCount = 66;
    // Set through the integer setter, this one is ignored.
    static constexpr int32_t kTagTimeDomain = 4104;

    // The project record's version words; the older one ends after the sync switch.
    static constexpr uint32_t kProjectVersion0 = 0x54320000;
    static constexpr uint32_t kProjectVersion1 = 0x54320001;

    static constexpr int32_t kRecordModeCount = 3; // "Normal", "Merge", "Replace"

    // The machine flag bits.
    static constexpr int32_t kMachineAllowCycle = 0x1;
    static constexpr int32_t kMachineFollowsJog = 0x2;
    static constexpr int32_t kMachineFollowsMouse = 0x4;
    static constexpr int32_t kMachineSendStill = 0x8;
    static constexpr int32_t kMachineSendShuttle = 0x10;

    // Reasons for locate: machine control sends 0 and 2 to 5 to the machine and the engine, 9 to
    // the machine only.
    static constexpr int32_t kLocateOrdinary = 0;
    static constexpr int32_t kLocateFromProject = 7;
    static constexpr int32_t kLocateMachineNudge = 9;

    // Keyboard modifiers as the studio host reports them.
    static constexpr int32_t kModifierShift = 1;
    static constexpr int32_t kModifierCtrl = 4;

    // What the device asks of the window system and of the libraries above it, which fill these in
    // when they start; a missing hook does nothing (a window asked for is not there).
    struct Hooks {
        void (*addIdleReceiver)(CmObject* receiver) = nullptr;
        void (*removeIdleReceiver)(CmObject* receiver) = nullptr;
        // The open window or dialog registered under the name ("TransportWindow", "SyncDialog",
        // "MetronomeSetup"), opened for the device when it is not open; null when there is none.
        CmObject* (*openWindow)(const char* name, TransportDevice* device) = nullptr;
        // The MIDI setup's auto-quantize value; null while there is none.
        UValue* (*autoQuantizeValue)() = nullptr;
        // The transport commands' answer to "CanInterpret" and "Interpret"; 0 when not handled.
        int32_t (*interpretCommand)(TransportDevice* device, FMessage& message) = nullptr;
    };
    // Null: none. The hooks are copied.
    static void setHooks(const Hooks* hooks);
    static const Hooks& hooks();

    // engine: the transport engine the device drives and tells of itself (not owned; it must
    // outlive the device). Null: the device drives nothing.
    // settings: the store that holds the "Transport" section (not owned); null: the user's store.
    explicit TransportDevice(TGTransport* engine, platform::Settings* settings = nullptr);
    // Over the program's engine (TGTransport::instance()).
    TransportDevice();
    // Member-wise, but the copy is neither the program's device nor known to the engine.
    TransportDevice(const TransportDevice& other);
    TransportDevice& operator=(const TransportDevice&) = delete;
    ~TransportDevice() override;

    // ITransportDevice2 and ITransportDevice answer the component face; others as a device.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return PDevice::addRef(); }
    uint32_t release() override { return PDevice::release(); }
    // The component face, sharing the device's reference count; no reference added.
    Orvantide::ITransportDevice2* getTransportInterface() { return &m_transportPart; }

    // The program's device, or null before it is made and after it is gone.
    static TransportDevice* instance();

    // --- device node
    PParamAnswer parameterQuery(int32_t query, int32_t tagOrIndex, const char* key) override;
    void setParameterInt(int32_t tag, int32_t value) override;
    // A committed parameter: the device's reaction; the engine's state change (1): the parameters
    // mirror it.
    void update(CmObject* sender, int32_t message) override;
    // "Idle", "EndEdit", "DisplayMessage", "UpdateValue", "CanInterpret" and "Interpret"; 0 for
    // anything else.
    int32_t notify(FMessage& message) override;
    UValue* findValue(const char* name) override;

    // --- the studio's operations
    // Starts the engine's clock unless it runs, follows the engine, takes the engine's formats, looks
    // up the synchronisation devices and reads the "Transport" settings. True.
    bool activate() override;
    // Switches synchronisation off, stops following the engine and stops its clock. True.
    bool deactivate() override;
    // Writes the switches and formats to the "Transport" settings.
    void applyDriverSettings() override;
    // Looks the synchronisation devices up again by the names the settings give, and switches
    // synchronisation on again when it was on. True.
    bool readSyncSources();

    // --- the program-wide preferences of the "Transport" page
    static bool returnsToStartOnStop();
    static bool deactivatesPunchInOnStop();
    static bool stopsAfterAutomaticPunchOut();
    static bool stopsPlaybackWhileWinding();
    // Offers the four preferences and "Show Timecode Subframes" to the preferences registry.
    static void offerPreferences();

    // The settings section the device reads and writes.
    static std::string settingsSection();

    // --- project data: nothing is applied unless the whole record was read
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // --- ITransportDeviceLink
    bool isRecordAtStart() override;
    void clearPrerolling() override;
    double getDisplayedTime() override;
    void displayFormatChanged() override;

    // --- ITimeDisplaySettings
    void getDisplayOffset(TTime& offset) override;
    int32_t getBarOffset() override { return m_barOffset; }
    CmObject* getTimeFormatParameter() override { return &m_timeFormat; }

    // --- offsets; the active project sets them
    // Unchanged: nothing. Otherwise stored, the primary format marked changed, and a running
    // synchronisation switched off and on again. True.
    bool setTimecodeOffset(const TTime& offset);
    const TTime& getTimecodeOffset() const { return m_timecodeOffset; }
    // The offset in seconds for other threads (the timecode generator's timer); the UI thread's
    // setTimecodeOffset keeps it in step.
    double getTimecodeOffsetSeconds() const { return m_timecodeOffsetSeconds.load(std::memory_order_relaxed); }
    void addTimecodeOffset(TTime& time) const;
    // Subtracts the offset and wraps the result below 24 hours (29.97 fps counts a day of 30 fps
    // frames). False, the time unchanged, when it is not finite.
    [[nodiscard]] bool removeTimecodeOffset(TTime& time) const;
    // Each marks every time parameter changed when the value differs. True.
    bool setDisplayOffset(const TTime& offset);
    bool setBarOffset(int32_t bars);

    // --- synchronisation
    // On: the timecode source hears "SyncActivate", then the machine control device
    // "TransportActivate"; off: "SyncDeactivate" and "TransportDeactivate". A missing device is
    // skipped. Last the switch takes the state (plainly).
    void setSyncActive(bool on);
    // Borrowed devices; null for none.
    void setSyncDevices(PDevice* timecodeSource, PDevice* machineControl);

    // Looks the synchronisation devices up again, switches synchronisation off and on again as it
    // was, and starts again when the transport played. Allows the frame-rate question again. True.
    bool reconnectSync();
    // The device chosen as timecode source by the settings, or null (borrowed).
    PDevice* getTimecodeSource() const { return m_timecodeSource; }
    // The store the device reads its section from (not owned).
    platform::Settings* getSettings() const { return m_settings; }

    // --- what the device drives
    // Start, stop, locate and locator commands go to the target; null restores the engine's face.
    void setTransportTarget(ITransport* target);
    ITransport* getTransportTarget() const { return m_target; }
    // An external machine while machine control drives it; null for none.
    void setMachineSlave(ITransportControlMaster* slave) { m_machineSlave = slave; }
    ITransportControlMaster* getMachineSlave() const { return m_machineSlave; }
    // Null installs the shared default provider; the installed one gets the shuttle value.
    void setScrubClockProvider(IShuttleClockProvider* provider);
    IShuttleClockProvider* getScrubClockProvider() const { return m_scrubProvider; }
    // Borrowed; it hears "Activate" when the click or the precount is on, else "Deactivate".
    void setMetronome(PDevice* metronome);
    PDevice* getMetronome() const { return m_metronome; }
    // The active project's marker track (one reference held) or null.
    void setMarkerTrack(Orvantide::IMarkerTrack* track);
    Orvantide::IMarkerTrack* getMarkerTrack() const { return m_markerTrack; }
    // Controllers findValue asks after the device's own values, in the order added (borrowed).
    void addSubController(IController* controller);
    void removeSubController(IController* controller);
    // Opens the transport window for no name (through the window system's hook); null with a name.
    CmObject* openSetup(const char* name);
    // Tests drive the engine without its thread: the wait for the engine's command queue then runs
    // this instead (which ticks the test's clock). Empty: the engine's own wait.
    void setCommandWait(std::function<void()> wait) { m_commandWait = std::move(wait); }

    // --- playing state, as the engine's notices leave it
    bool isPlaying() const { return m_playing; }
    // Recording, or counting in to record.
    bool isRecordingState() const { return m_recording; }
    bool isCountingIn() const { return m_countIn; }
    bool isWindingForward() const { return m_windingForward; }
    bool isWindingBackward() const { return m_windingBackward; }
    // While set, switching cycle on through the component face is refused.
    void setOneButtonRecordArmed(bool armed) { m_oneButtonRecordArmed = armed; }
    bool isOneButtonRecordArmed() const { return m_oneButtonRecordArmed; }
    bool isMachineControlActive() const { return m_machineSlave != nullptr; }
    int32_t getMachineStep() const { return m_machineStep; }

    // --- transport operations
    // Maps the position to the project and locates there (the time value follows). True.
    bool locate(const TTime& position, int32_t reason);
    // The play order's jumps: the engine locates and resumes; with machine control a running
    // transport stops, locates and starts again.
    void locateForJump(const TTime& position);
    // Switches cycle off and on again as a control would; false when it is off.
    bool reapplyCycle();
    // The project's length: the maximum of the position values.
    void setLength(const TTime& length);
    // Takes the frame rate (code) for the frame formats shown and for the engine, synchronisation
    // switched off and on around it; nothing when the engine has it already.
    void switchFrameRate(int32_t code);
    // Both the domain and the primary format take the code, each reacting.
    void setDisplayFormat(int32_t code);
    void setCycleRange(const TTime& left, const TTime& right, bool startPlayback);
    void setPunchOutTime(const TTime& time) { m_punchOutTime.commitTime(time); }
    void setPreRollTime(const TTime& time) { m_preRoll.commitTime(time); }
    void setPostRollTime(const TTime& time) { m_postRoll.commitTime(time); }
    // The position whose display reads zero: timecode offset minus display offset.
    const TTime& getDisplayZero();
    void toMarker(int32_t n);
    void setMarker(int32_t n);
    void toCycleMarker(int32_t n);
    void recallCycleMarker(int32_t n);
    // Steps the position by n frames of the project's frame rate, snapped to a whole frame first.
    void nudgeFrames(int32_t n);

    // --- wind settings (the wind speed page edits them)
    double getWindSpeed() const { return m_windSpeed; }
    void setWindSpeed(double speed) { m_windSpeed = speed; }
    double getFastWindFactor() const { return m_fastWindFactor; }
    void setFastWindFactor(double factor) { m_fastWindFactor = factor; }
    // 1 adjusts to the zoom, 0 a fixed speed.
    int32_t getWindMode() const { return m_windMode; }
    void setWindMode(int32_t mode) { m_windMode = mode; }

    // --- the displayed position
    // Shows a position without locating: displayTime := the position, the displays are told, and
    // the display holds it for 2 s of transport clock time. With machine control (not from a sync
    // reader, not winding forward, "machfollowsmouse" set) the machine locates instead.
    void showPosition(const TTime& position, bool fromSync);
    double getDisplayHold() const { return m_displayHold; }
    // Transport clock time until which the display keeps its position; 0 ends a hold.
    void setDisplayHold(double clockTime) { m_displayHold = clockTime; }
    // Any thread (the synchronisation readers): the latest position waits for the idle tick, which
    // shows it (not while the device winds locally for the machine).
    void showSyncPosition(const TTime& position);
    // Any thread: a frame rate a synchronisation reader found; the idle tick takes it up. True when
    // it was already pending.
    bool setDetectedFrameRate(int32_t code);
    int32_t getDetectedFrameRate() const { return m_detectedFrameRate.load(std::memory_order_relaxed); }

    // Shows the text on the transport panel ("message") when the user-interface thread's queue
    // delivers it; any thread.
    void displayMessage(const char* text);

    // --- displays and Qoz clients (component face)
    void addDisplay(Orvantide::ITransportDisplay* display);
    void removeDisplay(Orvantide::ITransportDisplay* display);
    void addQozClient(Orvantide::IQozTransportClient* client);
    // Releases every slave of the client.
    void removeQozClient(Orvantide::IQozTransportClient* client);
    int32_t countQozSlaves() const { return static_cast<int32_t>(m_qozSlaves.size()); }

    // --- MIDI activity; any thread. The idle tick applies what gathered: a meter below n becomes
    // its value plus n, up to 127.
    void bumpMidiInActivity(int32_t n);
    void bumpMidiOutActivity(int32_t n);

    // --- record modes and switches
    int32_t getRecordMode() const { return m_recordMode.getValue(); }
    int32_t getCycleRecordMode() const { return m_cycleRecordMode.getValue(); }
    bool isEditMode() const { return m_editMode.getValue() != 0; }
    int32_t getMachineFlags() const { return m_machineFlags; }
    void setMachineAllowCycle(bool on) { setMachineFlag(kMachineAllowCycle, on); }
    void setMachineFollowsJog(bool on) { setMachineFlag(kMachineFollowsJog, on); }
    void setMachineSendStill(bool on) { setMachineFlag(kMachineSendStill, on); }
    void setMachineSendShuttle(bool on) { setMachineFlag(kMachineSendShuttle, on); }
    void setMachineFollowsMouse(bool on) { setMachineFlag(kMachineFollowsMouse, on); }
    // The synchronisation readers' lock, drop-out and inhibit settings, as the sync settings edit them.
    int32_t getLockFrames() const { return m_lockFrames; }
    void setLockFrames(int32_t frames) { m_lockFrames = frames; }
    int32_t getDropOutFrames() const { return m_dropOutFrames; }
    void setDropOutFrames(int32_t frames) { m_dropOutFrames = frames; }
    int32_t getInhibitMilliseconds() const { return m_inhibitMilliseconds; }
    void setInhibitMilliseconds(int32_t milliseconds) { m_inhibitMilliseconds = milliseconds; }
    // Clears "machallowcycle", "machsendstill" and "machsendshuttle"; sets the other two.
    void resetMachineFlags() { m_machineFlags = kMachineFollowsJog | kMachineFollowsMouse; }
    // Writes the five flags to the "Transport" settings.
    void storeMachineFlags();

    const TTime& getTime() const { return m_time.getTime(); }
    const TTime& getDisplayTime() const { return m_displayTime.getTime(); }
    const TTime& getLeftLocatorTime() const { return m_cycleLeftTime.getTime(); }
    const TTime& getRightLocatorTime() const { return m_cycleRightTime.getTime(); }
    const TTime& getPreRollTime() const { return m_preRoll.getTime(); }
    const TTime& getPostRollTime() const { return m_postRoll.getTime(); }
    const TTime& getStartPosition() const { return m_startPosition; }
    UValue& getPrerollingValue() { return m_prerolling; }
    // The shuttle value (0 to 1000, 500 at rest) the scrub clock providers receive.
    UAlphaValue& getShuttleValue() { return m_shuttle; }

private:
    // The parameter table (kParameterCount rows, in the order remote descriptions rely on).
    static const PParamDesc* parameterTable();
    // Binds the further momentary values (locator and marker buttons) to the device.
    void bindMomentaryValues();
    void configureValues();
    void markTimeParametersChanged();
    // The pre-roll and post-roll amounts are editable exactly while their switches are on.
    void applyRollSwitches();
    void applyProjectSettings();
    // The bumps gathered since the last tick; true for each meter that had one: it does not fall in
    // this tick, so that a bump shows for a tick as it did when it was applied at once.
    void applyActivity(bool& inBumped, bool& outBumped);
    static void gatherBump(std::atomic<int32_t>& pending, int32_t n);
    static void applyBump(UIntValue& meter, int32_t n);
    void readConstructionSettings();
    // The device of the studio whose node name the setting gives; null for none or "None".
    PDevice* findSettingDevice(const char* name);
    // The studio's device of that node name (not this one); null when there is none.
    PDevice* findDeviceNamed(const char* name);
    // A reacting set of a format parameter from a stored code; false for a code that is no format.
    bool commitFormat(TTimeFormatValue& value, uint32_t code);
    void setMachineFlag(int32_t bit, bool on);

    // --- reactions (transportdevicereactions.cpp)
    void valueChanged(UValue* value);
    void stateMirror();
    void idleTick(bool inBumped, bool outBumped);
    void refreshButtons();
    void countInStart();
    void countInStop();
    void recordChanged();
    void startChanged();
    void stopChanged();
    void windChanged(int32_t tag);
    void recordPressed();
    void oneButtonRecord();
    void cycleChanged();
    void timeChanged();
    void nudge(int32_t direction);
    void stepBar(bool forward);
    void timeFormatChanged();
    void swapTimeFormats();
    void tempoChanged();
    void signatureChanged();
    void locatorChanged(bool left);
    void syncChanged();
    void metronomeChanged();
    void precountChanged();
    void masterChanged();
    void rollSwitchChanged(bool preRoll);
    bool markerButton(int32_t tag);
    void machineCycleStep();
    void frameRateCheck();
    // The start of the bar that holds the position one tick after p; p unchanged without bars.
    void precountStart(TTime& p);
    bool engineRuns() const;
    int32_t engineMode() const;
    bool modifierHeld(int32_t bits) const;
    bool winding() const { return m_windingForward || m_windingBackward; }
    // Through the program's command manager, when there is one.
    void runCommand(const char* category, const char* name);
    bool machineCycles() const;
    void tellMetronome(const char* name, int32_t state = -1);
    void tellMetronomeActivation();
    void waitForEngine();
    void targetLocate(const TTime& position);
    void targetStart();
    void targetStop();
    void releaseWindButton(UValue& button);
    // The right locator plus the post-roll when post-roll is on, in seconds.
    double punchOutStop() const;
    double preRollSeconds() const;

    // The component face: forwards to the device, shares its reference count.
    class TransportPart final : public Orvantide::InnerInterface<Orvantide::ITransportDevice2> {
    public:
        explicit TransportPart(TransportDevice* owner)
            : InnerInterface(*static_cast<PDeviceNode*>(owner)), m_owner(owner)
        {
        }
        bool start() override;
        bool stop() override;
        bool isPlaying() override { return m_owner->m_playing; }
        void setRecord(bool on) override { m_owner->m_record.setValueAndSend(on ? 1 : 0); }
        bool isRecording() override { return m_owner->m_record.getValue() != 0; }
        double getPosition() override { return m_owner->m_time.getTime().getSeconds(); }
        void setPosition(double seconds) override;
        double getDisplayPosition() override { return m_owner->m_displayTime.getTime().getSeconds(); }
        void setDisplayPosition(double seconds) override;
        void setCycleRange(double left, double right) override;
        double getCycleStart() override { return m_owner->m_cycleLeftTime.getTime().getSeconds(); }
        double getCycleEnd() override { return m_owner->m_cycleRightTime.getTime().getSeconds(); }
        void setCycle(bool on) override;
        bool isCycle() override;
        double getPreRoll() override { return m_owner->m_preRoll.getTime().getSeconds(); }
        void setPreRoll(double seconds) override { commitSeconds(m_owner->m_preRoll, seconds); }
        bool isPreRollOn() override { return m_owner->m_usePreRoll.getValue() != 0; }
        void setPreRollOn(bool on) override { m_owner->m_usePreRoll.setValueAndSend(on ? 1 : 0); }
        double getPostRoll() override { return m_owner->m_postRoll.getTime().getSeconds(); }
        void setPostRoll(double seconds) override { commitSeconds(m_owner->m_postRoll, seconds); }
        bool isPostRollOn() override { return m_owner->m_usePostRoll.getValue() != 0; }
        void setPostRollOn(bool on) override { m_owner->m_usePostRoll.setValueAndSend(on ? 1 : 0); }
        bool isPunchIn() override { return m_owner->m_punchIn.getValue() != 0; }
        void setPunchIn(bool on) override { m_owner->m_punchIn.setValueAndSend(on ? 1 : 0); }
        bool isPunchOut() override { return m_owner->m_punchOut.getValue() != 0; }
        void setPunchOut(bool on) override { m_owner->m_punchOut.setValueAndSend(on ? 1 : 0); }
        bool isSyncActive() override { return m_owner->m_syncActive.getValue() != 0; }
        void setSyncActive(bool on) override { m_owner->setSyncActive(on); }
        Orvantide::IValue2* findValue(const char* name) override;
        void addDisplay(Orvantide::ITransportDisplay* display) override { m_owner->addDisplay(display); }
        void removeDisplay(Orvantide::ITransportDisplay* display) override { m_owner->removeDisplay(display); }
        void addQozClient(Orvantide::IQozTransportClient* client) override { m_owner->addQozClient(client); }
        void removeQozClient(Orvantide::IQozTransportClient* client) override { m_owner->removeQozClient(client); }

    private:
        // A reacting set of a time value from seconds; a time that is not finite is refused.
        static void commitSeconds(TTimeValue& value, double seconds);
        TransportDevice* m_owner;
    };

    TGTransport* m_engine = nullptr; // not owned
    platform::Settings* m_settings = nullptr; // not owned
    bool m_following = false; // a dependent of the engine
    bool m_registeredHandler = false; // a command handler and idle receiver

    UValue m_start, m_stop, m_forward, m_rewind, m_fastForward, m_fastRewind;
    UValue m_returnToZero, m_gotoEnd, m_gotoNextMarker, m_gotoPrevMarker;
    UValue m_record, m_oneButtonRecord, m_nudgeUp, m_nudgeDown, m_stepBar, m_stepBackBar;
    UValue m_punchIn, m_punchOut, m_cycle;
    TTimeValue m_time;
    TTimeProxyValue m_time2;
    TTimeValue m_displayTime, m_punchInTime, m_punchOutTime, m_cycleLeftTime, m_cycleRightTime;
    TPrerollValue m_preRoll, m_postRoll;
    TTimeFormatValue m_timeFormat, m_timeFormat2;
    TTimeDomainValue m_timeDomain, m_timeDomain2;
    UValue m_swapTimeFormats;
    TTempoValue m_tempo;
    TSignatureValue m_signature;
    UValue m_syncActive;
    UStringValue m_message;
    UValue m_metronomeOn, m_precountOn, m_masterOn, m_editMode, m_usePreRoll, m_usePostRoll;
    UStringListValue m_recordMode, m_cycleRecordMode;
    UValue m_recordFromLeftLocator;
    UIntValue m_midiInActivity{0, 127}, m_midiOutActivity{0, 127};
    UValue m_markerButtonL, m_markerButtonR;
    UValue m_markerButtons[15];
    UValue m_markerWindow;
    // Outside the table.
    UValue m_toLeftLocator, m_toRightLocator, m_setLeftLocator, m_setRightLocator;
    UValue m_toMarker[12], m_setMarker[12];
    UValue m_jogLeft, m_jogRight, m_nudgeFrameUp, m_nudgeFrameDown, m_cycleRequest;
    UValue m_prerolling;

    TTime m_timecodeOffset;
    std::atomic<double> m_timecodeOffsetSeconds{0.0};
    TTime m_displayOffset;
    int32_t m_barOffset = 0;
    std::atomic<int32_t> m_detectedFrameRate{-1};
    double m_displayHold = 0.0; // transport clock time; 0: none
    // The latest sync position in seconds, and whether one waits.
    std::atomic<double> m_syncPosition{0.0};
    std::atomic<bool> m_syncPositionPending{false};
    TTime m_startPosition;
    PDevice* m_timecodeSource = nullptr; // borrowed
    PDevice* m_machineControl = nullptr; // borrowed
    int32_t m_dropOutFrames = 10;
    int32_t m_lockFrames = 3;
    int32_t m_inhibitMilliseconds = 500;
    int32_t m_machineFlags = kMachineFollowsJog | kMachineFollowsMouse;
    bool m_oneButtonRecordArmed = false;
    bool m_playing = false;
    bool m_recording = false;
    bool m_windingForward = false;
    bool m_windingBackward = false;
    bool m_countIn = false;
    bool m_machineWinding = false;
    bool m_startPending = false;
    bool m_recordPending = false;
    bool m_locateByMachine = false;
    bool m_localWind = false;
    bool m_frameRateQuestionSuppressed = false;
    int32_t m_machineStep = 0;
    double m_lastShownDisplay = -1.0;     // seconds; -1 makes the next idle tick refresh
    double m_lastCommittedDisplay = 0.0;  // seconds
    double m_windSpeed = 4.0;
    double m_fastWindFactor = 4.0;
    int32_t m_windMode = 1;
    UAlphaValue m_shuttle{0, 1000};
    IShuttleClockProvider* m_scrubProvider = nullptr; // never null after construction; borrowed
    ITransport* m_target = nullptr;                   // borrowed
    ITransportControlMaster* m_machineSlave = nullptr; // borrowed
    PDevice* m_metronome = nullptr;                   // borrowed
    Orvantide::IMarkerTrack* m_markerTrack = nullptr; // one reference
    std::vector<IController*> m_subControllers;      // borrowed
    std::function<void()> m_commandWait;
    TTime m_displayZero;
    std::vector<Orvantide::ITransportDisplay*> m_displays; // borrowed
    std::vector<TQozSlave*> m_qozSlaves;                    // one reference each
    TransportPart m_transportPart{this};
    bool m_registered = false; // the program's device, known to the engine and the time values

    // The largest bump asked for since the last idle tick; 0 for none.
    std::atomic<int32_t> m_pendingInBump{0};
    std::atomic<int32_t> m_pendingOutBump{0};
};
