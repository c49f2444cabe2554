#pragma once

#include <cstdint>

class ZykOpBus;
class ZykOperator;
class ZykOpOutputPatcher;
class ZykOpPatcher;
class ZykProcessChannel;

// What a process channel needs of the slots of its mixer channel (inserts, sends, output slots,
// foldbacks). The slots stand above the engine and implement this; the channel reaches them only
// here. User-interface thread.
class IZykChannelSlot {
public:
    enum Kind : int32_t { kInsert = 0, kSend = 1, kOutput = 2, kFoldback = 3 };

    virtual ~IZykChannelSlot() = default;

    virtual int32_t getSlotKind() const = 0;
    // The position in its folder.
    virtual int32_t getSlotIndex() const = 0;
    // The stage the slot keeps in front of its effect (inserts), or its output patcher (the others);
    // owned by the slot.
    virtual ZykOpPatcher* getSlotPatcher() = 0;
    // Whether the slot is switched on (an insert: holds an effect that is not bypassed).
    virtual bool isSlotEnabled() const = 0;

    // --- inserts
    virtual ZykOperator* getSlotEffect() const = 0;

    // --- sends, outputs, foldbacks
    virtual bool isPreFader() const = 0;
    virtual float getSlotLevel() const = 0;
    virtual ZykOpBus* getSlotDestination() const = 0;
    // The panner (or other effect) the slot's output patcher holds, or null.
    virtual ZykOperator* getPannerTarget() const = 0;
    // The unit the slot feeds; null detaches it.
    virtual void setSlotUnit(ZykProcessChannel* unit) = 0;
};

// An ordered list of slots (a slot folder or container).
class IZykSlotList {
public:
    virtual ~IZykSlotList() = default;
    virtual int32_t getSlotCount() const = 0;
    virtual IZykChannelSlot* getChannelSlot(int32_t index) const = 0;
    // Inserts: the slots before the fader come first; this many of them.
    virtual int32_t getPreFaderSlotCount() const { return getSlotCount(); }
};
