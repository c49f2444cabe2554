#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "files/image/upoint.h"
#include "foundation/object/cmobject.h"

// Interpolators: curves through control points that map a position x to a value y (fade and
// crossfade shapes, curve presets, the curve editor). MInterpolator keeps the points sorted by x
// (when filled through addPoint) with a frame of reference (XMin..XMax, YMin..YMax); each subclass
// turns the points into a function in its own way. After editing the points, callers run prepare.
//
// Threads: edits and prepare belong to one thread at a time. Reading values (getValue,
// getValueHinted) never allocates or locks, so a prepared interpolator may be read from several
// threads at once (the audio thread with its own hint through getValueHinted) as long as nobody
// edits it meanwhile.

// A control point. Stored as the floats "X" and "Y", in binary archives as two doubles.
class MPoint : public CmObject {
    CM_DECLARE_CLASS(MPoint, CmObject)
public:
    MPoint() = default;
    MPoint(double x, double y) : m_x(x), m_y(y) {}
    explicit MPoint(const UPoint& point) : m_x(point.x), m_y(point.y) {}
    MPoint(const MPoint& other) : CmObject(other), m_x(other.m_x), m_y(other.m_y) {}
    MPoint& operator=(const MPoint& other)
    {
        m_x = other.m_x;
        m_y = other.m_y;
        return *this;
    }

    double getX() const { return m_x; }
    double getY() const { return m_y; }
    void setX(double x) { m_x = x; }
    void setY(double y) { m_y = y; }

    bool isEqual(const CmObject* other) const override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    double m_x = 0.0;
    double m_y = 0.0;
};

