#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/cmtarray.h"
#include "midi/pmididevice.h"
#include "midi/ports/pmidioutput.h"
#include "transport/time/itransport.h"
#include "transport/time/iwakeup.h"
#include "transport/time/ttransportscheduler.h"

class TGTransport;

// A MIDI output that moves the stamps of what it passes to an input earlier by a correction per
// connection: the timing offset of the device-manager device behind that input.
class PMidiTimingCorrectionOutput : public PMidiOutput {
    CM_DECLARE_CLASS(PMidiTimingCorrectionOutput, PMidiOutput)
public:
    PMidiTimingCorrectionOutput() = default;
    PMidiTimingCorrectionOutput(PDeviceNode* owner, const char* name);
    PMidiTimingCorrectionOutput(const PMidiTimingCorrectionOutput& other);

    bool addConnection(PPort* other) override;
    bool removeConnection(PPort* other) override;
    // To every connected input at once, stamped earlier by the correction (see the .cpp).
    void sendEvent(PEvent* event) override;
    void rebuildCorrections();
    const CmTArray<double>& getCorrections() const { return m_corrections; }

private:
    CmTArray<double> m_corrections{10};
};

// The MIDI clock generator "MIDI Clock Generator": sends beat clock, Start, Continue, Stop and Song
// Position Pointer through its output "MIDI Clock Output" to the ports stored under
// "Transport"/"MCLSendPorts". Woken by the transport every sixteenth note, it schedules the clocks
// of the stretch ahead with their time stamps; while stopped, with "MCL in Stop", a wake-up on the
// transport clock schedules idle clocks 0.4 s ahead every 0.2 s.
// Threads: wake-ups and transport notices on the transport's "Timer" thread; activation, restart
// and settings on the user-interface thread. The program-wide switches are TSyncDialogSwitches'.
class TMCLGenerator : public PMidiDevice, public ITransport, public IWakeup {
    CM_DECLARE_CLASS(TMCLGenerator, PMidiDevice)
public:
    static constexpr double kTicksPerClock = 20.0;
    static constexpr double kTicksPerSixteenth = 120.0;
    static constexpr int32_t kMusicalTag = 1;
    static constexpr int32_t kIdleTag = 2;

    // The engine null is TGTransport::instance() when needed.
    explicit TMCLGenerator(TGTransport* engine = nullptr);
    TMCLGenerator(const TMCLGenerator& other);
    ~TMCLGenerator() override;


    // --- PDevice
    bool activate() override;
    bool deactivate() override;
    bool restart() override;
    void applyDriverSettings() override;

    // --- ITransport
    bool transportStarted() override;
    bool transportStopped() override;
    bool positionSet(const TTime& position) override;
    bool cycleRangeChanged(const TTime&, const TTime&) override { return true; }

    // --- IWakeup
    void wakeup(int32_t kind, double time) override;

    PMidiOutput* getOutput() const;
    bool isActiveGenerator() const { return m_active; }
    bool hasIdleClocks() const { return static_cast<bool>(m_idleWakeup); }

private:
    TGTransport* engine() const;
    bool offline() const { return getTransportMode() == Mode::kOffline; }
    bool connectStoredPorts();
    void send(int32_t status, int32_t data1, int32_t data2, double stamp);
    void sendSongPosition(double sixteenths, double stamp);
    void startIdleClocks();
    void stopIdleClocks();
    void idleClockStep(double time);

    TGTransport* m_engine = nullptr;
    double m_renderPosition = 0.0;
    double m_idleNextClock = 0.0;
    double m_idleTempo = 0.0;
    TTaskHandle m_musicalWakeup;
    TTaskHandle m_idleWakeup;
    bool m_active = false;
    bool m_catchUp = false;
    double m_tickCarry = 0.0;
    double m_lastSliceEnd = 0.0;
    double m_lastClockTime = 0.0;
    int32_t m_transformerCounter = 0;
};
