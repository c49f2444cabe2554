#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmtringbuffer.h"
#include "studio/pluginhost/schangering.h"
#include "studio/pluginhost/zykprocessdata.h"

class IAutomationCurveList;
class ZykParamValue;

// Where changes that come back from the block thread land on the user-interface thread: the device
// finds the value with that tag, sets it and tells the edit controller.
class IZykReturnedChangeTarget {
public:
    virtual ~IZykReturnedChangeTarget() = default;
    virtual void applyReturnedChange(int32_t tag, float normalized) = 0;
};

// The change lists, event lists and both rings of one plug-in device, and the road a parameter
// change takes through them. Sized on the user-interface thread while nothing processes (allocate,
// release); the block steps run on the block thread and never allocate; queueValue and idle run on
// the user-interface thread.
class ZykParamChangeHolder {
public:
    static constexpr int32_t kMaxAutomationPoints = 8;

    // Sizes everything for a plug-in with parameterCount parameters, of which readOnlyCount are
    // read-only and automatableCount automatable. With no parameters nothing is allocated.
    void allocate(int32_t parameterCount, int32_t readOnlyCount, int32_t automatableCount);
    // Everything back to size 0 (a plug-in is unloaded).
    void release() { allocate(0, 0, 0); }

    // User-interface side of a moved value: sets its queued mark and writes it into the value ring
    // unless it waits there already. False when it was not written.
    bool queueValue(ZykParamValue* value);

    // Block thread, in this order. beginBlock empties the input event list and change list.
    void beginBlock();
    // A MIDI-mapped change of this block (the MIDI ports add them after beginBlock).
    bool addMappedChange(uint32_t parameterId, int32_t sampleOffset, double normalized);
    // After a port's turn: the last point of every queue goes back to the user interface.
    void returnLastPoints(double dueTime);
    // The moved values waiting in the value ring; a parameter that has a queue already keeps it.
    void takeValueChanges();
    // Automation curves, for parameters without a queue yet; positions in samples.
    void takeAutomation(IAutomationCurveList& curves, double blockStart, double blockEnd);
    // Points the process record at the lists.
    void fillProcessData(ZykProcessData& data);
    // After processing: output changes go back with their due time; the output lists are emptied.
    void endBlock(double dueTime, double sampleRate);

    // User-interface thread, on each idle step: hands every due change to the target in order.
    // Answers how many it handed.
    int32_t idle(double now, IZykReturnedChangeTarget& target);

    ZykParameterChanges& inputChanges() { return m_inputChanges; }
    ZykParameterChanges& outputChanges() { return m_outputChanges; }
    ZykEventList& inputEvents() { return m_inputEvents; }
    ZykEventList& outputEvents() { return m_outputEvents; }
    Orvantide::CmTRingBuffer<ZykParamValue*>& valueRing() { return m_valueRing; }
    SChangeRing& returnRing() { return m_returnRing; }

    // Block due time from the engine's block time (ns) and offset (s).
    static double dueTime(int64_t systemTime, double offsetSeconds)
    {
        return static_cast<double>(systemTime) + offsetSeconds * 1e9;
    }

private:
    ZykParameterChanges m_inputChanges;
    ZykParameterChanges m_outputChanges;
    ZykEventList m_inputEvents;
    ZykEventList m_outputEvents;
    Orvantide::CmTRingBuffer<ZykParamValue*> m_valueRing;
    SChangeRing m_returnRing;
    // Per parameter index: the take that gave it a queue (saves scanning the list for each value).
    std::vector<uint32_t> m_takenIn;
    uint32_t m_take = 0;
    bool m_blockAdded = false;
};
