#pragma once

#include "project/meditmethods.h"

// The edit behaviour of the marker track: it holds only markers, numbers them as they arrive, makes
// new ones for the drawing tools, never cuts or sizes them by overlap, and moves, stretches, shrinks
// or removes them when time is inserted or deleted. Without state; the track answers one shared
// instance. User-interface thread.
class MMarkerTrackEditMethods : public MEditMethods {
public:
    static MMarkerTrackEditMethods& instance();

    bool acceptsEvent(MEvent* event, MContext& context) override;
    // A marker placed with number 0 gets the next free number of its kind; others keep theirs.
    bool prepareNewEvent(MContext& context, MEvent* event) override;
    MEvent* moveTo(MContext& context, CmObject* object, double seconds) override;
    // A non-zero argument asks for a range marker.
    [[nodiscard]] Orvantide::IPtr<MEvent> createPart(MContext& context, int32_t argument) override;
    bool insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span, bool testOnly,
                    bool shiftInContext, Orvantide::IPtr<MAccessor> accessor, CmObject* extra) override;
    bool deleteTime(MCommandPreparer& preparer, MContext& context, double start, double length, bool testOnly,
                    bool shiftInContext, Orvantide::IPtr<MAccessor> accessor, CmObject* extra) override;
    bool canSplit(MEvent* event) override
    {
        (void)event;
        return false;
    }
    bool deleteOverlaps() override { return false; }
};
