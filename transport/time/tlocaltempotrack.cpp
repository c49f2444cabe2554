#include "transport/time/tlocaltempotrack.h"

#include <cmath>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttempotab.h"

CM_REGISTER_CLASS(TLocalTempoTrack, 0)

namespace {


// Tempo in quarter notes per minute over a ramp, as intercept + slope x beats.
struct Ramp {
    double slope;
    double intercept;
};

Ramp rampBetween(const TTempoTab& a, const TTempoTab& b)
{
    const double tempoA = 60.0 / a.getSecondsPerBeat();
    const double tempoB = 60.0 / b.getSecondsPerBeat();
    const double slope = (tempoB - tempoA) * 480.0 / (b.getTicks() - a.getTicks());
    return {slope, tempoA - slope * a.getTicks() / 480.0};
}

} // namespace

TLocalTempoTrack::TLocalTempoTrack() : m_points(0, 10)
{
    (void)m_points.setOwnership(CmContainer::kOwned);
}

TLocalTempoTrack::TLocalTempoTrack(const TLocalTempoTrack& other)
    : CmObject(other), m_fixedMode(other.m_fixedMode), m_tempo(other.m_tempo), m_points(other.m_points)
{
}

void TLocalTempoTrack::setDefaultTempo(float tempo)
{
    if (Orvantide::ITempoTrack::isUsableTempo(tempo))
        m_tempo = tempo;
}

bool TLocalTempoTrack::hasTempoChanges() const
{
    return m_points.count() > 1;
}

bool TLocalTempoTrack::addTempoPoint(TTempoTab* point)
{
    if (!point)
        return false;
    const float spb = point->getSecondsPerBeat();
    if (!std::isfinite(point->getTicks()) || !std::isfinite(point->getSeconds()) || !std::isfinite(spb) ||
        !(spb > 0.0f)) {
        point->releaseReference();
        return false;
    }
    int32_t index = m_points.count();
    while (index > 0 && static_cast<const TTempoTab*>(m_points.at(index - 1))->getTicks() > point->getTicks())
        --index;
    if (!m_points.insertAt(index, point)) {
        point->releaseReference();
        return false;
    }
    return true;
}

const TTempoTab* TLocalTempoTrack::pointAt(int32_t index) const
{
    return static_cast<const TTempoTab*>(m_points.at(index));
}

Orvantide::tresult TLocalTempoTrack::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this, {{Orvantide::ITempoTrack::iid, static_cast<Orvantide::ITempoTrack*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

float TLocalTempoTrack::getTempoAtTicks(double ticks)
{
    (void)ticks;
    return m_tempo;
}

float TLocalTempoTrack::getTempoAtSeconds(double seconds)
{
    (void)seconds;
    return m_tempo;
}

double TLocalTempoTrack::ticksToSeconds(double x)
{
    if (m_fixedMode || x < 0.0 || std::isnan(x))
        return tempoTicksToSeconds(x, m_tempo);
    const int32_t count = m_points.count();
    for (int32_t k = 0; k < count; ++k) {
        const TTempoTab& a = *pointAt(k);
        const TTempoTab* b = k + 1 < count ? pointAt(k + 1) : nullptr;
        if (!(a.getTicks() <= x) || (b && !(x < b->getTicks())))
            continue;
        // Points of a type other than a ramp hold their tempo like a jump.
        if (!b || b->getType() != TTempoTab::Type::kRamp)
            return a.getSeconds() + (x - a.getTicks()) * a.getSecondsPerBeat() / 480.0;
        const Ramp ramp = rampBetween(a, *b);
        if (ramp.slope == 0.0)
            return a.getSeconds() + (x - a.getTicks()) * (60.0 / ramp.intercept) / 480.0;
        return a.getSeconds() + (60.0 / ramp.slope) * (std::log(ramp.intercept + ramp.slope * x / 480.0) -
                                                       std::log(ramp.intercept + ramp.slope * a.getTicks() / 480.0));
    }
    return tempoTicksToSeconds(x, m_tempo);
}

double TLocalTempoTrack::secondsToTicks(double x)
{
    if (m_fixedMode || x <= 0.0 || std::isnan(x))
        return tempoSecondsToTicks(x, m_tempo);
    const int32_t count = m_points.count();
    for (int32_t k = 0; k < count; ++k) {
        const TTempoTab& a = *pointAt(k);
        const TTempoTab* b = k + 1 < count ? pointAt(k + 1) : nullptr;
        if (!(a.getSeconds() <= x) || (b && !(x < b->getSeconds())))
            continue;
        double ticks = 0.0;
        if (!b || b->getType() != TTempoTab::Type::kRamp)
            ticks = a.getTicks() + (x - a.getSeconds()) / a.getSecondsPerBeat() * 480.0;
        else {
            const Ramp ramp = rampBetween(a, *b);
            if (ramp.slope == 0.0)
                ticks = a.getTicks() + (x - a.getSeconds()) * ramp.intercept * 480.0 / 60.0;
            else
                ticks = (std::exp((x - a.getSeconds()) * ramp.slope / 60.0 +
                                  std::log(ramp.intercept + ramp.slope * a.getTicks() / 480.0)) -
                         ramp.intercept) /
                        (ramp.slope / 480.0);
        }
        return std::floor(ticks * 1000.0 + 0.5) / 1000.0;
    }
    return tempoSecondsToTicks(x, m_tempo);
}
