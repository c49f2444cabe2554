#include "project/mtempomap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Ramp {
    double slope;     // BPM per quarter note
    double intercept; // BPM at position 0
};

Ramp rampOf(const MTempoPoint& a, const MTempoPoint& b)
{
    const double ta = MTempoMap::sixtyOver(a.secondsPerQuarter);
    const double tb = MTempoMap::sixtyOver(b.secondsPerQuarter);
    const double slope = (tb - ta) * MTempoMap::kTicksPerQuarter / (b.position - a.position);
    return {slope, ta - slope * a.position / MTempoMap::kTicksPerQuarter};
}

// A ramp over no distance has no slope: it is a jump.
bool isRamp(const MTempoPoint& from, const MTempoPoint& to)
{
    return to.type == MTempoPoint::kRamp && to.position != from.position;
}

} // namespace

MTempoMap::MTempoMap(std::vector<MTempoPoint> points, float rehearsalTempo, bool rehearsalMode)
    : m_points(std::move(points)), m_rehearsalTempo(clampTempo(rehearsalTempo)), m_rehearsalMode(rehearsalMode)
{
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const MTempoPoint& a, const MTempoPoint& b) { return a.position < b.position; });
    m_positions.reserve(m_points.size());
    m_startTimes.reserve(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i) {
        MTempoPoint& point = m_points[i];
        point.secondsPerQuarter = clampSecondsPerQuarter(point.secondsPerQuarter);
        if (i == 0) {
            point.startTime = 0.0;
        } else {
            const MTempoPoint& previous = m_points[i - 1];
            double duration = 0.0;
            if (isRamp(previous, point))
                duration = rampSeconds(previous, point, point.position);
            else if (point.type == MTempoPoint::kJump || point.position == previous.position)
                duration = (point.position - previous.position) * previous.secondsPerQuarter / kTicksPerQuarter;
            point.startTime = previous.startTime + duration;
        }
        m_positions.push_back(point.position);
        m_startTimes.push_back(point.startTime);
    }
}

float MTempoMap::sixtyOver(float value)
{
    return static_cast<float>(60.0 / static_cast<double>(value));
}

bool MTempoMap::isUsableSecondsPerQuarter(float secondsPerQuarter)
{
    return std::isfinite(secondsPerQuarter) && secondsPerQuarter > 0.0f;
}

float MTempoMap::clampTempo(float bpm)
{
    if (std::isnan(bpm) || bpm < kMinTempo)
        return kMinTempo;
    return std::min(bpm, std::numeric_limits<float>::max());
}

float MTempoMap::clampSecondsPerQuarter(float secondsPerQuarter)
{
    if (!isUsableSecondsPerQuarter(secondsPerQuarter))
        return 0.5f;
    return std::min(secondsPerQuarter, kMaxSecondsPerQuarter);
}

double MTempoMap::rampSeconds(const MTempoPoint& a, const MTempoPoint& b, double t)
{
    if (b.position == a.position)
        return 0.0;
    const Ramp ramp = rampOf(a, b);
    if (ramp.slope == 0.0)
        return (t - a.position) * (60.0 / ramp.intercept) / kTicksPerQuarter;
    return (std::log(ramp.intercept + t * ramp.slope / kTicksPerQuarter) -
            std::log(a.position * ramp.slope / kTicksPerQuarter + ramp.intercept)) *
           (60.0 / ramp.slope);
}

int32_t MTempoMap::indexAtTicks(double ticks) const
{
    const auto it = std::upper_bound(m_positions.begin(), m_positions.end(), ticks);
    return static_cast<int32_t>(it - m_positions.begin()) - 1;
}

int32_t MTempoMap::indexAtSeconds(double seconds) const
{
    const auto it = std::upper_bound(m_startTimes.begin(), m_startTimes.end(), seconds);
    return std::max<int32_t>(static_cast<int32_t>(it - m_startTimes.begin()) - 1, 0);
}

double MTempoMap::ticksToSeconds(double ticks) const
{
    if (m_rehearsalMode)
        return ticks * (60.0 / m_rehearsalTempo) / kTicksPerQuarter;
    if (m_points.empty())
        return ticks / 960.0;
    if (ticks < 0.0)
        return ticks * m_points.front().secondsPerQuarter / kTicksPerQuarter;
    const int32_t index = std::max(indexAtTicks(ticks), 0);
    const MTempoPoint& p = m_points[static_cast<size_t>(index)];
    const size_t next = static_cast<size_t>(index) + 1;
    if (next < m_points.size() && isRamp(p, m_points[next]))
        return rampSeconds(p, m_points[next], ticks) + p.startTime;
    return (ticks - p.position) * p.secondsPerQuarter / kTicksPerQuarter + p.startTime;
}

double MTempoMap::secondsToTicks(double seconds) const
{
    if (m_rehearsalMode)
        return seconds / (60.0 / m_rehearsalTempo) * kTicksPerQuarter;
    if (m_points.empty())
        return seconds * 960.0;
    if (seconds <= 0.0)
        return seconds / m_points.front().secondsPerQuarter * kTicksPerQuarter;
    const int32_t index = indexAtSeconds(seconds);
    const MTempoPoint& p = m_points[static_cast<size_t>(index)];
    const size_t next = static_cast<size_t>(index) + 1;
    double ticks = 0.0;
    if (next < m_points.size() && isRamp(p, m_points[next])) {
        const Ramp ramp = rampOf(p, m_points[next]);
        if (ramp.slope == 0.0)
            ticks = p.position + (seconds - p.startTime) * (ramp.intercept * kTicksPerQuarter) / 60.0;
        else
            ticks = (std::exp(std::log(ramp.intercept + ramp.slope / kTicksPerQuarter * p.position) +
                              (seconds - p.startTime) * ramp.slope / 60.0) -
                     ramp.intercept) /
                    (ramp.slope / kTicksPerQuarter);
    } else {
        ticks = (seconds - p.startTime) / p.secondsPerQuarter * kTicksPerQuarter + p.position;
    }
    return std::floor(ticks * 1000.0 + 0.5) / 1000.0;
}

float MTempoMap::getTempo(double ticks) const
{
    if (m_rehearsalMode)
        return m_rehearsalTempo;
    const int32_t index = indexAtTicks(ticks);
    if (m_points.empty())
        return 120.0f;
    const MTempoPoint& p = m_points[static_cast<size_t>(std::max(index, 0))];
    const size_t next = static_cast<size_t>(std::max(index, 0)) + 1;
    if (index >= 0 && next < m_points.size() && isRamp(p, m_points[next])) {
        const Ramp ramp = rampOf(p, m_points[next]);
        return static_cast<float>(ramp.intercept + ramp.slope * ticks / kTicksPerQuarter);
    }
    return sixtyOver(p.secondsPerQuarter);
}

float MTempoMap::getTempoAtSeconds(double seconds) const
{
    if (m_rehearsalMode)
        return m_rehearsalTempo;
    return getTempo(secondsToTicks(seconds));
}
