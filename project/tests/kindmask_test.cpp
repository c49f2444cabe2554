#include <gtest/gtest.h>

#include <cstring>

#include "project/meventkindmask.h"
#include "project/mevent.h"

namespace kindmask_test {

// An element that answers to an exact class name and one ancestor name, as tracks, parts and
// events of other libraries would.
class Named : public MEvent {
public:
    enum Kind { kElement, kTrack, kPart };
    Named(const char* name, const char* parent, Kind kind) : m_name(name), m_parent(parent), m_kind(kind) {}

    bool isClass(const char* name) const override { return cmClassNameEquals(name, m_name); }
    bool isA(const char* name) const override
    {
        return cmClassNameEquals(name, m_name) || (m_parent && cmClassNameEquals(name, m_parent)) || MEvent::isA(name);
    }
    const char* getClassName() const override { return m_name; }
    bool isTrack() const override { return m_kind == kTrack; }
    bool isPart() const override { return m_kind == kPart; }
    void setStart(double) override {}
    double getStart() const override { return 0.0; }
    void setLength(double) override {}
    double getLength() const override { return 0.0; }

private:
    const char* m_name;
    const char* m_parent;
    Kind m_kind;
};

TEST(EventKindMask, SortsElementsByTheFirstMatchingRow)
{
    struct Case {
        const char* name;
        const char* parent;
        Named::Kind kind;
        uint32_t trackBits;
        uint32_t mask;
    };
    const Case cases[] = {
        {"MAudioTrackEvent", nullptr, Named::kTrack, 0, 0x280},
        {"MyAudioTrack", "MAudioTrackEvent", Named::kTrack, 0x1, 0x81}, // "is", not "is a"
        {"MMidiTrackEvent", nullptr, Named::kTrack, 0, 0x880},
        {"MInstrumentTrackEvent", nullptr, Named::kTrack, 0, 0x80000080u},
        {"MVideoTrackEvent", nullptr, Named::kTrack, 0, 0x1080},
        {"MMarkerTrackEvent", nullptr, Named::kTrack, 0, 0x4080},
        {"MAutomationTrackEvent", nullptr, Named::kTrack, 0, 0x2080},
        {"MVolumeLane", "MAutomationTrackEvent", Named::kTrack, 0x10000, 0x12080}, // "is a"
        {"MTempoTrackEvent", nullptr, Named::kTrack, 0, 0x2000080},
        {"MSignatureTrackEvent", nullptr, Named::kTrack, 0, 0x4000080},
        {"MFolderTrack", nullptr, Named::kTrack, 0, 0x480},
        {"MDeviceTrackEvent", nullptr, Named::kTrack, 0, 0x40000080},
        {"MOtherTrack", nullptr, Named::kTrack, 0x300, 0x380},
        {"MMidiPartEvent", nullptr, Named::kPart, 0xFFFF, 0x8100},
        {"MAudioPartEvent", nullptr, Named::kPart, 0xFFFF, 0x1000100}, // caller's bits ignored
        {"MScorePartEvent", nullptr, Named::kPart, 0, 0x100},
        {"MMarkerEvent", nullptr, Named::kElement, 0, 0x8},
        {"MRangeMarker", "MMarkerEvent", Named::kElement, 0, 0x8},
        {"MAudioEvent", nullptr, Named::kElement, 0, 0x10},
        {"MParamEvent", nullptr, Named::kElement, 0x80, 0x20},
        {"MMidiNote", "MMidiEvent", Named::kElement, 0, 0x20040},
        {"MMidiController", "MMidiEvent", Named::kElement, 0, 0x40040},
        {"MMidiPolyPressure", "MMidiEvent", Named::kElement, 0, 0x80040},
        {"MMidiSysex", "MMidiEvent", Named::kElement, 0, 0x40},
        {"MSmfEvent", nullptr, Named::kElement, 0, 0x200000},
        {"MScoreEvent", nullptr, Named::kElement, 0, 0x100000},
        {"MTempoEvent", nullptr, Named::kElement, 0, 0x4},
        {"MTimeSignatureEvent", nullptr, Named::kElement, 0, 0x1},
        {"MVideoEvent", nullptr, Named::kElement, 0, 0x10000},
        {"MHitPointEvent", nullptr, Named::kElement, 0, 0x400000},
        {"MRegionMarker", nullptr, Named::kElement, 0, 0x800000},
        {"MMyTempoEvent", "MTempoEvent", Named::kElement, 0, 0}, // exact class only
        {"MSomethingElse", nullptr, Named::kElement, 0xFF, 0},
    };
    for (const Case& c : cases) {
        Named element(c.name, c.parent, c.kind);
        EXPECT_EQ(eventKindMask(&element, c.trackBits), c.mask) << c.name;
    }
    EXPECT_EQ(eventKindMask(nullptr, 0xFF), 0u);
}

} // namespace kindmask_test
