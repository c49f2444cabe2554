#include "project/meventkindmask.h"

#include "foundation/object/cmobject.h"
#include "project/mevent.h"

namespace {

struct KindRow {
    const char* className;
    bool subclasses; // "is a" rather than "is"
    uint32_t bits;
};

// First matching row wins.
constexpr KindRow kTrackRows[] = {
    {"MAudioTrackEvent", false, 0x200},
    {"MMidiTrackEvent", false, 0x800},
    {"MInstrumentTrackEvent", false, 0x80000000u},
    {"MVideoTrackEvent", false, 0x1000},
    {"MMarkerTrackEvent", false, 0x4000},
    {"MAutomationTrackEvent", true, 0x2000},
    {"MTempoTrackEvent", false, 0x2000000},
    {"MSignatureTrackEvent", false, 0x4000000},
    {"MFolderTrack", false, 0x400},
    {"MDeviceTrackEvent", false, 0x40000000},
};

constexpr KindRow kElementRows[] = {
    {"MMarkerEvent", true, 0x8},
    {"MAudioEvent", true, 0x10},
    {"MParamEvent", true, 0x20},
};

constexpr KindRow kMidiRows[] = {
    {"MMidiNote", false, 0x20040},
    {"MMidiController", false, 0x40040},
    {"MMidiPolyPressure", false, 0x80040},
};

constexpr KindRow kExactRows[] = {
    {"MSmfEvent", false, 0x200000},
    {"MScoreEvent", false, 0x100000},
    {"MTempoEvent", false, 0x4},
    {"MTimeSignatureEvent", false, 0x1},
    {"MVideoEvent", false, 0x10000},
    {"MHitPointEvent", false, 0x400000},
    {"MRegionMarker", false, 0x800000},
};

bool matches(const CmObject& element, const KindRow& row)
{
    return row.subclasses ? element.isA(row.className) : element.isClass(row.className);
}

template <size_t N>
bool firstMatch(const CmObject& element, const KindRow (&rows)[N], uint32_t& bits)
{
    for (const KindRow& row : rows)
        if (matches(element, row)) {
            bits = row.bits;
            return true;
        }
    return false;
}

} // namespace

uint32_t eventKindMask(const CmObject* element, uint32_t trackBits)
{
    if (!element)
        return 0;
    const MEvent* event = dynamic_cast<const MEvent*>(element);
    uint32_t bits = 0;
    if (event && event->isTrack()) {
        (void)firstMatch(*element, kTrackRows, bits);
        return trackBits | 0x80 | bits;
    }
    if (event && event->isPart()) {
        if (element->isClass("MMidiPartEvent"))
            return 0x8100;
        if (element->isClass("MAudioPartEvent"))
            return 0x1000100;
        return 0x100;
    }
    if (firstMatch(*element, kElementRows, bits))
        return bits;
    if (element->isA("MMidiEvent"))
        return firstMatch(*element, kMidiRows, bits) ? bits : 0x40;
    if (firstMatch(*element, kExactRows, bits))
        return bits;
    return 0;
}
