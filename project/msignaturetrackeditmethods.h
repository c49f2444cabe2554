#pragma once

#include <cstdint>
#include <vector>

#include "project/meditmethods.h"
#include "project/msignaturemap.h"

class MTimeSignatureEvent;

// The edit behaviour of the signature track, whose events must stay on bar lines: time is inserted
// and deleted in whole bars, and the signature in force at the end of deleted time continues from
// its start. The track's node moves later signatures itself when one is inserted or removed between
// two others; the commands prepared here count on that. Bars are measured on copies of the
// signatures, never on the track's published map, so converting threads never see an intermediate
// state. Positions are the track's ticks. Without state; user-interface thread.
class MSignatureTrackEditMethods : public MEditMethods {
public:
    static MSignatureTrackEditMethods& instance();

    static constexpr double kAt = 0.0001;

    // One signature of a copy: position, signature, and the event it stands for.
    struct Point {
        int64_t position;
        int16_t numerator;
        int16_t denominator;
        MTimeSignatureEvent* event;
    };
    // The node's rule for a removal, applied to a copy: the signatures after the removed one move by
    // its whole bars up to the next one times the change of bar length.
    static void removeFromCopy(std::vector<Point>& points, size_t index);
    static MSignatureMap mapOf(const std::vector<Point>& points);

    bool acceptsEvent(MEvent* event, MContext& context) override;
    // "Insert Bars" opens (or, with a non-zero argument, checks) the bar operations; anything else 0.
    int32_t interpretAction(CmObject* target, GAction* action, int32_t argument) override;
    // Only whole bars: time inside one bar changes nothing. With a BarsOperation as extra (insert or
    // replace) the signatures from its first bar on are written anew: the new bars' signature, the
    // one in force before continuing after them, and the later ones moved by the span's length
    // (negative when bars are replaced by fewer ticks).
    bool insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span, bool testOnly,
                    bool shiftInContext, Orvantide::IPtr<MAccessor> accessor, CmObject* extra) override;
    // With a BarsOperation in replace mode this is insertTime over start to start - length.
    bool deleteTime(MCommandPreparer& preparer, MContext& context, double start, double length, bool testOnly,
                    bool shiftInContext, Orvantide::IPtr<MAccessor> accessor, CmObject* extra) override;
    // Removes the signatures in (start, end], the first one never.
    bool deleteRange(MCommandPreparer& preparer, MContext& context, double start, double length, bool testOnly,
                     Orvantide::IPtr<MAccessor> accessor, bool editableByFlag) override;
    // The signatures of the range, relative to its start; one at the start carries the signature in
    // force there when none lies on it.
    [[nodiscard]] Orvantide::IPtr<MTransferTrack> copyRange(MContext& context, double start, double length,
                                                            int32_t flags, int32_t cloneMode,
                                                            MTransferMatrix* groups = nullptr) override;
    // The span (ticks) is moved to the nearest bar lines. Insert mode (0x1) moves the later signatures
    // by the span, otherwise those inside it are replaced; one pasted at 0 replaces the first. The
    // signature in force after the span before the paste resumes at its end.
    bool pasteTransfer(MCommandPreparer& preparer, MContext& context, MTransferTrack* transfer,
                       const MRangePair& span, int32_t flags, int32_t cloneMode,
                       MTransferMatrix* groups = nullptr) override;
    bool deleteOverlaps() override { return false; }

private:
    bool insertBars(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span, bool testOnly,
                    Orvantide::IPtr<MAccessor> accessor, const class BarsOperation& bars);
};
