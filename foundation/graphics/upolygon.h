#pragma once

#include <cstdint>
#include <vector>

#include "foundation/graphics/upoint.h"
#include "foundation/graphics/urect.h"

// A point list to frame or fill, x and y alternating, with the bounds of every point added since it
// was made or since setBounds: moveTo and clear restart the list but keep the bounds. Stored as the
// coordinate count and the coordinates; the bounds are not stored. One thread at a time.
class UPolygon : public CmObject {
    CM_DECLARE_CLASS(UPolygon, CmObject)
public:
    static constexpr int32_t kDefaultCapacity = 48;
    static constexpr int32_t kGrowth = 512;   // coordinates added when the array is full

    explicit UPolygon(int16_t capacity = kDefaultCapacity);
    UPolygon(const UPolygon& other) = default;
    UPolygon& operator=(const UPolygon& other) = default;
    ~UPolygon() override = default;

    void moveTo(const Orvantide::Point& point);
    void lineTo(const Orvantide::Point& point);
    // Top-left, top-right, bottom-right, bottom-left and top-left again.
    void setFromRect(const Orvantide::Rect& rect);
    // Moves the points; the bounds stay.
    void offset(int32_t dx, int32_t dy);
    void offset(const Orvantide::Point& by) { offset(by.x, by.y); }
    void clear() { m_coords.clear(); }

    // Coordinates in use (twice the points).
    int32_t count() const { return static_cast<int32_t>(m_coords.size()); }
    int32_t capacity() const { return m_capacity; }
    const int32_t* coords() const { return m_coords.data(); }
    const Orvantide::Rect& getBounds() const { return m_bounds; }
    void setBounds(const Orvantide::Rect& bounds) { m_bounds = bounds; }
    void extendBounds(const Orvantide::Point& point);

    // A count that is negative or larger than the bytes left in the stream allow is refused and
    // changes nothing.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

private:
    std::vector<int32_t> m_coords;
    int32_t m_capacity = 0;
    Orvantide::Rect m_bounds{32000, 32000, -32000, -32000};
};
