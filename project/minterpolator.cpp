#include "project/minterpolator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(MPoint, 0)
CM_REGISTER_PERSISTENT(MPoint)
CM_REGISTER_ABSTRACT_CLASS(MInterpolator, 0)
CM_REGISTER_CLASS(MConstantInterpolator, 0)
CM_REGISTER_PERSISTENT(MConstantInterpolator)
CM_REGISTER_CLASS(MLinearInterpolator, 0)
CM_REGISTER_PERSISTENT(MLinearInterpolator)
CM_REGISTER_CLASS(MStepInterpolator, 0)
CM_REGISTER_PERSISTENT(MStepInterpolator)
CM_REGISTER_CLASS(MPowerInterpolator, 0)
CM_REGISTER_PERSISTENT(MPowerInterpolator)
CM_REGISTER_CLASS(MEqualPowerInterpolator, 0)
CM_REGISTER_PERSISTENT(MEqualPowerInterpolator)

namespace {

constexpr const char* kPointsKey = "Points";
// Per point two doubles; after the points the four bounds.
constexpr int64_t kStoredPointBytes = 16;
constexpr int64_t kStoredBoundsBytes = 32;

bool interpolatorRangeRefused(double oldMin, double oldMax, double newMin, double newMax)
{
    return (newMin == oldMin && newMax == oldMax) || oldMax == oldMin || newMax == newMin;
}

double rescaled(double value, double oldMin, double oldMax, double newMin, double newMax)
{
    return newMin + (value - oldMin) * (newMax - newMin) / (oldMax - oldMin);
}

bool interpolatorValuesAgree(double a, double b, double tolerance)
{
    return a == b || std::fabs(a - b) <= std::fabs(tolerance);
}

} // namespace

// ---- MPoint ----

bool MPoint::isEqual(const CmObject* other) const
{
    if (!other || !other->isClass(kClassName))
        return false;
    const auto* point = static_cast<const MPoint*>(other);
    return point->m_x == m_x && point->m_y == m_y;
}

bool MPoint::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    double x = 0.0;
    double y = 0.0;
    if (!stream || !stream->readDouble(x) || !stream->readDouble(y)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_x = x;
    m_y = y;
    return true;
}

bool MPoint::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeDouble(m_x) || !stream->writeDouble(m_y)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool MPoint::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("X", m_x);
    attributes.setDouble("Y", m_y);
    return true;
}

bool MPoint::restoreAttributes(FAttributes& attributes)
{
    double x = m_x;
    double y = m_y;
    (void)attributes.getDouble("X", x);
    (void)attributes.getDouble("Y", y);
    m_x = x;
    m_y = y;
    return true;
}

// ---- MInterpolator: points ----

const MPoint* MInterpolator::getPoint(int32_t index) const
{
    if (index < 0 || index >= countPoints())
        return nullptr;
    return &m_points[static_cast<size_t>(index)];
}

int32_t MInterpolator::addPoint(const MPoint& point)
{
    const double x = point.getX();
    if (m_points.empty()) {
        m_points.push_back(point);
        return 0;
    }
    if (m_points.front().getX() > x) {
        m_points.insert(m_points.begin(), point);
        return 0;
    }
    for (int32_t i = countPoints() - 1; i >= 0; --i) {
        const double here = m_points[static_cast<size_t>(i)].getX();
        if (here == x)
            return -1;
        if (here < x) {
            m_points.insert(m_points.begin() + i + 1, point);
            return i + 1;
        }
    }
    // Only reached with points out of order (appended or restored): the front is the place.
    m_points.insert(m_points.begin(), point);
    return 0;
}

void MInterpolator::appendPoint(const MPoint& point)
{
    m_points.push_back(point);
}

bool MInterpolator::setYAtX(const MPoint& point)
{
    for (auto& held : m_points)
        if (held.getX() == point.getX()) {
            held.setY(point.getY());
            return true;
        }
    return false;
}

int32_t MInterpolator::replacePoint(int32_t index, const MPoint& point)
{
    if (index < 0 || index >= countPoints())
        return -1;
    const MPoint old = m_points[static_cast<size_t>(index)];
    m_points.erase(m_points.begin() + index);
    const int32_t added = addPoint(point);
    if (added < 0)
        (void)addPoint(old);
    return added;
}

