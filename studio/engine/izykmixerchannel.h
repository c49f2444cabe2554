#pragma once

#include <cstdint>

class UValue;
class ZykOpBus;

// What the engine asks of the mixer channel a process channel belongs to. The mixer stands above the
// engine, so buses reach the channels routed to them only through this interface.
// User-interface thread, while the root is suspended.
class IZykMixerChannel {
public:
    // The routing parameters by tag: the channel's input bus and its output bus, each holding a Bus
    // UID (0 means none). Setting one to 0 and sending it releases the bus.
    static constexpr int32_t kTagInputBus = 4101;
    static constexpr int32_t kTagOutputBus = 4102;
    // The channel keeps its routing slots in this many folders.
    static constexpr int32_t kSlotFolderCount = 3;

    virtual ~IZykMixerChannel() = default;

    // Null for a tag that is not a routing parameter.
    virtual UValue* getRoutingParameter(int32_t tag) = 0;
    // A folder's slots, numbered from 0 here and from 1 in their names ("slot%d:outputBus"). The
    // routed target of a slot is the send of the same index on the process channel's splitters,
    // counting the folders' slots one after the other.
    virtual int32_t getSlotCount(int32_t folder) = 0;
    virtual UValue* getSlotOutputBus(int32_t folder, int32_t slot) = 0;
    // The slot re-reads its destination bus and announces it again (its value included).
    virtual void refreshSlotDestination(int32_t folder, int32_t slot) = 0;
    // The bus the channel's side chain listens to, or null; connecting null releases it.
    virtual ZykOpBus* getSideChainSource() = 0;
    virtual void connectSideBus(ZykOpBus* bus) = 0;
};
