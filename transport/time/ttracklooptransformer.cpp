#include "transport/time/ttracklooptransformer.h"

#include <cmath>

#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/trackloophandler.h"

namespace {
// More slices than this for one request means an interval far longer than any render block.
constexpr double kMaxSlices = 100000.0;
} // namespace

TTrackLoopTransformer::TTrackLoopTransformer(TrackLoopHandler* handler, const TTimeDomain& domain)
    : m_domain(domain), m_handler(handler), m_loopEnd(domain, 0.0), m_loopStart(domain, 0.0)
{
    if (m_handler)
        readRange(m_loopStart, m_loopEnd);
}

void TTrackLoopTransformer::readRange(TTime& start, TTime& end) const
{
    start = TTime(m_domain, 0.0);
    end = TTime(m_domain, 0.0);
    (void)m_handler->getLoopStart(&start);
    (void)m_handler->getLoopEnd(&end);
    // The handler may answer in a domain of its own.
    start.changeDomain(m_domain);
    end.changeDomain(m_domain);
}

bool TTrackLoopTransformer::computeSlices(double eternalStart, double eternalEnd, TProjectSliceArray& slices)
{
    if (!m_handler || !m_handler->isValid())
        return false;
    TTime start;
    TTime end;
    readRange(start, end);
    if (start.getValue() != m_loopStart.getValue() || end.getValue() != m_loopEnd.getValue()) {
        ++m_changeCount;
        m_loopStart = start;
        m_loopEnd = end;
    }
    const double loopStart = m_loopStart.getValue();
    const double loopEnd = m_loopEnd.getValue();
    const double period = loopEnd - loopStart;
    TEternalToProjectTransformer& global = TEternalToProjectTransformer::instance();
    if (!std::isfinite(period))
        return false;
    if (period <= 0.0) {
        // No loop: the program-wide slices as they are, whatever it answered.
        (void)global.computeSlices(eternalStart, eternalEnd, m_domain, slices);
        return true;
    }

    TProjectSliceArray source(0, 10);
    if (!global.computeSlices(eternalStart, eternalEnd, m_domain, source))
        return false;
    const bool samples = m_domain.getFormat() == TTimeDomain::kSamples;
    const double snap = samples ? 1.0 : 1e-6;
    auto rounded = [samples](double x) { return samples ? std::floor(x + 0.5) : x; };
    const int32_t first = slices.count();
    bool ok = true;
    for (int32_t k = 0; ok && k < source.count(); ++k) {
        const TProjectSlice& from = source.at(k);
        const double eternal = from.projectStart + from.offset;
        const double duration = from.projectEnd - from.projectStart;
        if (duration / period > kMaxSlices) {
            ok = false;
            break;
        }
        double phase = std::fmod(eternal, period);
        if (period - phase < snap)
            phase = 0.0;
        double h = loopStart + phase;
        double end = h + duration;
        double offset = eternal - h;
        while (ok && loopEnd < end) {
            TProjectSlice slice;
            slice.projectStart = rounded(h);
            slice.projectEnd = rounded(loopEnd);
            slice.offset = offset;
            slice.wrapPoint = loopEnd;
            slice.flags = TProjectSlice::kEndsAtWrap | (h == loopStart ? TProjectSlice::kStartsWithJump : 0);
            ok = slices.add(slice);
            h = loopStart;
            end -= period;
            offset += period;
        }
        TProjectSlice last;
        last.projectStart = rounded(h);
        last.projectEnd = rounded(end);
        last.offset = offset;
        last.wrapPoint = loopEnd;
        last.flags = (h == loopStart ? TProjectSlice::kStartsWithJump : 0) |
                     (end == loopEnd ? TProjectSlice::kEndsAtWrap : 0);
        ok = ok && slices.add(last);
    }
    if (!ok) {
        while (slices.count() > first)
            (void)slices.removeAt(slices.count() - 1);
        return false;
    }
    return true;
}
