#pragma once

#include <array>
#include <cstdint>

#include "midi/pmididevice.h"
#include "transport/devices/itransportdevice2.h"
#include "transport/time/itransport.h"
#include "transport/time/iwakeup.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/ttransportscheduler.h"

class TGTransport;

// Timecode as MIDI timecode carries it: hours, minutes, seconds, frames and the quarter-frame piece
// 0..7, counted at 24, 25 or 30 frames a second with the rate bits of the wire. Rates above 30 are
// sent at half their frame count as 30 fps; a rate MTC cannot carry has no code (supported false).
struct TMtcCode {
    // The encoding of a project frame-rate format code (user rate: frames a second of code 11).
    struct Rate {
        bool supported = false;
        TTimeDomain::Format countFormat = TTimeDomain::kFrames25; // the frames the fields count
        int32_t framesPerSecond = 25;
        bool dropFrame = false;
        uint8_t fullFrameBits = 0x20;
        uint8_t pieceBits = 0x2;
    };
    static Rate rateOf(int32_t formatCode, int32_t userRate);

    Rate rate;
    int32_t hours = 0, minutes = 0, seconds = 0, frames = 0, piece = 0;

    // Fields from a frame count of rate.countFormat (drop-frame labels included).
    void setFrameCount(int64_t frames);
    uint8_t quarterFrameData() const;
    std::array<uint8_t, 10> fullFrame() const;
    // After each quarter frame: the next piece, and two frames on after each eighth.
    void advance();
};

// The MIDI timecode generator "MTC Generator": quarter frames while the transport runs, scheduled
// up to 0.3 s ahead by a 0.1 s wake-up; a full frame at once whenever the transport is positioned or
// a position is shown while it stands or winds (one per place within 2 s). Sends to the ports
// stored under "Transport"/"MTCSendPorts" through "MIDI Timecode Output".
// Threads: wake-ups and transport notices on the transport's "Timer" thread, displays from the
// transport device, activation on the user-interface thread.
class TMTCGenerator : public PMidiDevice, public ITransport, public IWakeup, public Orvantide::ITransportDisplay {
    CM_DECLARE_CLASS(TMTCGenerator, PMidiDevice)
public:
    static constexpr int32_t kWakeupTag = 1;
    using TickSource = int64_t (*)(); // milliseconds

    explicit TMTCGenerator(TGTransport* engine = nullptr);
    TMTCGenerator(const TMTCGenerator& other);
    ~TMTCGenerator() override;

    bool activate() override;
    bool deactivate() override;
    bool restart() override;
    void applyDriverSettings() override;

    bool transportStarted() override;
    bool transportStopped() override { return true; }
    bool positionSet(const TTime& position) override;
    bool cycleRangeChanged(const TTime&, const TTime&) override { return true; }
    void wakeup(int32_t kind, double time) override;
    void setDisplayPosition(double seconds) override;

    PPort* getOutput() const { return getOutputPort(0); }
    bool isActiveGenerator() const { return m_active; }
    const TMtcCode& getCode() const { return m_code; }
    // The millisecond clock of the full-frame deadline (null: the system's).
    void setTickSource(TickSource source) { m_ticks = source; }

private:
    TGTransport* engine() const;
    bool connectStoredPorts();
    void readRate();
    void send(const uint8_t* bytes, int32_t count, double stamp);
    int64_t nowTicks() const;
    // "MTC follows Song": a jump within the running stretch [start, start + length) (seconds)
    // restarts the code at the jump's target with a full frame.
    void followJumps(double start, double length, double offset);

    TGTransport* m_engine = nullptr;
    bool m_active = false;
    TMtcCode m_code;
    double m_nextQuarterFrame = 0.0; // frames of the count format
    double m_lastFullFrame = -1.0;
    double m_lastShown = -1.0;
    int64_t m_fullFrameDeadline = 0;
    bool m_suppressed = false;
    double m_sliceEnd = 0.0;               // project seconds: the end of the last slice looked at
    double m_lastQuarterFrameStamp = -1.0; // clock seconds
    TTaskHandle m_wakeup;
    TickSource m_ticks = nullptr;
};
