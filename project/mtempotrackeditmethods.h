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
    // The tempo events of the range, relative to its start; one at the start carries the tempo in force
    // there when no event lies on it.
    [[nodiscard]] Orvantide::IPtr<MTransferTrack> copyRange(MContext& context, double start, double length,
                                                            int32_t flags, int32_t cloneMode,
                                                            MTransferMatrix* groups = nullptr) override;
    // The row's events land from the span's start (ticks); insert mode (0x1) moves the later events
    // by the span, otherwise those inside the span are replaced. The tempo in force after the span
    // before the paste resumes at its end.
    bool pasteTransfer(MCommandPreparer& preparer, MContext& context, MTransferTrack* transfer,
                       const MRangePair& span, int32_t flags, int32_t cloneMode,
                       MTransferMatrix* groups = nullptr) override;
    bool deleteOverlaps() override { return false; }

    // The track whose node the context looks at; null when it is not a tempo track's.
    static MTempoTrackEvent* trackOf(MContext& context);
};
