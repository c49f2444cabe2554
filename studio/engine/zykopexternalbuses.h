#pragma once

#include "studio/engine/zykopwexilinputbus.h"
#include "studio/engine/zykopwexiloutputbus.h"

// The send bus of an external effect: a driver output bus whose ports are held exclusively. Its
// inputs are the effect's send outputs; each block it copies them into the driver's output buffers
// (no fades: the effect's own path decides what is heard).
class ZykOpDispatcherBus : public ZykOpWexilOutputBus {
    CM_DECLARE_CLASS(ZykOpDispatcherBus, ZykOpWexilOutputBus)
public:
    ZykOpDispatcherBus() : ZykOpDispatcherBus(nullptr, ASpeakerArrangement(-1)) {}
    ZykOpDispatcherBus(const char* name, const ASpeakerArrangement& arrangement);
    ZykOpDispatcherBus(const ZykOpDispatcherBus& other) : ZykOpWexilOutputBus(other) {}

    bool prepare(ABufferPool* pool) override;
    bool process() override;
};

// The return bus of an external effect: a driver input bus whose ports are held exclusively. It
// copies nothing: its outputs are the driver's capture buffers (or a buffer its reader offers), which
// the effect reads directly.
class ZykOpReceiverBus : public ZykOpWexilInputBus {
    CM_DECLARE_CLASS(ZykOpReceiverBus, ZykOpWexilInputBus)
public:
    ZykOpReceiverBus() : ZykOpReceiverBus(nullptr, ASpeakerArrangement(-1)) {}
    ZykOpReceiverBus(const char* name, const ASpeakerArrangement& arrangement);
    ZykOpReceiverBus(const ZykOpReceiverBus& other) : ZykOpWexilInputBus(other) {}

    bool prepare(ABufferPool* pool) override;
    bool process() override;

private:
    bool m_liveInput = false;
};
