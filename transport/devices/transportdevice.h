#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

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

class TGTransport;
class TQozSlave;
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
    // A committed parameter: the device's reaction.
    void update(CmObject* sender, int32_t message) override;
    // "Idle", "EndEdit", "DisplayMessage", "UpdateValue"; 0 for anything else.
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

    // --- playing state, as the engine's notices leave it
    bool isPlaying() const { return m_playing; }
    // While set, switching cycle on through the component face is refused.
    void setOneButtonRecordArmed(bool armed) { m_oneButtonRecordArmed = armed; }
    bool isMachineControlActive() const { return false; }

    // --- the displayed position
    // Shows a position without locating: displayTime := the position, the displays are told, and
    // the display holds it for 2 s of transport clock time.
    void showPosition(const TTime& position, bool fromSync);
    double getDisplayHold() const { return m_displayHold; }
    // Any thread (the synchronisation readers): the latest position waits for the idle tick, which
    // shows it.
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

    const TTime& getTime() const { return m_time.getTime(); }
    const TTime& getDisplayTime() const { return m_displayTime.getTime(); }
    const TTime& getLeftLocatorTime() const { return m_cycleLeftTime.getTime(); }
    const TTime& getRightLocatorTime() const { return m_cycleRightTime.getTime(); }
    const TTime& getPreRollTime() const { return m_preRoll.getTime(); }
    const TTime& getPostRollTime() const { return m_postRoll.getTime(); }
    const TTime& getStartPosition() const { return m_startPosition; }
    UValue& getPrerollingValue() { return m_prerolling; }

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
    void applyActivity();
    static void gatherBump(std::atomic<int32_t>& pending, int32_t n);
    static void applyBump(UIntValue& meter, int32_t n);
    void readConstructionSettings();
    // The device of the studio whose node name the setting gives; null for none or "None".
    PDevice* findSettingDevice(const char* name);
    // A reacting set of a format parameter from a stored code; false for a code that is no format.
    bool commitFormat(TTimeFormatValue& value, uint32_t code);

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
    int32_t m_machineStep = 0;
    std::vector<Orvantide::ITransportDisplay*> m_displays; // borrowed
    std::vector<TQozSlave*> m_qozSlaves;                    // one reference each
    TransportPart m_transportPart{this};
    bool m_registered = false; // the program's device, known to the engine and the time values

    // The largest bump asked for since the last idle tick; 0 for none.
    std::atomic<int32_t> m_pendingInBump{0};
    std::atomic<int32_t> m_pendingOutBump{0};
};