int32_t MInterpolator::replacePointAtX(double x, const MPoint& point)
{
    for (int32_t i = 0; i < countPoints(); ++i) {
        const double here = m_points[static_cast<size_t>(i)].getX();
        if (here == x)
            return replacePoint(i, point);
        if (here > x)
            break;
    }
    return -1;
}

int32_t MInterpolator::replaceMatchingPoint(const MPoint& oldPoint, const MPoint& newPoint)
{
    for (int32_t i = 0; i < countPoints(); ++i) {
        const MPoint& here = m_points[static_cast<size_t>(i)];
        if (here.getX() == oldPoint.getX() && here.getY() == oldPoint.getY())
            return replacePoint(i, newPoint);
    }
    return -1;
}

void MInterpolator::removePoint(int32_t index)
{
    if (index >= 0 && index < countPoints())
        m_points.erase(m_points.begin() + index);
}

void MInterpolator::removeAllPoints()
{
    m_points.clear();
}

void MInterpolator::copyPointsFrom(const MInterpolator* other)
{
    if (!other)
        return;
    // A copy first: the other may be this interpolator.
    const std::vector<MPoint> source = other->m_points;
    removeAllPoints();
    for (const MPoint& point : source)
        (void)addPoint(point);
}

// ---- MInterpolator: frame ----

bool MInterpolator::setXRange(double xMin, double xMax)
{
    if (interpolatorRangeRefused(m_xMin, m_xMax, xMin, xMax))
        return false;
    for (auto& point : m_points)
        point.setX(rescaled(point.getX(), m_xMin, m_xMax, xMin, xMax));
    m_xMin = xMin;
    m_xMax = xMax;
    return true;
}

bool MInterpolator::setYRange(double yMin, double yMax)
{
    if (interpolatorRangeRefused(m_yMin, m_yMax, yMin, yMax))
        return false;
    for (auto& point : m_points)
        point.setY(rescaled(point.getY(), m_yMin, m_yMax, yMin, yMax));
    m_yMin = yMin;
    m_yMax = yMax;
    return true;
}

bool MInterpolator::shiftX(double dx)
{
    for (auto& point : m_points)
        point.setX(point.getX() + dx);
    return true;
}

bool MInterpolator::shiftY(double dy)
{
    for (auto& point : m_points)
        point.setY(point.getY() + dy);
    return true;
}

void MInterpolator::prepare()
{
    announceChange();
}

void MInterpolator::computeBounds()
{
    constexpr double kLargest = std::numeric_limits<double>::max();
    m_xMin = m_yMin = kLargest;
    m_xMax = m_yMax = -kLargest;
    for (const auto& point : m_points) {
        m_xMin = std::min(m_xMin, point.getX());
        m_xMax = std::max(m_xMax, point.getX());
        m_yMin = std::min(m_yMin, point.getY());
        m_yMax = std::max(m_yMax, point.getY());
    }
}

bool MInterpolator::setRanges(double xMin, double xMax, double yMin, double yMax)
{
    const bool x = setXRange(xMin, xMax);
    const bool y = setYRange(yMin, yMax);
    return x || y;
}

bool MInterpolator::takeRanges(const MInterpolator& other)
{
    return setRanges(other.getXMin(), other.getXMax(), other.getYMin(), other.getYMax());
}

bool MInterpolator::setXLength(double width)
{
    return setXRange(m_xMin, m_xMin + width);
}

bool MInterpolator::setYLength(double height)
{
    return setYRange(m_yMin, m_yMin + height);
}

bool MInterpolator::setLengths(double width, double height)
{
    const bool x = setXLength(width);
    const bool y = setYLength(height);
    return x || y;
}

void MInterpolator::invertY()
{
    if (countPoints() < 2)
        return;
    for (auto& point : m_points)
        point.setY(m_yMax - point.getY() + m_yMin);
}

bool MInterpolator::findSegment(double x, int32_t& hint) const
{
    const int32_t count = countPoints();
    if (count == 0)
        return false;
    hint = std::clamp(hint, 0, count - 1);
    const MPoint* p = m_points.data();
    const double atHint = p[hint].getX();
    if (x == atHint)
        return true;
    if (x < atHint) {
        while (hint > 0 && p[hint].getX() > x)
            --hint;
        return true;
    }
    if (x > p[count - 1].getX()) {
        hint = count - 1;
        return true;
    }
    while (hint < count - 1 && x > p[hint + 1].getX())
        ++hint;
    return true;
}

