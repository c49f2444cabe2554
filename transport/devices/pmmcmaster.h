#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "midi/events/imidieventreceiver.h"
#include "midi/pmididevice.h"
#include "transport/devices/itransportcontrolmaster.h"
#include "transport/devices/pmmcmasterlocator.h"
#include "transport/time/irecord.h"
#include "transport/time/itransport.h"

class PMidiInput;
class PMidiOutput;
class TGTransport;
class TransportDevice;

// The studio device "MMC Master": drives an external tape machine or recorder with MIDI machine
// control messages on "MMC MIDI Output" and reads its answers and timecode on "MMC MIDI Input".
// Online, it talks to the machine (its panel arms tracks and shows the machine's position); with
// transport control ("TransportActivate" from the transport device) it is the transport device's
// target, so that the program's Play plays the machine.
//
// Every message is built in a buffer of its own with the current device ID, so that sends from
// different threads never mix. Threads: answers and quarter frames arrive on the MIDI input thread
// (the machine position is an atomic), transport notices on the timer thread, the rest on the
// user-interface thread.
class PMmcMaster : public PMidiDevice,
                   public IMidiEventReceiver,
                   public ITransport,
                   public ITransportControlMaster,
                   public IRecord {
    CM_DECLARE_CLASS(PMmcMaster, PMidiDevice)
public:
    static constexpr int32_t kAllDevices = 127;
    static constexpr int32_t kMaxAudioTracks = 64;
    static constexpr int32_t kSpecialTracks = 4; // aux 1, aux 2, timecode, video
    // Flag bits.
    static constexpr uint32_t kSendNextLocate = 0x10;
    static constexpr uint32_t kTransportControl = 0x40;
    static constexpr uint32_t kOnline = 0x80;

    // Over the program's engine and transport device, nudging looked up in the program's folder.
    PMmcMaster();
    // engine, device: borrowed; null: none. programFolder: where the nudging marker files are looked
    // up; empty: the program's folder.
    PMmcMaster(TGTransport* engine, TransportDevice* device, const std::string& programFolder);
    PMmcMaster(const PMmcMaster& other);
    PMmcMaster& operator=(const PMmcMaster&) = delete;
    ~PMmcMaster() override;

    // Reads the stored device ID, track offers and counts, and joins the ports.
    bool activate() override;
    bool deactivate() override;
    // "TransportActivate", "TransportDeactivate", "CycleReturn"; 0 for others.
    int32_t notify(FMessage& message) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // --- the messages, each built anew (device ID 127 addresses all machines)
    enum class Command : uint8_t {
        kStop = 0x01,
        kDeferredPlay = 0x03,
        kFastForward = 0x04,
        kRewind = 0x05,
        kRecordStrobe = 0x06,
        kRecordExit = 0x07
    };
    static std::vector<uint8_t> commandMessage(int32_t deviceId, Command command);
    // LOCATE to the fields (hours, minutes, seconds, frames) with the rate bits of the frame-rate
    // format code.
    static std::vector<uint8_t> locateMessage(int32_t deviceId, const int64_t fields[4], int32_t format);
    // READ of the item (0x4F track record ready, 0x40 signature, 0x01 selected time code).
    static std::vector<uint8_t> readMessage(int32_t deviceId, uint8_t item);
    // WRITE TRACK RECORD READY of the track sets.
    static std::vector<uint8_t> writeTracksMessage(int32_t deviceId, const std::vector<bool>& special,
                                                   const std::vector<bool>& audio);

    // --- ITransport: the transport device's commands while transport control is held
    bool transportStarted() override;
    bool transportStopped() override;
    bool positionSet(const TTime& position) override;
    bool cycleRangeChanged(const TTime& left, const TTime& right) override;

    // --- ITransportControlMaster: no shuttle and no wind; sendPosition asks the machine's time.
    bool shuttle(double speed) override;
    bool wind(double speed) override;
    bool sendPosition() override;

    // --- receiving (input thread)
    void receive(int32_t sourceKind, const PMidiEvent& event) override;
    void receiveSysex(const uint8_t* bytes, int32_t length);
    void receiveQuarterFrame(int32_t data);

    // --- the panel's switches
    void setOnline(bool on);
    bool isOnline() const { return (m_flags & kOnline) != 0; }
    bool hasTransportControl() const { return (m_flags & kTransportControl) != 0; }
    // Arms or disarms an audio track (0-based) or, with special, a special track (0 aux 1, 1 aux 2,
    // 2 timecode, 3 video); only while online.
    void setTrackArmed(int32_t index, bool special, bool on);
    bool isTrackArmed(int32_t index, bool special) const;
    int32_t countAudioTracks() const;

    // IRecord, registered with the engine while transport control is held: record on makes playing
    // 5 (RECORD STROBE); off brings it back to 1 (RECORD EXIT).
    void startRecording(double time) override;
    void stopRecording(double time) override;

    int32_t getDeviceId() const { return m_deviceId.load(); }
    void setDeviceId(int32_t id);
    // 0 stopped, 1 playing, 5 recording.
    int32_t getPlaying() const { return m_playing.load(); }
    // The machine's last reported position, in frames of the project's frame rate.
    double getMachinePosition() const { return m_machinePosition.load(); }
    bool forcesForwardNudging() const { return m_forceForward; }
    bool forcesBackwardNudging() const { return m_forceBackward; }
    PMidiInput* getInput() const { return m_input; }
    PMidiOutput* getOutput() const { return m_output; }

    // The locator's reports (timer thread).
    void engineStopped();
    void cycleWrapped();

private:
    void takeTransportControl();
    void releaseTransportControl();
    void send(const std::vector<uint8_t>& bytes);
    void readSettings();
    int32_t frameFormat() const;
    void setMachineFields(const int64_t hmsf[4]);
    void cycleReturn();
    void decodeTracks(const uint8_t* data, int32_t count);
    void setRecord(bool on);

    TGTransport* m_engine = nullptr;     // borrowed
    TransportDevice* m_device = nullptr; // borrowed
    PMidiInput* m_input = nullptr;
    PMidiOutput* m_output = nullptr;
    PMmcMasterLocator m_locator{this};
    bool m_locatorRegistered = false;
    bool m_recordRegistered = false;

    std::atomic<uint32_t> m_flags{0}; // the timer thread's stop notices set the LOCATE bit too
    std::atomic<int32_t> m_deviceId{kAllDevices};
    std::atomic<int32_t> m_playing{0};
    std::atomic<double> m_machinePosition{0.0};
    bool m_forceForward = false;
    bool m_forceBackward = false;
    int64_t m_lastLocate[4] = {-1, -1, -1, -1};

    mutable std::mutex m_tracksLock; // the sets: the input thread's answers replace them
    std::vector<bool> m_specialTracks = std::vector<bool>(kSpecialTracks, false);
    std::vector<bool> m_audioTracks = std::vector<bool>(4, false);
    bool m_offered[kSpecialTracks] = {};

    // Quarter-frame assembly: input thread only.
    int32_t m_lastPiece = -1;
    int32_t m_lowNibble = 0;
    int32_t m_highNibble = 0;
    int64_t m_qfFields[4] = {}; // hours, minutes, seconds, frames
};
