#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/object/fstring.h"
#include "foundation/thread/flock.h"
#include "midi/channel/midichannelstate.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/parts/imiditrackdata.h"
#include "midi/channel/pmidichannel.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "project/mevent.h"
#include "project/mprojectplayer.h"
#include "project/mtrack.h"
#include "studio/devices/pdevicenode.h"
#include "studio/devices/psolohandler.h"
#include "transport/time/irecord.h"

class FMessage;
class MContext;
class MMidiTrack;
class PDrumMap;
class PMidiEvent;
struct MPlaySlice;

// The node that owns a MIDI track's two ports, so that devices between the track and its ports
// (drum maps) find the track from a port's owner.
class MMidiTrackPortNode : public PDeviceNode {
    CM_DECLARE_CLASS(MMidiTrackPortNode, PDeviceNode)
public:
    MMidiTrackPortNode() = default;
    MMidiTrackPortNode(MMidiTrack* track, const char* name) : PDeviceNode(name, name, nullptr), m_track(track) {}
    MMidiTrackPortNode(const MMidiTrackPortNode&) = delete;
    MMidiTrack* getTrack() const { return m_track; }
    void forgetTrack() { m_track = nullptr; }
    // What reaches the ports' owner about the track goes to the track.
    int32_t notify(FMessage& message) override;

private:
    MMidiTrack* m_track = nullptr;
};