// ---- MInterpolator: persistence and equality ----

bool MInterpolator::isEqual(const CmObject* other) const
{
    if (!other || !cmClassNameEquals(other->getClassName(), getClassName()))
        return false;
    const auto* that = static_cast<const MInterpolator*>(other);
    if (that->countPoints() != countPoints())
        return false;
    const double xTolerance = (m_xMax - m_xMin) * 1e-10;
    const double yTolerance = (m_yMax - m_yMin) * 1e-10;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const MPoint& a = m_points[i];
        const MPoint& b = that->m_points[i];
        if (!interpolatorValuesAgree(a.getX(), b.getX(), xTolerance) ||
            !interpolatorValuesAgree(a.getY(), b.getY(), yTolerance))
            return false;
    }
    return true;
}

bool MInterpolator::acceptsPoints(const std::vector<MPoint>& points) const
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (!std::isfinite(points[i].getX()) || !std::isfinite(points[i].getY()))
            return false;
        if (needsOrderedPoints() && i > 0 && !(points[i - 1].getX() < points[i].getX()))
            return false;
    }
    return true;
}

bool MInterpolator::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    bool ok = stream && stream->writeInt32(countPoints());
    for (size_t i = 0; ok && i < m_points.size(); ++i)
        ok = stream->writeDouble(m_points[i].getX()) && stream->writeDouble(m_points[i].getY());
    ok = ok && stream->writeDouble(m_xMin) && stream->writeDouble(m_xMax) && stream->writeDouble(m_yMin) &&
         stream->writeDouble(m_yMax);
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok;
}

bool MInterpolator::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    auto refuse = [&archive](int32_t error) {
        archive.setError(error);
        return false;
    };
    int32_t count = 0;
    if (!stream || !stream->readInt32(count))
        return refuse(FObjectArchiveBase::kStreamError);
    // The count is checked against what the record can still hold before anything is made.
    if (count < 0 || count > (archive.getBytesLeft() - kStoredBoundsBytes) / kStoredPointBytes)
        return refuse(FObjectArchiveBase::kRecordError);
    std::vector<MPoint> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        double x = 0.0;
        double y = 0.0;
        if (!stream->readDouble(x) || !stream->readDouble(y))
            return refuse(FObjectArchiveBase::kStreamError);
        read.emplace_back(x, y);
    }
    double bounds[4] = {};
    for (double& bound : bounds)
        if (!stream->readDouble(bound))
            return refuse(FObjectArchiveBase::kStreamError);
    if (!acceptsPoints(read) || !std::all_of(std::begin(bounds), std::end(bounds), [](double v) {
            return std::isfinite(v);
        }))
        return refuse(FObjectArchiveBase::kRecordError);
    removeAllPoints();
    m_points = std::move(read);
    m_xMin = bounds[0];
    m_xMax = bounds[1];
    m_yMin = bounds[2];
    m_yMax = bounds[3];
    prepare();
    return true;
}

bool MInterpolator::storeAttributes(FAttributes& attributes)
{
    for (const auto& point : m_points)
        attributes.addListObject(kPointsKey, Orvantide::IPtr<CmObject>::adopt(new MPoint(point)));
    attributes.setDouble("XMin", m_xMin);
    attributes.setDouble("XMax", m_xMax);
    attributes.setDouble("YMin", m_yMin);
    attributes.setDouble("YMax", m_yMax);
    return true;
}

