#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "studio/engine/zykprocessunit.h"

class ZykOpBus;

// A process unit that holds nothing but one bus operator: a summing bus, a recorder bus or the bus
// that writes into the sound card's outputs. The unit operations are the bus's.
//
// Ownership: the bus is held by reference and is a child of the unit. Threads: process on an engine
// thread; the rest on the user-interface thread while the root is suspended.
class ZykProcessBus : public ZykProcessUnit {
    CM_DECLARE_CLASS(ZykProcessBus, ZykProcessUnit)
public:
    explicit ZykProcessBus(const char* name = nullptr);
    ~ZykProcessBus() override;

    // Takes a reference; null leaves the unit without bus.
    void setBus(ZykOpBus* bus);
    ZykOpBus* getBus() const { return m_bus.get(); }

    // Runs the bus; false without one.
    bool process() override;
    // The bus's driver pin latency (non-zero only for driver buses); 0 without a bus.
    int32_t getLatency() override;
    int64_t getTimeOffset(ZykOperator* source) override;
    void distributeLatency(int64_t offset);
    // The units owning the operators that feed the bus.
    int32_t getSourceCount() const override;
    ZykProcessUnit* getSource(int32_t index) const override;

protected:
    Orvantide::IPtr<ZykOpBus> m_bus;
};
