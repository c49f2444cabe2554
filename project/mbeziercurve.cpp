#include "project/mbeziercurve.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_CLASS_WITHOUT_RECORD(MBezierCurveAbstract)
CM_REGISTER_CLASS(MBezierCurve, 0)
CM_REGISTER_PERSISTENT(MBezierCurve)

namespace {

constexpr int32_t kHitDepth = 11;

int32_t clamped(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// 2 * joint - other, kept inside the coordinate range however far apart the points are.
UPoint mirrored(const UPoint& joint, const UPoint& other)
{
    return UPoint(clamped(2 * int64_t(joint.x) - other.x), clamped(2 * int64_t(joint.y) - other.y));
}

UPoint plus(const UPoint& point, int64_t dx, int64_t dy)
{
    return UPoint(clamped(point.x + dx), clamped(point.y + dy));
}

struct PointF {
    double x;
    double y;
};

PointF mid(const PointF& a, const PointF& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

bool hitsChord(const PointF& a, const PointF& b, const UPoint& point, int32_t tolerance)
{
    const double px = point.x;
    const double py = point.y;
    const double tol = tolerance;
    return px >= std::min(a.x, b.x) - tol && px <= std::max(a.x, b.x) + tol && py >= std::min(a.y, b.y) - tol &&
           py <= std::max(a.y, b.y) + tol;
}

bool hitCurve(const PointF (&p)[4], const UPoint& point, int32_t tolerance, int32_t depth)
{
    if (depth >= kHitDepth)
        return hitsChord(p[0], p[3], point, tolerance);
    // de Casteljau at t = 0.5
    const PointF p01 = mid(p[0], p[1]);
    const PointF p12 = mid(p[1], p[2]);
    const PointF p23 = mid(p[2], p[3]);
    const PointF a = mid(p01, p12);
    const PointF b = mid(p12, p23);
    const PointF m = mid(a, b);
    const PointF left[4] = {p[0], p01, a, m};
    if (hitCurve(left, point, tolerance, depth + 1))
        return true;
    const PointF right[4] = {m, b, p23, p[3]};
    return hitCurve(right, point, tolerance, depth + 1);
}

// Sets the guard of a neighbour around one call into it.
template <typename Call>
void guarded(MBezierCurveAbstract* segment, uint8_t& guard, Call call)
{
    guard = 1;
    call(segment);
    guard = 0;
}

} // namespace

void MBezierCurveAbstract::getPoints(UPoint& p0, UPoint& p1, UPoint& p2, UPoint& p3) const
{
    getStartPoint(p0);
    getControlPoint1(p1);
    getControlPoint2(p2);
    getEndPoint(p3);
}

void MBezierCurveAbstract::getBounds(URect& bounds) const
{
    UPoint p[4];
    getPoints(p[0], p[1], p[2], p[3]);
    int32_t left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (const UPoint& q : p) {
        left = std::min(left, q.x);
        right = std::max(right, q.x);
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
    }
    bounds = URect(left, top, right, bottom);
}

bool MBezierCurveAbstract::hitTest(const UPoint& point, int32_t tolerance) const
{
    UPoint p[4];
    getPoints(p[0], p[1], p[2], p[3]);
    const PointF curve[4] = {{double(p[0].x), double(p[0].y)},
                             {double(p[1].x), double(p[1].y)},
                             {double(p[2].x), double(p[2].y)},
                             {double(p[3].x), double(p[3].y)}};
    return hitCurve(curve, point, tolerance, 0);
}

void MBezierCurveAbstract::moveControl2(const UPoint& q)
{
    setControlPoint2(q);
    UPoint p1, p2, p3;
    if (m_tieControls && !(getControlPoint1(p1) == getControlPoint2(p2)))
        moveControl1(q);
    if (m_next && !m_guard) {
        const UPoint m = mirrored(getEndPoint(p3), getControlPoint2(p2));
        UPoint nextP1;
        if (!(m_next->getControlPoint1(nextP1) == m))
            guarded(m_next, m_next->m_guard, [&](MBezierCurveAbstract* next) { next->moveControl1(m); });
    }
}

void MBezierCurveAbstract::moveControl1(const UPoint& q)
{
    setControlPoint1(q);
    UPoint p0, p1, p2;
    if (m_tieControls && !(getControlPoint1(p1) == getControlPoint2(p2)))
        moveControl2(q);
    if (m_previous && !m_guard) {
        const UPoint m = mirrored(getStartPoint(p0), getControlPoint1(p1));
        UPoint previousP2;
        if (!(m_previous->getControlPoint2(previousP2) == m))
            guarded(m_previous, m_previous->m_guard, [&](MBezierCurveAbstract* previous) { previous->moveControl2(m); });
    }
}

void MBezierCurveAbstract::moveEnd(const UPoint& q)
{
    UPoint old;
    getEndPoint(old);
    setEndPoint(q);
    if (!m_next || m_guard)
        return;
    UPoint nextP0;
    if (!(m_next->getStartPoint(nextP0) == q))
        guarded(m_next, m_next->m_guard, [&](MBezierCurveAbstract* next) { next->moveStart(q); });
    const int64_t dx = int64_t(q.x) - old.x;
    const int64_t dy = int64_t(q.y) - old.y;
    // The neighbour's control moves by the delta from where it was: moving ours first already
    // mirrors it there, and adding the delta to the mirrored point would move it twice.
    UPoint nextP1;
    const UPoint target = plus(m_next->getControlPoint1(nextP1), dx, dy);
    UPoint p2;
    moveControl2(plus(getControlPoint2(p2), dx, dy));
    guarded(m_next, m_next->m_guard, [&](MBezierCurveAbstract* next) { next->moveControl1(target); });
}

void MBezierCurveAbstract::moveStart(const UPoint& q)
{
    UPoint old;
    getStartPoint(old);
    setStartPoint(q);
    if (!m_previous || m_guard)
        return;
    UPoint previousP3;
    if (!(m_previous->getEndPoint(previousP3) == q))
        guarded(m_previous, m_previous->m_guard, [&](MBezierCurveAbstract* previous) { previous->moveEnd(q); });
    const int64_t dx = int64_t(q.x) - old.x;
    const int64_t dy = int64_t(q.y) - old.y;
    UPoint previousP2;
    const UPoint target = plus(m_previous->getControlPoint2(previousP2), dx, dy);
    UPoint p1;
    moveControl1(plus(getControlPoint1(p1), dx, dy));
    guarded(m_previous, m_previous->m_guard, [&](MBezierCurveAbstract* previous) { previous->moveControl2(target); });
}

void MBezierCurveAbstract::setPrevious(MBezierCurveAbstract* segment)
{
    m_previous = segment;
    UPoint p0, previousP3;
    if (segment && !(segment->getEndPoint(previousP3) == getStartPoint(p0)))
        segment->moveEnd(p0);
}

void MBezierCurveAbstract::setNext(MBezierCurveAbstract* segment)
{
    m_next = segment;
    if (!segment)
        return;
    UPoint p2, p3, nextP0, nextP1;
    if (!(segment->getStartPoint(nextP0) == getEndPoint(p3)))
        segment->moveStart(p3);
    const UPoint m = mirrored(getEndPoint(p3), getControlPoint2(p2));
    if (!(segment->getControlPoint1(nextP1) == m))
        segment->moveControl1(m);
}

MBezierCurve::MBezierCurve(const UPoint& point)
{
    for (UPoint& p : m_points)
        p = point;
}

bool MBezierCurve::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    bool ok = stream != nullptr;
    for (const UPoint& p : m_points)
        ok = ok && stream->writeInt32(p.x) && stream->writeInt32(p.y);
    if (!ok || !stream->writeUInt8(m_tieControls)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MBezierCurve::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t values[8] = {};
    uint8_t tie = 0;
    bool ok = stream != nullptr;
    for (int32_t& v : values)
        ok = ok && stream->readInt32(v);
    if (!ok || !stream->readUInt8(tie)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    for (int32_t i = 0; i < 4; ++i)
        m_points[i] = UPoint(values[2 * i], values[2 * i + 1]);
    m_tieControls = tie != 0 ? 1 : 0;
    return archive.getError() == FObjectArchiveBase::kNoError;
}