bool MInterpolator::restoreAttributes(FAttributes& attributes)
{
    std::vector<MPoint> combined = m_points;
    (void)attributes.rewindList(kPointsKey);
    const int32_t stored = attributes.getListCount(kPointsKey);
    for (int32_t i = 0; i < stored; ++i)
        if (const auto object = attributes.getNextListObject(kPointsKey, MPoint::kClassName))
            combined.push_back(*static_cast<const MPoint*>(object.get()));
    double bounds[4] = {m_xMin, m_xMax, m_yMin, m_yMax};
    const char* const names[4] = {"XMin", "XMax", "YMin", "YMax"};
    for (int32_t i = 0; i < 4; ++i)
        (void)attributes.getDouble(names[i], bounds[i]);
    if (!acceptsPoints(combined) || !std::all_of(std::begin(bounds), std::end(bounds), [](double v) {
            return std::isfinite(v);
        }))
        return false;
    m_points = std::move(combined);
    m_xMin = bounds[0];
    m_xMax = bounds[1];
    m_yMin = bounds[2];
    m_yMax = bounds[3];
    return true;
}

// ---- MConstantInterpolator ----

double MConstantInterpolator::getValue(double x) const
{
    (void)x;
    return m_value;
}

// ---- MLinearInterpolator ----

double MLinearInterpolator::getValue(double x) const
{
    int32_t hint = m_hint.get();
    const double value = getValueHinted(x, hint);
    m_hint.set(hint);
    return value;
}

double MLinearInterpolator::getValueHinted(double x, int32_t& hint) const
{
    const int32_t count = countPoints();
    if (count == 1)
        return points()[0].getY();
    if (!findSegment(x, hint))
        return 0.0;
    const int32_t first = hint == count - 1 ? hint - 1 : hint;
    const MPoint& p0 = points()[static_cast<size_t>(first)];
    const MPoint& p1 = points()[static_cast<size_t>(first + 1)];
    // Two points at one x (appended, never added) would divide by zero: the step between them.
    if (p1.getX() == p0.getX())
        return x < p1.getX() ? p0.getY() : p1.getY();
    const double slope = (p1.getY() - p0.getY()) / (p1.getX() - p0.getX());
    const double intercept = p0.getY() - p0.getX() * slope;
    return x * slope + intercept;
}

void MLinearInterpolator::removeAllPoints()
{
    MInterpolator::removeAllPoints();
    m_hint.set(0);
}

void MLinearInterpolator::prepare()
{
    m_hint.set(0);
    MInterpolator::prepare();
}

// ---- MStepInterpolator ----

double MStepInterpolator::getValue(double x) const
{
    int32_t hint = m_hint.get();
    const double value = getValueHinted(x, hint);
    m_hint.set(hint);
    return value;
}

double MStepInterpolator::getValueHinted(double x, int32_t& hint) const
{
    if (!findSegment(x, hint))
        return 0.0;
    return points()[static_cast<size_t>(hint)].getY();
}

// ---- MPowerInterpolator ----

double MPowerInterpolator::getValue(double x) const
{
    const double width = getXMax() - getXMin();
    // A frame without width has no inside: left of it the start, otherwise the end.
    double t = width != 0.0 ? (x - getXMin()) / width : (x < getXMin() ? 0.0 : 1.0);
    t = std::clamp(t, 0.0, 1.0);
    const double u = m_falling ? 1.0 - t : t;
    return getYMin() + std::pow(u, m_exponent) * (getYMax() - getYMin());
}

void MPowerInterpolator::prepare()
{
    if (countPoints() != 3)
        return;
    const MPoint& p0 = points()[0];
    const MPoint& p1 = points()[1];
    const MPoint& p2 = points()[2];
    if (p2.getY() < p0.getY())
        m_falling = true;
    const double b = (p1.getY() - getYMin()) / (getYMax() - getYMin());
    const double d = (p1.getX() - getXMin()) / (getXMax() - getXMin());
    double exponent = m_falling ? std::log(b) / std::log(1.0 - d) : std::log(b) / std::log(d);
    // A middle point on the frame's edge or outside it has no finite power law through it. The
    // limits that stay finite are kept; a negative exponent would answer infinity at the start.
    if (std::isnan(exponent))
        exponent = 1.0;
    else if (exponent < 0.0)
        exponent = 0.0;
    m_exponent = exponent;
    announceChange();
}

// ---- MEqualPowerInterpolator ----

void MEqualPowerInterpolator::prepare()
{
    static const double s_equalPowerHeight = std::pow(0.5, 0.5);
    if (countPoints() == 3) {
        MPoint& middle = points()[1];
        middle.setY(getYMin() + (getYMax() - getYMin()) * s_equalPowerHeight);
    }
    MPowerInterpolator::prepare();
}
