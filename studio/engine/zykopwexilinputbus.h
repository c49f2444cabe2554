#pragma once

#include "studio/engine/zykopwexilbus.h"

// Brings the channels the driver captures into the graph: one copy per captured channel into a
// buffer of the unit's pool, which the channels routed from this input read.
class ZykOpWexilInputBus : public ZykOpWexilBus {
    CM_DECLARE_CLASS(ZykOpWexilInputBus, ZykOpWexilBus)
public:
    explicit ZykOpWexilInputBus(const char* name = nullptr) : ZykOpWexilBus(name, kDriverInput) {}
    ZykOpWexilInputBus(const ZykOpWexilInputBus& other) : ZykOpWexilBus(other) {}

    bool prepare(ABufferPool* pool) override;
    bool process() override;
    bool isOutputLive(int32_t pin, int32_t speaker) override;
    ZykProcessChannel* getOwningChannel() override;
    // The input bus keeps no child buses: these act on the bus its channel's main output feeds.
    // A child is created only there when that bus is a recorder.
    int32_t getChildBusCount() override;
    ZykOpBus* getChildBus(int32_t index) override;
    ZykOpBus* createChildBus(const char* name, const ASpeakerArrangement& arrangement) override;
    void removeChildBus(ZykOpBus* bus) override;
    bool hasLiveInput() const { return m_hasLiveInput; }

private:
    ZykOpBus* targetBus();

    bool m_hasLiveInput = false;
};
