#pragma once

#include <cstdint>

#include "foundation/graphics/upoint.h"
#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"

// One cubic Bezier segment on integer coordinates that can be chained with a previous and a next
// segment: moving a joint or a control point moves the neighbour so that joints stay connected and
// smooth (the control points on both sides of a joint stay mirrored about it). Curved notation
// symbols are drawn and hit-tested with it. Links are plain pointers: whoever builds the chain keeps
// its segments alive and unlinks them before one goes. One thread at a time.
class MBezierCurveAbstract : public CmObject {
    CM_DECLARE_CLASS(MBezierCurveAbstract, CmObject)
public:
    MBezierCurveAbstract() = default;
    // Copies both links and both flags.
    MBezierCurveAbstract(const MBezierCurveAbstract& other) = default;

    virtual void setStartPoint(const UPoint& point) = 0;
    virtual void setControlPoint1(const UPoint& point) = 0;
    virtual void setControlPoint2(const UPoint& point) = 0;
    virtual void setEndPoint(const UPoint& point) = 0;
    virtual UPoint& getStartPoint(UPoint& point) const = 0;
    virtual UPoint& getControlPoint1(UPoint& point) const = 0;
    virtual UPoint& getControlPoint2(UPoint& point) const = 0;
    virtual UPoint& getEndPoint(UPoint& point) const = 0;

    void getPoints(UPoint& p0, UPoint& p1, UPoint& p2, UPoint& p3) const;
    // The smallest rectangle holding all four points (the control polygon), right and bottom included.
    void getBounds(URect& bounds) const;
    // Whether point lies within tolerance of the curve, tested on a fine subdivision.
    bool hitTest(const UPoint& point, int32_t tolerance) const;

    // Linked setters: the neighbours follow.
    void moveStart(const UPoint& point);
    void moveControl1(const UPoint& point);
    void moveControl2(const UPoint& point);
    void moveEnd(const UPoint& point);
    void setPrevious(MBezierCurveAbstract* segment);
    void setNext(MBezierCurveAbstract* segment);
    MBezierCurveAbstract* getPrevious() const { return m_previous; }
    MBezierCurveAbstract* getNext() const { return m_next; }

    bool getTieControls() const { return m_tieControls != 0; }
    void setTieControls(bool on) { m_tieControls = on ? 1 : 0; }

protected:
    MBezierCurveAbstract* m_next = nullptr;
    MBezierCurveAbstract* m_previous = nullptr;
    uint8_t m_tieControls = 0;
    uint8_t m_guard = 0; // set on a neighbour while this segment pushes a change into it
};

class MBezierCurve : public MBezierCurveAbstract {
    CM_DECLARE_CLASS(MBezierCurve, MBezierCurveAbstract)
public:
    MBezierCurve() : MBezierCurve(UPoint(0, 0)) {}
    // All four points at point.
    explicit MBezierCurve(const UPoint& point);
    MBezierCurve(const MBezierCurve& other) = default;

    void setStartPoint(const UPoint& point) override { m_points[0] = point; }
    void setControlPoint1(const UPoint& point) override { m_points[1] = point; }
    void setControlPoint2(const UPoint& point) override { m_points[2] = point; }
    void setEndPoint(const UPoint& point) override { m_points[3] = point; }
    UPoint& getStartPoint(UPoint& point) const override { return point = m_points[0]; }
    UPoint& getControlPoint1(UPoint& point) const override { return point = m_points[1]; }
    UPoint& getControlPoint2(UPoint& point) const override { return point = m_points[2]; }
    UPoint& getEndPoint(UPoint& point) const override { return point = m_points[3]; }

    // P0, P1, P2, P3 (x, y as int32 each), then the tie-controls flag as one byte. Reading a short
    // record fails and changes nothing.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    UPoint m_points[4];
};