// The track data object of a MIDI track: its engine MIDI channel, its "MIDI In" and "MIDI Out"
// ports, the output MIDI channel, bank, program and preset it sends, the drum map it names, the
// per-channel controller state it chases and resets, and the playback output that the MIDI player
// drives (play queue, output queue, activity meter). Until recording comes it answers IRecord and
// IMidiEventReceiver as a track that is never armed: what reaches its input goes to the recorder
// given at construction, else nowhere.
//
// Threads: settings, storage and connection belong to the user-interface thread. The player calls
// the output operations on the transport's clock thread; they work under MTrack's queue lock (the
// play lock), which the user-interface side takes too. The activity value is atomic.
class MMidiTrack : public MTrack,
                   public IRecord,
                   public IMidiEventReceiver,
                   public PSoloHandler,
                   public IMidiTrackData,
                   public IPlayerClient {
    CM_DECLARE_CLASS(MMidiTrack, MTrack)
public:
    // State flag bits.
    static constexpr int16_t kDrumMapUnbound = 0x0002;
    static constexpr int16_t kTransportRuns = 0x0010;
    static constexpr int16_t kMonitor = 0x0040;
    // Archive-mode bits that leave parts of the stored form out.
    static constexpr uint32_t kModeWithoutEngineChannel = 0x40;
    static constexpr uint32_t kModeWithoutChannel = 0x100;
    static constexpr uint32_t kModeWithoutPatch = 0x200;
    static constexpr uint32_t kModeWithoutInput = 0x400;
    // The root's keyed attribute holding the project's drum maps (a list of PDrumMap).
    static constexpr uint32_t kDrumMapsKey = mFourCC('D', 'M', 'A', 'P');
    static constexpr int16_t kInputPortKind = 3;
    static constexpr const char* kAllInputs = "All MIDI Inputs";
    // Flags of port events the track sends.
    static constexpr uint16_t kFlagReset = 0x0010;
    static constexpr uint16_t kFlagChased = 0x0110;
    static constexpr uint16_t kFlagByTrack = 0x0400;
    static constexpr uint16_t kFlagProjectTime = 0x0800;
    static constexpr uint16_t kFlagImmediate = 0x0200;
    static constexpr uint16_t kFlagThru = 0x0010;
    static constexpr uint16_t kFlagKeepLength = 0x0040;
    // The transport's record mode that replaces what a take covers.
    static constexpr int32_t kRecordModeReplace = 2;
    // Audition: a repeat of the last note within this many seconds of clock time is not sent again;
    // a deferred note-off goes out on "Idle" once the last audition is this old.
    static constexpr double kAuditionRepeat = 0.15;
    static constexpr double kAuditionRelease = 1.0;

    MMidiTrack();
    // recorder: takes what reaches the track's input while nothing records; null drops it. Not owned.
    MMidiTrack(const char* name, IMidiEventReceiver* recorder);
    // Every setting (channel state, bank, program, preset, drum-map name); new ports, no engine channel.
    MMidiTrack(const MMidiTrack& other);
    MMidiTrack& operator=(const MMidiTrack&) = delete;
    ~MMidiTrack() override;

    // The track whose port node this is; null for any other owner.
    static MMidiTrack* fromPortOwner(PDeviceNode* owner);
    // The program's MIDI tracks in order of creation (user-interface thread).
    static const std::vector<MMidiTrack*>& allTracks();
    // The transport's record mode (0 "Normal", 1 "Merge", 2 "Replace"), which the transport device
    // above this library answers; without a source the mode is "Normal".
    using RecordModeSource = int32_t (*)();
    static void setRecordModeSource(RecordModeSource source);
    static int32_t getRecordMode();

    using MTrack::isMuted;

    // ---- ports and engine channel
    PMidiOutput* getOutputPort() const override { return m_output; }
    PMidiInput* getInputPort() const override { return m_input; }
    PMidiChannel* getChannel() const override { return m_engineChannel; }
    PMidiChannel* getEngineChannel() const { return m_engineChannel; }
    // A PMidiChannel becomes the engine channel (referenced) and gets the track's ports; anything
    // else is MTrack's channel.
    bool setChannel(PDeviceNode* channel) override;
    void refresh() override { changed(1); }
    // The MIDI out port plays to the port alone (null: to nothing); a port identity connection makes
    // it the default of new MIDI tracks.
    void setOutputPort(PPort* port);
    // The MIDI in port hears the port alone (null: nothing).
    void setInputPort(PPort* port);

    // ---- settings
    int32_t getOutputChannel() const { return m_outputChannel; }
    int16_t getStateFlags() const { return m_stateFlags.load(); }
    const FString& getDrumMapName() const { return m_drumMapName; }
    PDrumMap* getDrumMap() const { return m_drumMap.get(); }
    // Binds the map (its name becomes the track's); the same map again only announces a change.
    // With a drum-map device kind installed, the map's device is put between the track and its
    // ports (or switched to the new map when the track has one already).
    void bindDrumMap(PDrumMap* map);
    // Takes the device out and releases it; keeps the name when it was read from storage and is
    // not bound yet.
    void unbindDrumMap();
    PDeviceNode* getDrumMapDevice() const { return m_drumMapDevice.get(); }
    // The device that maps a track's notes lives above MIDI: its library installs these at start-up.
    struct DrumMapDeviceHooks {
        // A new device for the map, already between the track and its ports; one reference.
        PDeviceNode* (*attach)(MMidiTrack& track, PDrumMap& map);
        void (*switchMap)(PDeviceNode& device, PDrumMap& map);
        // Gives the track its port connections back.
        void (*detach)(PDeviceNode& device, MMidiTrack& track);
    };
    static void setDrumMapDeviceHooks(const DrumMapDeviceHooks* hooks);
    int32_t getSoloFlags() const { return m_soloFlags; }
    void setSoloFlags(int32_t flags) { m_soloFlags = flags; }
    int16_t getInputKind() const { return m_inputKind; }
    const FString& getInputDeviceName() const { return m_inputDevice; }
    // Sends bank and program on the output port at once: CC 0 (bank MSB), CC 32 (bank LSB), then
    // the program change; on the output channel (0 when events keep their own). A device on the
    // port with a preset bank gets its preset recalled instead (the preset index, else its current
    // one), and nothing is sent.
    void sendBankProgram();

    // ---- IMidiTrackData
    int32_t getMidiChannel() const override { return m_outputChannel; }
    // Note-offs for held notes on the old channel first.
    void setMidiChannel(int32_t channel) override;
    // One after the channel of the track made just before this one, else the number of other
    // tracks, modulo 16.
    void chooseOutputChannel() override;
    int32_t getBank() const override { return m_bank; }
    void setBank(int32_t bank) override;
    int32_t getProgram() const override { return m_program; }
    void setProgram(int32_t program) override;
    int32_t getPresetIndex() const override { return m_presetIndex; }
    void setPresetIndex(int32_t index) override { m_presetIndex = index; }
    CmObject* getPresetObject() const override { return m_preset.get(); }
    void setPresetObject(Orvantide::IPtr<CmObject> preset) override { m_preset = std::move(preset); }
    // Monitoring on or off (flag 0x0040), as the engine channel's value 4001 says.
    void applyMonitor(int32_t state) override;
    // The engine channel's value 4001; false without an engine channel.
    bool isMonitoring() const { return (getStateFlags() & kMonitor) != 0; }
    void setMonitoring(bool on);
    // The engine channel's value 4002 (record enable), mirrored for the clock and input threads.
    bool isRecordEnabled() const { return m_recordEnabled.load(); }
    void setRecordEnabled(bool on);
    // The engine channel's monitor and record-enable values are mirrored as they change.
    void update(CmObject* sender, int32_t message) override;
    void applySolo(int32_t bits) override { m_soloFlags = bits; }
    void writeAccessInRecord() override {}
    bool outputReaches(CmObject* device) const override;

    // ---- MTrack
    // Registers with the MIDI player, binds a stored drum-map name to the project's map of that
    // name (dropping the name when there is none), resets the channel state and sends the patch.
    bool connect() override;
    bool disconnect() override;
    bool copySettingsFrom(MTrack* other) override;
    int32_t notify(FMessage& message) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

    // ---- output (clock thread, under the play lock)
    // A rendered event: channelled, filtered (solo, chase), queued for the slice's flush and entered
    // into the channel state while the transport runs.
    void queuePlaybackEvent(PMidiEvent* event);
    // Sends the queued events, stamped at their time plus the slice offset, to the MIDI out port;
    // nothing (and an empty queue) while muted by solo.
    void flushPlayQueue(const MPlaySlice& slice);
    // Hands the slice to the engine channel (nothing more until the engine channel plays ranges).
    void playRange(const MPlaySlice& slice);
    // Resets the channel state and enters the controller values of the unmuted parts that start
    // before the time.
    void chaseControllerValues(double endTime, MContext& context);
    // Appends the channel state's chase events at the time to the output queue.
    void queueChase(double time);
    // Sends the output queue at once: a sustain-pedal-on through the play queue just before its
    // time, everything else at once (flags 0x0110).
    void chaseOutput(double chasePosition);
    // Appends the reset events and sends the output queue at once (flag 0x0010).
    void sendReset(double time);
    void requeueOutput(double time);
    void startOutput();
    // "Reset MIDI" on the MIDI out port, with "Channel" = output channel + 1 unless -1.
    void sendResetMidi();
    // To every device of the MIDI device manager, when there is one.
    void broadcastToMidiDevices(FMessage& message);
    void clearActivity();
    void resetOutput();
    // After a metronome jump: a record-enabled track in "Replace" mode, while the transport does not
    // record yet, sends its reset events at once and drops what it queued.
    void dropQueuedOutput();
    // The MIDI player's current project position; 0 without a player.
    double getPlayPosition() const;
    int32_t getActivity() const { return m_activity.load(); }
    const MidiChannelStates& getChannelStates() const { return m_channelStates; }
    int32_t countOutputQueue();

    // ---- activity meter and audition (user-interface thread)
    // Meters the events sent before the clock time, then lets the meter fall ("Idle").
    void advanceActivity(double now);
    // An editor plays one MIDI event (converted in the context when one is given). A note repeated
    // within 0.15 s is not sent again, and its note-off is deferred.
    void auditionEvent(MEvent* event, MPlayContext* context, bool immediate);
    // Sends a pending audition note-off.
    void endAuditionNote();
    // Scrubbing: the part's events from start towards end (reverse: backwards), stamped 0.2 s from
    // now and spaced by their distance from start divided by the speed. False when the part lies
    // outside the range.
    bool auditionRange(MPlayContext& context, MEvent* part, double start, double end, bool reverse, double speed,
                       bool reset);

    // Editors and step input hear the live input (served under a try-lock: a busy list skips).
    void addReceiver(IMidiEventReceiver* receiver);
    void removeReceiver(IMidiEventReceiver* receiver);

    // ---- IPlayerClient
    void stopPlayback() override;
    void locateBegins() override;
    void positionAt(double seconds) override { requeueOutput(seconds); }
    void flush() override;

    // ---- IRecord (never armed until recording comes)
    void startRecording(double time) override { (void)time; }
    void stopRecording(double time) override { (void)time; }
    // ---- IMidiEventReceiver: to the recorder, else dropped.
    void receive(int32_t sourceKind, const PMidiEvent& event) override;
    // ---- PSoloHandler: muted by solo stops what plays and resets the MIDI out port.
    bool applyMute(bool on) override;

private:
    void makePorts(IMidiEventReceiver* recorder);
    // True when the device the out port plays to has a preset bank (and took the preset).
    bool recallDevicePreset();
    // Channelled, stamped at the current position (running) or clock time, sent to the out port.
    void sendAudition(PMidiEvent& event, double delay);
    void bindStoredDrumMap();
    // "OutputChannelData" (an archived engine channel) when present, else the engine channel's
    // keys in the same set (a channel is made for them when there is none). False for data that
    // does not read as a MIDI channel.
    bool restoreEngineChannel(FAttributes& attributes);
    void sendNow(PMidiEvent& event);
    void setStateFlag(int16_t flag, bool on);
    bool isMutedBySolo() const { return (getFlags() & MTrack::kMuted) != 0 || PSoloHandler::isMuted(); }
    // A rendered event that a "Replace" take about to record over it, or a muted drum instrument,
    // keeps silent.
    bool isDroppedFromPlayback(const PMidiEvent& event) const;
    // MIDI thru: a copy of live input to the out port (monitoring or record enabled).
    void echoThru(const PMidiEvent& event);
    void watchChannelValues(PMidiChannel* channel, bool watch);

    Orvantide::IPtr<MMidiTrackPortNode> m_ports;
    PMidiOutput* m_output = nullptr; // owned (one reference)
    PMidiInput* m_input = nullptr;   // owned (one reference)
    PMidiChannel* m_engineChannel = nullptr; // referenced
    IMidiEventReceiver* m_recorder = nullptr;

    int16_t m_inputKind = kInputPortKind;
    FString m_inputDevice{kAllInputs};
    int16_t m_inputChannelId = 0;
    FString m_inputPort;
    int32_t m_soloFlags = 0;
    std::atomic<int16_t> m_stateFlags{0};
    std::atomic<bool> m_recordEnabled{false};
    int32_t m_outputChannel = 0;
    Orvantide::IPtr<PDrumMap> m_drumMap;
    Orvantide::IPtr<PDeviceNode> m_drumMapDevice;
    FString m_drumMapName;
    int32_t m_bank = -1;
    int32_t m_program = -1;
    int32_t m_presetIndex = -1;
    Orvantide::IPtr<CmObject> m_preset;

    MidiChannelStates m_channelStates;
    std::vector<Orvantide::IPtr<PMidiEvent>> m_outputQueue;
    std::atomic<int32_t> m_activity{0};
    double m_activityHold = -1.0;
    std::vector<Orvantide::IPtr<PMidiEvent>> m_activityQueue;
    FLock m_receiversLock;
    std::vector<IMidiEventReceiver*> m_receivers;
    double m_lastAudition = -1e9;
    int32_t m_pendingAuditionPitch = -1;
    int32_t m_pendingAuditionVelocity = 0;
    bool m_auditionOffPending = false;
};
