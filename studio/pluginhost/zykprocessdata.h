#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "studio/pluginhost/sdk/zykinterfaces.h"

struct ZykProcessContext;

// One point of a parameter's changes in a block: a normalized value from a sample offset on.
struct ZykPointValue {
    float value = 0.0f;
    int32_t sampleOffset = 0;
};

// The plug-in sees the lists and queues through its interfaces; the device's change holder owns
// them for as long as it lives, so the reference count is kept for the interface's sake and never
// frees anything.
template <class Interface>
class ZykHostHeldObject : public Interface {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (!obj)
            return Orvantide::kNoInterface;
        if (Orvantide::sameIid(iid, Interface::iid) || Orvantide::sameIid(iid, Orvantide::Zyk::kFUnknownIid)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return Orvantide::kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t release() override
    {
        const uint32_t before = m_refs.load(std::memory_order_relaxed);
        if (before <= 1)
            return 1;
        return m_refs.fetch_sub(1, std::memory_order_relaxed) - 1;
    }

protected:
    ZykHostHeldObject() = default;
    ZykHostHeldObject(const ZykHostHeldObject&) : Interface() {}

private:
    std::atomic<uint32_t> m_refs{1};
};

// The points of one parameter in one block. The 8 points exist from the start (the block thread
// never allocates); a 9th point overwrites the 8th, so the block's last point carries the latest
// value.
class ZykParamValueQueue final : public ZykHostHeldObject<Orvantide::Zyk::IParamValueQueue> {
public:
    static constexpr int32_t kMaxPoints = 8;

    uint32_t getParameterId() override { return m_id; }
    uint32_t id() const { return m_id; }
    int32_t getPointCount() override { return m_count; }
    // 0 with the point for index 0..7 (the store's size, not the count); 1 otherwise.
    Orvantide::tresult getPoint(int32_t index, int32_t* sampleOffset, double* value) override;
    Orvantide::tresult addPoint(int32_t sampleOffset, double value, int32_t* index) override;

    void reset(uint32_t id)
    {
        m_id = id;
        m_count = 0;
    }
    void clearPoints() { m_count = 0; }

private:
    uint32_t m_id = 0;
    int32_t m_count = 0;
    ZykPointValue m_points[kMaxPoints];
};

// The parameter changes of one block for a plug-in, one queue per changed parameter. The queues are
// made before processing (allocateQueues, on a list nobody processes) and reused block after block.
class ZykParameterChanges final : public ZykHostHeldObject<Orvantide::Zyk::IParameterChanges> {
public:
    static constexpr int32_t kMaxQueues = 128;

    ZykParameterChanges() = default;
    ZykParameterChanges(const ZykParameterChanges&) = delete;
    ZykParameterChanges& operator=(const ZykParameterChanges&) = delete;

    int32_t getCount() const { return m_count; }
    int32_t getParameterCount() override { return m_count; }
    int32_t getQueueCapacity() const { return static_cast<int32_t>(m_queues.size()); }
    // Null when index is not below the used count.
    ZykParamValueQueue* getParameterData(int32_t index) override;
    // The next free queue with its ID set; null when none is left. Does not look for one already
    // carrying the ID: the host's writers do so first (findOrAddParameterData).
    ZykParamValueQueue* addParameterData(uint32_t id, int32_t* index) override;
    bool hasQueueFor(uint32_t id) const;
    ZykParamValueQueue* findParameterData(uint32_t id, int32_t* index);
    ZykParamValueQueue* findOrAddParameterData(uint32_t id, int32_t* index);
    // Empties the used queues, then the list.
    void clear();
    // Keeps min(n, 128) empty queues; n <= 0 releases them all. Not while the list is processed.
    void allocateQueues(int32_t n);

private:
    std::vector<ZykParamValueQueue> m_queues;
    int32_t m_count = 0;
};

// The 40-byte event record of a block's event list. The body is the MIDI ports' business; the list
// copies it unseen.
using ZykEvent = Orvantide::Zyk::ZykEvent;

// The events of one block for a plug-in (notes and the like): a fixed store of 2048 records made
// with the list, of which at most 2047 are used.
class ZykEventList final : public ZykHostHeldObject<Orvantide::Zyk::IEventList> {
public:
    static constexpr int32_t kCapacity = 2048;
    static constexpr Orvantide::tresult kOutOfMemory = static_cast<Orvantide::tresult>(0x8007000Eu);

    ZykEventList();
    ZykEventList(const ZykEventList&) = delete;
    ZykEventList& operator=(const ZykEventList&) = delete;

    int32_t getCount() const { return m_count; }
    int32_t getEventCount() override { return m_count; }
    // 0 with the record when 0 <= index < count; 1 otherwise (also for a null record).
    Orvantide::tresult getEvent(int32_t index, ZykEvent* event) override;
    // kOutOfMemory (the event is lost) when the list holds 2047 records already.
    Orvantide::tresult addEvent(ZykEvent* event) override;
    void clear() { m_count = 0; }

private:
    std::unique_ptr<ZykEvent[]> m_events;
    int32_t m_count = 0;
};

// The channel buffers of one audio bus for one block, and which channels are silent.
struct ZykAudioBusBuffers {
    int32_t channelCount = 0;
    uint64_t silenceFlags = 0;
    float** channels = nullptr;
};

// What a plug-in is handed each block. The buses point at tables the host keeps (the operator's
// current buffer tables), so filling the record never allocates.
struct ZykProcessData {
    int32_t sampleCount = 0;
    const ZykProcessContext* context = nullptr;
    ZykEventList* inputEvents = nullptr;
    ZykEventList* outputEvents = nullptr;
    ZykParameterChanges* inputParameterChanges = nullptr;
    ZykParameterChanges* outputParameterChanges = nullptr;
    uint32_t inputSilence = 0;   // bit i: input bus i is silent
    uint32_t outputSilence = 0;  // bit i: output bus i reported silence (written by the plug-in)
    int32_t inputBusCount = 0;
    int32_t outputBusCount = 0;
    ZykAudioBusBuffers* inputs = nullptr;
    ZykAudioBusBuffers* outputs = nullptr;
};

// How a plug-in is set up before processing.
struct ZykProcessSetup {
    enum Mode : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
    int32_t processMode = kRealtime;
    int32_t sampleSize = 0;   // 0: 32-bit float
    int32_t maxBlockSize = 0;
    double sampleRate = 0.0;
};