// A segment index kept between queries; relaxed atomic so that concurrent readers never race.
class MSegmentHint {
public:
    MSegmentHint() = default;
    MSegmentHint(const MSegmentHint& other) : m_value(other.get()) {}
    MSegmentHint& operator=(const MSegmentHint& other)
    {
        set(other.get());
        return *this;
    }
    int32_t get() const { return m_value.load(std::memory_order_relaxed); }
    void set(int32_t value) { m_value.store(value, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_value{0};
};

class MInterpolator : public CmObject {
    CM_DECLARE_CLASS(MInterpolator, CmObject)
public:
    // The aspect that prepare announces to dependents.
    static constexpr int32_t kMessageChanged = 1;

    MInterpolator() = default;
    MInterpolator(const MInterpolator& other) = default;
    MInterpolator& operator=(const MInterpolator&) = delete;

    // Inserts a copy in x order: its index, or -1 when a point with the same x exists.
    virtual int32_t addPoint(const MPoint& point);
    // Appends a copy without ordering.
    virtual void appendPoint(const MPoint& point);
    // Gives the point at exactly the given x the given y; false when there is none.
    virtual bool setYAtX(const MPoint& point);
    // Removes the point at the index and adds the new one; the old one comes back when the new one
    // is refused. -1 when there is no point at the index, otherwise what the add answered.
    virtual int32_t replacePoint(int32_t index, const MPoint& point);
    virtual int32_t replacePointAtX(double x, const MPoint& point);
    virtual int32_t replaceMatchingPoint(const MPoint& oldPoint, const MPoint& newPoint);
    virtual void removePoint(int32_t index);
    virtual void removeAllPoints();
    // Replaces the points with those of the other (added in order); null changes nothing.
    virtual void copyPointsFrom(const MInterpolator* other);
    virtual double valueAt(double x) const { return getValue(x); }
    // Rescale every x (y) from the old range to the new; false, with nothing changed, when the
    // ranges are equal or either has zero width.
    virtual bool setXRange(double xMin, double xMax);
    virtual bool setYRange(double yMin, double yMax);
    virtual bool shiftX(double dx);
    virtual bool shiftY(double dy);
    virtual double getXMin() const { return m_xMin; }
    virtual double getXMax() const { return m_xMax; }
    virtual double getYMin() const { return m_yMin; }
    virtual double getYMax() const { return m_yMax; }
    virtual double getValue(double x) const = 0;
    // Recomputes what the subclass derives from the points and announces the change.
    virtual void prepare();
    // hint: the segment to start from; on return the segment used. Cheap for increasing x.
    virtual double getValueHinted(double x, int32_t& hint) const { (void)hint; return getValue(x); }

    int32_t countPoints() const { return static_cast<int32_t>(m_points.size()); }
    // Null outside 0..count - 1.
    const MPoint* getPoint(int32_t index) const;

    // Sets the frame to the points' extent (an inverted, infinite frame without points).
    void computeBounds();
    bool setRanges(double xMin, double xMax, double yMin, double yMax);
    bool takeRanges(const MInterpolator& other);
    bool setXLength(double width);
    bool setYLength(double height);
    bool setLengths(double width, double height);
    // Mirrors every y inside the frame (needs two points).
    void invertY();
    // The index i with x(i) <= x <= x(i+1) inside the points' range, 0 left of it, count - 1 right
    // of it; false without points. hint: where to start, and the answer.
    bool findSegment(double x, int32_t& hint) const;

    // Equal when exactly of the same class with the same points, within 1e-10 of this frame.
    bool isEqual(const CmObject* other) const override;
    // Refuses, keeping the points held, a damaged record, non-finite values, or points out of
    // order for a class that needs them ordered.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // Appends the stored points (without prepare); refuses like readObject.
    bool restoreAttributes(FAttributes& attributes) override;

protected:
    // Whether values rely on points in increasing x; the two-point tool shapes do not.
    virtual bool needsOrderedPoints() const { return true; }
    void announceChange() { changed(kMessageChanged); }
    const std::vector<MPoint>& points() const { return m_points; }
    std::vector<MPoint>& points() { return m_points; }

private:
    bool acceptsPoints(const std::vector<MPoint>& points) const;

    std::vector<MPoint> m_points;
    double m_xMin = 0.0;
    double m_xMax = 1.0;
    double m_yMin = 0.0;
    double m_yMax = 1.0;
};

// The same value for every x.
class MConstantInterpolator : public MInterpolator {
    CM_DECLARE_CLASS(MConstantInterpolator, MInterpolator)
public:
    MConstantInterpolator() = default;
    explicit MConstantInterpolator(double value) : m_value(value) {}
    MConstantInterpolator(const MConstantInterpolator&) = default;

    double getValue(double x) const override;
    double getConstant() const { return m_value; }
    void setConstant(double value) { m_value = value; }

private:
    double m_value = 0.0;
};

// Straight lines between neighbouring points, the first and last extended beyond the points.
class MLinearInterpolator : public MInterpolator {
    CM_DECLARE_CLASS(MLinearInterpolator, MInterpolator)
public:
    MLinearInterpolator() = default;
    MLinearInterpolator(const MLinearInterpolator&) = default;

    double getValue(double x) const override;
    double getValueHinted(double x, int32_t& hint) const override;
    void removeAllPoints() override;
    void prepare() override;

private:
    mutable MSegmentHint m_hint;
};

// The y of the point at or left of x (the first point's y left of all points).
class MStepInterpolator : public MInterpolator {
    CM_DECLARE_CLASS(MStepInterpolator, MInterpolator)
public:
    MStepInterpolator() = default;
    MStepInterpolator(const MStepInterpolator&) = default;

    double getValue(double x) const override;
    double getValueHinted(double x, int32_t& hint) const override;

private:
    mutable MSegmentHint m_hint;
};

// A power law through the frame's corners and the middle of exactly three points; falling when the
// last point lies below the first.
class MPowerInterpolator : public MInterpolator {
    CM_DECLARE_CLASS(MPowerInterpolator, MInterpolator)
public:
    MPowerInterpolator() = default;
    MPowerInterpolator(const MPowerInterpolator&) = default;

    double getValue(double x) const override;
    void prepare() override;

    double getExponent() const { return m_exponent; }
    bool isFalling() const { return m_falling; }

private:
    double m_exponent = 0.0;
    bool m_falling = false;
};

// A power law whose middle point is moved to the equal-power height first.
class MEqualPowerInterpolator : public MPowerInterpolator {
    CM_DECLARE_CLASS(MEqualPowerInterpolator, MPowerInterpolator)
public:
    MEqualPowerInterpolator() = default;
    MEqualPowerInterpolator(const MEqualPowerInterpolator&) = default;

    void prepare() override;
};
