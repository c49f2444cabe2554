#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/zykprocessbus.h"

class ZykMpBarrierProcess;
class ZykOpWexilOutputBus;

// The unit that writes into the sound card's outputs: a bus unit around a driver output bus named
// after the unit. The kind goes to the bus as its flag byte (child buses answered by the channel).
class ZykProcessWexilOutputs : public ZykProcessBus {
    CM_DECLARE_CLASS(ZykProcessWexilOutputs, ZykProcessBus)
public:
    ZykProcessWexilOutputs() : ZykProcessWexilOutputs(nullptr, 1) {}
    ZykProcessWexilOutputs(const char* name, int32_t kind);
    ~ZykProcessWexilOutputs() override;

    // With workers, output units that write into one driver port must never run at once: such a
    // unit stands behind a barrier taken once by every thread, so that whatever came before it, the
    // other writers included, has finished. Alone, or on ports of their own, as every unit.
    void collectInto(std::vector<ZykProcessUnit*>& list) override;

    ZykOpWexilOutputBus* getOutputBus() const;
    // Whether a port this unit's bus writes to has another connection besides.
    bool writesToSharedPort() const;
    ZykMpBarrierProcess* getBarrier() const { return m_barrier.get(); }

private:
    std::unique_ptr<ZykMpBarrierProcess> m_barrier;
};
