#pragma once

#include "project/meditmethods.h"

class MTempoTrackEvent;

// The edit behaviour of the tempo track, whose events cannot move with the rest: the first event
// stays, and a ramp cut by an edit keeps its shape. Positions are the track's ticks. Without state;
// the track answers one shared instance. User-interface thread.
class MTempoTrackEditMethods : public MEditMethods {
public:
    static MTempoTrackEditMethods& instance();

    // Tolerance of "at a position", in ticks.
    static constexpr double kAt = 0.0001;
    // The answer of "Process Tempo".
    static constexpr int32_t kProcessTempoAnswer = 5;

    bool acceptsEvent(MEvent* event, MContext& context) override;
    // The action named "Process Tempo" answers 5, anything else 0.
    int32_t interpretAction(CmObject* target, GAction* action, int32_t argument) override;
    // A ramp spanning the insertion point ends there with the tempo it had, the inserted time runs at
    // that tempo, and the ramp resumes after it.
    bool insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span, bool testOnly,
                    bool shiftInContext, Orvantide::IPtr<MAccessor> accessor, CmObject* extra) override;
    // The tempo in force at the end of the deleted time continues from its start.
    bool deleteTime(MCommandPreparer& preparer, MContext& context, double start, double length, bool testOnly,
                    bool shiftInContext, Orvantide::IPtr<MAccessor> accessor, CmObject* extra) override;
    bool deleteOverlaps() override { return false; }

    // The track whose node the context looks at; null when it is not a tempo track's.
    static MTempoTrackEvent* trackOf(MContext& context);
};
