#pragma once

#include <cstdint>

#include "transport/time/ieternaltransformer.h"
#include "transport/time/ttime.h"

class TrackLoopHandler;

// Loops one track or part on top of the program-wide transformer: the loop position is the loop
// start plus the eternal time modulo the loop length, so laps follow running time. A plain object
// owned by one player; the handler must outlive it. One thread at a time.
class TTrackLoopTransformer {
public:
    TTrackLoopTransformer(TrackLoopHandler* handler, const TTimeDomain& domain);

    // The loop slices of the eternal interval, in this transformer's domain. False without a valid
    // handler or when the program-wide transformer refuses the interval.
    bool computeSlices(double eternalStart, double eternalEnd, TProjectSliceArray& slices);
    // Grows when the loop range changes.
    int32_t getChangeCount() const { return m_changeCount; }
    const TTimeDomain& getDomain() const { return m_domain; }

private:
    void readRange(TTime& start, TTime& end) const;

    TTimeDomain m_domain;
    TrackLoopHandler* m_handler;
    int32_t m_changeCount = 0;
    TTime m_loopEnd;
    TTime m_loopStart;
};
