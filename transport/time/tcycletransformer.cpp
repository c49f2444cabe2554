#include "transport/time/tcycletransformer.h"

#include <cmath>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "transport/time/teternaltoprojecttransformer.h"

CM_REGISTER_CLASS(TCycleTransformer, 0)

namespace {

// More slices than this for one request means an interval far longer than any render block.
constexpr int32_t kMaxSlices = 100000;

double roundIfSamples(double value, const TTimeDomain& domain)
{
    return domain.getFormat() == TTimeDomain::kSamples ? std::floor(value + 0.5) : value;
}

} // namespace

Orvantide::tresult TCycleTransformer::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{IEternalTransformer::iid, static_cast<IEternalTransformer*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

void TCycleTransformer::reset(bool force)
{
    ITransformerEngine* engine = TEternalToProjectTransformer::instance().getEngine();
    if (!engine)
        return;
    ITransformerEngine::State state;
    engine->getTransformerState(state);
    resetFrom(state, force);
}

void TCycleTransformer::resetFrom(const ITransformerEngine::State& state, bool force)
{
    const double left = state.leftLocator;
    const double right = state.rightLocator;
    if (force || left != m_leftLocator.getValue() || right != m_rightLocator.getValue() ||
        m_active != state.cycleOn) {
        ++m_changeCount;
        m_active = state.cycleOn;
        m_offset.setValue(state.eternalTime - state.position);
    }
    m_startPosition.setValue(state.position);
    m_leftLocator.setValue(left);
    m_rightLocator.setValue(right);

    // Decided first and stored once: a reader must never see the cycle off while it is in force.
    Mode mode = Mode::kOff;
    const double length = right - left;
    if (m_active && std::fabs(length) > 0.05) {
        if (length < 0.0)
            mode = Mode::kSkip;
        else if (m_startPosition.getValue() < right)
            mode = Mode::kCycle;
    }
    m_mode = mode;
}

double TCycleTransformer::eternalToProject(double eternalTime, const TTimeDomain& domain)
{
    const double d = eternalTime - m_offset.getValueIn(domain);
    const double left = m_leftLocator.getValueIn(domain);
    const double right = m_rightLocator.getValueIn(domain);
    double result = d;
    if (m_mode == Mode::kCycle && d >= right) {
        const double g = std::fmod(d - left, right - left);
        // A lap boundary maps to the right locator.
        result = std::fabs(g) < 1e-6 ? right : left + g;
    } else if (m_mode == Mode::kSkip && d >= right && m_startPosition.getValueIn(domain) < right)
        result = d - (right - left);
    return roundIfSamples(result, domain);
}

bool TCycleTransformer::computeSlices(double eternalStart, double eternalEnd, const TTimeDomain& domain,
                                      TProjectSliceArray& slices)
{
    if (!std::isfinite(eternalStart) || !std::isfinite(eternalEnd))
        return false;
    const double duration = eternalEnd - eternalStart;
    double off = m_offset.getValueIn(domain);
    const double m = eternalStart - off;
    const double pe = m + duration;
    const double left = m_leftLocator.getValueIn(domain);
    const double right = m_rightLocator.getValueIn(domain);
    const double length = right - left;

    const int32_t first = slices.count();
    auto add = [&slices](double start, double end, double offset, double wrap, int32_t flags) {
        TProjectSlice slice;
        slice.projectStart = start;
        slice.projectEnd = end;
        slice.offset = offset;
        slice.wrapPoint = wrap;
        slice.flags = flags;
        return slices.add(slice);
    };
    bool ok = true;

    if (m_mode == Mode::kCycle) {
        if (!(length > 0.0) || duration / length > kMaxSlices)
            return false;
        double start = m;
        double end = pe;
        if (m >= right) {
            start = left + std::fmod(m - left, length);
            end = start + duration;
            off = off + m - start;
        }
        while (ok && right < end) {
            const int32_t flags = TProjectSlice::kEndsAtWrap | (start == left ? TProjectSlice::kStartsWithJump : 0);
            ok = add(start, right, off, right, flags);
            end -= length;
            off += length;
            start = left;
        }
        ok = ok && add(start, end, off, right, 0);
    } else if (m_mode == Mode::kSkip) {
        if (m >= right && m_startPosition.getValueIn(domain) < right)
            ok = add(m - length, m - length + duration, off + length, 0.0, 0);
        else if (m < right && right < pe) {
            ok = add(m, right, off, right, TProjectSlice::kEndsAtWrap);
            ok = ok && add(left, left + duration - (right - m), off + length, 0.0, 0);
        } else
            ok = add(m, pe, off, 0.0, 0);
    } else
        ok = add(m, pe, off, 0.0, 0);

    if (!ok) {
        while (slices.count() > first)
            (void)slices.removeAt(slices.count() - 1);
        return false;
    }
    if (m_active && slices.count() > first) {
        TProjectSlice last = slices.at(slices.count() - 1);
        if (last.projectStart == left)
            last.flags |= TProjectSlice::kStartsWithJump;
        if (last.projectEnd == right)
            last.flags |= TProjectSlice::kEndsAtWrap;
        (void)slices.setAt(slices.count() - 1, last);
    }
    return true;
}
