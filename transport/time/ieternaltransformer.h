#pragma once

#include <cstdint>

#include "foundation/object/cmtarray.h"
#include "foundation/object/funknown.h"

class TTime;
class TTimeDomain;

// One stretch of project time that an interval of eternal (running) time plays.
struct TProjectSlice {
    enum Flags : int32_t {
        kStartsWithJump = 0x1, // begins at the start of a lap
        kEndsAtWrap = 0x2,     // ends at its wrap point
    };

    double projectStart = 0.0;
    double projectEnd = 0.0;
    double offset = 0.0;    // eternal minus project time within the slice
    double wrapPoint = 0.0; // project time at which the slice's lap ends; 0 when none
    int32_t flags = 0;

    bool operator==(const TProjectSlice& other) const = default;
};

// Slices are collected in an array that grows by 10.
using TProjectSliceArray = CmTArray<TProjectSlice>;

// Maps the transport's eternal time (seconds that never jump back while playing) to project time.
// The cycle transformer and the play-order engines implement it; one is in force at a time in the
// program-wide TEternalToProjectTransformer, which is the only caller. Slot order is fixed.
class IEternalTransformer : public Orvantide::FUnknown {
public:
    // Re-reads the transport's locators and position; force starts a new lap count.
    virtual void reset(bool force) = 0;
    // Grows whenever the mapping changes, so that players re-render what they rendered ahead.
    virtual int32_t getChangeCount() = 0;
    // The project slices of the eternal interval [start, end), all values in the domain.
    virtual bool computeSlices(double eternalStart, double eternalEnd, const TTimeDomain& domain,
                               TProjectSliceArray& slices) = 0;
    virtual double eternalToProject(double eternalTime, const TTimeDomain& domain) = 0;
    // Play-order operations; the cycle transformer answers them neutrally.
    virtual void syncToPosition(const TTime& position) = 0;
    virtual void entryFinished() = 0;
    virtual double getStartTime(const TTimeDomain& domain) = 0; // 0.0 when none
    virtual double getEndTime(const TTimeDomain& domain) = 0;   // -1.0 when none
    virtual void adjustPosition(TTime& position) = 0;
    virtual void toPlayOrderTime(TTime& position) = 0;
    virtual bool stepToNextEntry() = 0;

    static const Orvantide::TUID iid; // C1F05945 A34640A5 ADFB0EB3 71FC7E6E
};
