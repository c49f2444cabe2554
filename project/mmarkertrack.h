#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The project's marker track as the transport sees it: numbered position markers, range (cycle)
// markers and the marker window. The project's marker track implements it; the transport device
// holds one reference to the active project's track. Positions are seconds. User-interface thread.
// The slot order is fixed.
class IMarkerTrack : public FUnknown {
public:
    virtual int32_t getMarkerCount() = 0;
    // Sets marker id at the position; id -1 makes a new marker.
    virtual void setMarker(double seconds, int32_t id) = 0;
    // False when there is no marker with that id.
    virtual bool getMarkerPosition(int32_t id, double& seconds) = 0;
    // From the position in seconds to the next (direction 0) or previous (1) marker; false when there
    // is none, seconds unchanged.
    virtual bool getNeighbourMarker(int32_t direction, double& seconds) = 0;
    virtual int32_t getCycleMarkerCount() = 0;
    virtual void insertCycleMarker(double start, double end) = 0;
    // False when there is no cycle marker with that id.
    virtual bool getCycleMarkerRange(int32_t id, double& start, double& end) = 0;
    // A slot the transport does not call; the marker track's own operations fill it.
    virtual void reservedSlot10() {}
    virtual void openMarkerWindow() = 0;

    static constexpr int32_t kNext = 0;
    static constexpr int32_t kPrevious = 1;

    static const TUID iid; // E9C743A1 6C484AFA 99BC24C0 81225239
};

} // namespace Orvantide
