#include "project/msignaturemap.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole ticks beyond this do not fit a 64-bit position.
constexpr double kLargestTicks = 9.2e18;

} // namespace

MSignatureMap::MSignatureMap(std::vector<MSignaturePoint> points) : m_points(std::move(points))
{
    std::stable_sort(
        m_points.begin(), m_points.end(),
        [](const MSignaturePoint& a, const MSignaturePoint& b) { return a.position < b.position; });
    m_positions.reserve(m_points.size());
    m_bars.reserve(m_points.size());
    int64_t bars = 0;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const MSignaturePoint& point = m_points[i];
        if (i > 0) {
            const MSignaturePoint& previous = m_points[i - 1];
            // Whole bars only: a partial bar before a change off the bar line is not counted.
            bars +=
                (point.position - previous.position) / barLength(previous.numerator, previous.denominator);
        }
        m_positions.push_back(point.position);
        m_bars.push_back(bars);
    }
}

bool MSignatureMap::isValidSignature(int32_t numerator, int32_t denominator)
{
    return numerator >= 1 && numerator <= INT16_MAX && denominator >= 0 && denominator <= 1920;
}

int64_t MSignatureMap::beatLength(int32_t numerator, int32_t denominator)
{
    // Denominator 0: the beat is the whole bar of 1920 ticks.
    if (!isValidSignature(numerator, denominator))
        return 480;
    return denominator == 0 ? 1920 : 1920 / denominator;
}

int64_t MSignatureMap::barLength(int32_t numerator, int32_t denominator)
{
    if (!isValidSignature(numerator, denominator))
        return 1920;
    return denominator == 0 ? 1920 : numerator * beatLength(numerator, denominator);
}

int32_t MSignatureMap::indexAt(int64_t position) const
{
    const auto it = std::upper_bound(m_positions.begin(), m_positions.end(), position);
    return std::max<int32_t>(static_cast<int32_t>(it - m_positions.begin()) - 1, 0);
}

bool MSignatureMap::ticksToBars(double ticks, Orvantide::BarPosition& out) const
{
    int32_t index = -1;
    return findBarPosition(ticks, out, index);
}

bool MSignatureMap::findBarPosition(double ticks, Orvantide::BarPosition& out, int32_t& index) const
{
    index = -1;
    if (m_points.empty() || !std::isfinite(ticks) || std::fabs(ticks) >= kLargestTicks)
        return false;
    // Whole ticks of the magnitude (within 1e-7 below a whole tick counts as that tick), the fraction
    // added within the beat on either side of 0.
    const double magnitude = std::fabs(ticks);
    const double whole = std::floor(magnitude + 0.0000001);
    const double fraction = magnitude - whole;
    int64_t u = static_cast<int64_t>(whole + 0.5);
    if (u == 2147483647)
        u = 2147483646;

    const bool before = ticks < 0.0;
    const int32_t at = before ? 0 : indexAt(u);
    const MSignaturePoint& e = m_points[static_cast<size_t>(at)];
    const int64_t beat = beatLength(e.numerator, e.denominator);
    const int64_t bar = barLength(e.numerator, e.denominator);
    out.reserved = 0;
    out.numerator = e.numerator;
    out.denominator = e.denominator;
    out.signaturePosition = e.position;
    if (before) {
        // Bars counted back from 0 in the first signature.
        const int64_t q = u / bar;
        const int64_t r = u % bar;
        const int64_t m = r != 0 ? bar - r : 0;
        out.barStart = -(u + m);
        out.nextBarStart = std::min<int64_t>(out.barStart + bar, 0);
        out.bar = -q - (m != 0 ? 1 : 0);
        out.beat = static_cast<int32_t>(m / beat);
        out.tick = static_cast<double>(m % beat) + fraction;
        out.nextSignaturePosition = 0;
    } else {
        const size_t next = static_cast<size_t>(at) + 1;
        const int64_t nextPosition = next < m_points.size() ? m_points[next].position : kNoNextSignature;
        const int64_t t = u - e.position;
        const int64_t r = t % bar;
        out.barStart = u - r;
        out.nextBarStart = out.barStart <= nextPosition - bar ? out.barStart + bar : nextPosition;
        out.bar = m_bars[static_cast<size_t>(at)] + t / bar;
        out.beat = static_cast<int32_t>(r / beat);
        out.tick = static_cast<double>(r % beat) + fraction;
        out.nextSignaturePosition = nextPosition;
    }
    index = at;
    return true;
}

double MSignatureMap::barsToTicks(int64_t bar, int32_t beat, double tick) const
{
    if (m_points.empty())
        return static_cast<double>(kNoNextSignature);
    // The last point whose bar index is not beyond the bar; negative bars fall in the first.
    const auto it = std::upper_bound(m_bars.begin(), m_bars.end(), bar);
    const size_t at = static_cast<size_t>(std::max<int64_t>(it - m_bars.begin() - 1, 0));
    const MSignaturePoint& e = m_points[at];
    return static_cast<double>(e.position) +
           static_cast<double>(bar - m_bars[at]) *
               static_cast<double>(barLength(e.numerator, e.denominator)) +
           static_cast<double>(beat) * static_cast<double>(beatLength(e.numerator, e.denominator)) + tick;
}

int64_t MSignatureMap::snapToBar(int64_t position, int32_t mode, int32_t threshold) const
{
    if (position < 0)
        return 0;
    if (m_points.empty())
        return position;
    const MSignaturePoint& e = m_points[static_cast<size_t>(indexAt(position))];
    if (e.position == position)
        return position;
    const int64_t bar = barLength(e.numerator, e.denominator);
    const int64_t r = (position - e.position) % bar;
    const int64_t below = position - r;
    bool up = false;
    if (mode == 0)
        up = r > bar / 2;
    else if (mode == 2)
        up = r > threshold;
    return up ? below + bar : below;
}
