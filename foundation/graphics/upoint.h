#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

namespace Orvantide {

// A point in integer pixels. Plain value.
struct Point {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

} // namespace Orvantide

// A point as an object: created by class name, stored in object and attribute archives ("H", "V"),
// passed wherever the framework takes an object. Copies start a count of their own; assignment copies
// the value only. One thread at a time.
class UPoint : public CmObject, public Orvantide::Point {
    CM_DECLARE_CLASS(UPoint, CmObject)
public:
    UPoint() = default;
    UPoint(int32_t px, int32_t py) : Orvantide::Point{px, py} {}
    explicit UPoint(const Orvantide::Point& point) : Orvantide::Point(point) {}
    UPoint(const UPoint& other) : CmObject(other), Orvantide::Point(other) {}
    UPoint& operator=(const UPoint& other)
    {
        Orvantide::Point::operator=(other);
        return *this;
    }
    UPoint& operator=(const Orvantide::Point& other)
    {
        Orvantide::Point::operator=(other);
        return *this;
    }

    void getPoint(Orvantide::Point& out) const { out = *this; }
    void setPoint(const Orvantide::Point& point) { Orvantide::Point::operator=(point); }

    bool operator==(const UPoint& other) const { return x == other.x && y == other.y; }

    // x, y as signed 32-bit integers.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // "H" (x) and "V" (y); a missing key leaves its coordinate unchanged.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
};
