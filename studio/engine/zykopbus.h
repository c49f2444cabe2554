#pragma once

#include <cstdint>
#include <vector>

#include "studio/engine/zykoperator.h"

class FObjectArchiveBase;
class ZykOpChildBus;
class ZykOpOutputPatcher;
class ZykProcessChannel;

// The summing point of the operator graph. The output patchers of the units that feed a bus are
// its sources; per block it adds up the blocks they stamped for the running position into one
// buffer per speaker, which downstream operators read. Child buses cover some of its speakers and
// add their own sources into the same buffers. Every bus has a number (the Bus UID) by which
// projects store routings, unique within the program run.
//
// Ownership: sources are not owned (the units own their patchers); child buses are owned by
// reference and released when removed. Threads: process on an engine thread; everything else on
// the configuration thread while the root is suspended.
class ZykOpBus : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpBus, ZykOperator)
public:
    enum Type : int32_t {
        kDefault = 1,
        kDriverInput = 10,
        kDriverOutput = 11,
        kRecorder = 12,
        kAudioTrack = 13,
        kGroup = 14,
        kInstrument = 15,
        kReWire = 16,
        kEffect = 17,
        kControlRoomOutput = 18,
        kSideChain = 19,
    };
    // Bit 0 of the bus flags: offered as a routing destination.
    static constexpr uint32_t kListed = 1;
    // Child buses read from files nest no deeper than this.
    static constexpr int32_t kMaxStoredNesting = 8;
    // Nor are there more of them per bus than this.
    static constexpr int32_t kMaxStoredChildren = 64;

    ZykOpBus() : ZykOpBus(nullptr, kDefault) {}
    ZykOpBus(const char* name, int32_t busType);
    // The clone: configuration, type, sources, own offset, number (kept), owner and flags, with
    // mixing tables and child buses of its own. The sources still feed the original.
    ZykOpBus(const ZykOpBus& other);
    ZykOpBus& operator=(const ZykOpBus&) = delete;
    ~ZykOpBus() override;

    bool process() override;
    bool prepare(ABufferPool* pool) override;
    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    void start() override;
    void stop() override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool readObject(FObjectArchiveBase& archive) override;

    virtual int32_t getBusType() const { return m_busType; }
    virtual void clearOutputs();
    virtual bool isAboveLevel(float threshold);
    virtual void addSource(ZykOperator* source);
    virtual void removeSource(ZykOperator* source);
    virtual int32_t countSources();
    virtual int32_t getChildBusCount();
    virtual ZykOpBus* getChildBus(int32_t index);
    virtual ZykOpBus* createChildBus(const char* name, const ASpeakerArrangement& arrangement);
    virtual void removeChildBus(ZykOpBus* bus);
    virtual void applyTimeOffsets(int64_t offset);
    virtual void resetTimeOffsets();
    virtual int64_t collectTimeOffset();
    virtual int32_t getBusUID() const { return m_busUID; }
    virtual void setBusUID(int32_t uid) { m_busUID = uid; }
    virtual int32_t makeUIDInternal();
    virtual void setOwner(CmObject* owner) { m_owner = owner; }
    virtual CmObject* getOwner() const { return m_owner; }

    bool isBusOrChild(const ZykOperator* op) const;
    // Clears every routing of the channels feeding this bus that ends here: their output-bus
    // parameter, the slots whose send reaches it, and a side chain listening to it.
    void detachFromChannels();
    // Re-announces the same routings (and the input-bus parameter of the channel this bus is the
    // input of), so that observers read them again after the bus's speakers changed.
    void refreshChannelRouting();
    ZykOpOutputPatcher* findSourcePatcher(int32_t index);
    void rebuildSourceTables();
    int32_t getSourceCount() const { return static_cast<int32_t>(m_sources.size()); }
    ZykOperator* getSource(int32_t index) const;
    uint32_t getBusFlags() const { return m_busFlags; }
    void setBusFlags(uint32_t flags) { m_busFlags = flags; }
    int64_t getOwnTimeOffset() const { return m_ownTimeOffset; }
    // The block position this bus mixes for (the root's, or the prefetch thread's with useRootOffset).
    int64_t getBlockPosition() const;

    // The program-wide counter new buses number themselves from.
    static int32_t getUIDCounter();
    static void setUIDCounter(int32_t next);
    // A stored number moves the counter past it (ignoring the side-chain raise and internal buses).
    static void noteStoredUID(int32_t uid);

protected:
    // Collects the buffers of the sources that have a block for the position; answers whether any
    // buffer was collected. contributorCount tells how many patchers to consume.
    bool collectSources(int64_t position, int32_t& contributorCount);
    void consume(int32_t contributorCount);
    void removeAllChildBuses();
    void freeMixTables();
    void allocateMixTables();
    bool readBinaryForm(FObjectArchiveBase& archive, int32_t depth);
    bool restoreFrom(FAttributes& attributes, int32_t depth);
    // Drops a child whose speakers the parent lacks; answers whether it stayed.
    bool keepChildIfCovered(ZykOpBus* child);
    // The process channels whose routings may end at this bus: the owners of its and its child
    // buses' sources, once each.
    std::vector<ZykProcessChannel*> routedChannels() const;
    void walkChannelRouting(bool detach);

    int32_t m_busType;
    std::vector<ZykOperator*> m_sources;
    std::vector<ZykOpOutputPatcher*> m_sourcePatchers;
    std::vector<ZykOpOutputPatcher*> m_contributors;
    std::vector<ZykOpBus*> m_childBuses;
    std::vector<int32_t> m_mixCounts;
    std::vector<std::vector<float*>> m_mixLists;
    int64_t m_ownTimeOffset = 0;
    int32_t m_busUID;
    CmObject* m_owner = nullptr;
    uint32_t m_busFlags = kListed;
};

// A bus inside a bus: covers some of the parent's speakers, has its own sources and adds them into
// the parent's buffers after the parent summed its own. Made by the parent (createChildBus).
class ZykOpChildBus : public ZykOpBus {
    CM_DECLARE_CLASS(ZykOpChildBus, ZykOpBus)
public:
    ZykOpChildBus() : ZykOpBus(nullptr, kDefault) {}
    ZykOpChildBus(const char* name, int32_t busType) : ZykOpBus(name, busType) {}

    bool process() override;
    bool prepare(ABufferPool* pool) override;
};
