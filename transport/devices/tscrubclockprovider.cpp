#include "transport/devices/tscrubclockprovider.h"

#include <algorithm>
#include <cmath>

#include "foundation/value/ualphavalue.h"
#include "studio/devices/pdevicenode.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/ttimevalue.h"

namespace {

constexpr int32_t kScrubDisplayTimeTag = 4024;
// The largest step of one jog poll, in seconds.
constexpr double kMaxJogStep = 0.05;

// The jog poll's smoothing, shared by every provider: the last polled position and the smoothed
// estimate, both set to the first polled position. Only the engine's timer thread polls.
std::atomic<double> s_lastPolled{0.0};
std::atomic<double> s_smoothed{0.0};
std::atomic<bool> s_polled{false};

} // namespace

TScrubClockProvider::TScrubClockProvider(TGTransport* engine, TransportDevice* device, bool preview)
    : m_engine(engine), m_device(device), m_preview(preview)
{
}

TScrubClockProvider::~TScrubClockProvider()
{
    detach();
}

TGTransport* TScrubClockProvider::engine() const
{
    return m_engine ? m_engine : TGTransport::instance();
}

TransportDevice* TScrubClockProvider::device() const
{
    return m_device ? m_device : TransportDevice::instance();
}

void TScrubClockProvider::readRate()
{
    store(m_rate, load(m_deckRate));
}

void TScrubClockProvider::setDeckRate(double samplesPerSecond)
{
    if (std::isfinite(samplesPerSecond) && samplesPerSecond > 0.0)
        store(m_deckRate, samplesPerSecond);
}

void TScrubClockProvider::setScrubResponse(double response)
{
    if (std::isfinite(response))
        store(m_response, response);
}

void TScrubClockProvider::setCpuSavingScrub(bool on)
{
    m_cpuSaving.store(on, std::memory_order_relaxed);
}

double TScrubClockProvider::displaySeconds() const
{
    return m_displayTime ? m_displayTime->getTime().getSeconds() : 0.0;
}

// --- IShuttleClockProvider

void TScrubClockProvider::detach()
{
    if (m_task) {
        if (TGTransport* transport = engine())
            (void)transport->removeTask(m_task);
        m_task = {};
    }
}

void TScrubClockProvider::setSpeed(double speed)
{
    store(m_speed, speed);
}

void TScrubClockProvider::startShuttle(double position, double clockTime, int32_t, double speed)
{
    m_active.store(true, std::memory_order_relaxed);
    readRate();
    store(m_lastClockTime, clockTime);
    store(m_shuttlePosition, position);
    const double samples = position * load(m_rate);
    store(m_position, samples);
    store(m_target, samples);
    store(m_speed, speed);
    m_phase.store(0, std::memory_order_relaxed);
    m_moving.store(true, std::memory_order_relaxed);
}

void TScrubClockProvider::stopShuttle()
{
    m_active.store(false, std::memory_order_relaxed);
    m_state.store(kStateIdle, std::memory_order_relaxed);
    if (m_phase.load(std::memory_order_relaxed) != 0)
        m_phase.store(3, std::memory_order_relaxed);
    readRate();
    const double samples = displaySeconds() * load(m_rate);
    store(m_position, samples);
    store(m_target, samples);
    m_moving.store(false, std::memory_order_relaxed);
    store(m_speed, 0.0);
}

void TScrubClockProvider::setShuttlePosition(const TTime& position)
{
    readRate();
    const double rate = load(m_rate);
    const double p = TTime(TTimeDomain::Format::kSamples, rate, position).getValue();
    if (!std::isfinite(p))
        return;
    if (m_state.load(std::memory_order_relaxed) == kStateScrubbing) {
        // Far targets jump; near ones are approached block by block.
        if (std::fabs(p - load(m_position)) > 4.0 * rate)
            store(m_position, p);
    } else {
        store(m_position, p);
    }
    m_hold.store(false, std::memory_order_relaxed);
    store(m_target, p);
}

double TScrubClockProvider::getShuttlePosition()
{
    if (m_state.load(std::memory_order_relaxed) == kStateScrubbing)
        return load(m_position) / load(m_rate);
    TGTransport* transport = engine();
    if (!m_active.load(std::memory_order_relaxed))
        return transport ? transport->getPositionSeconds() : 0.0;
    const double speed = load(m_speed);
    if (speed == 0.0)
        return load(m_shuttlePosition);
    const double now = transport ? transport->getClockTime() : load(m_lastClockTime);
    double position = load(m_shuttlePosition) + (now - load(m_lastClockTime)) * speed;
    store(m_lastClockTime, now);
    if (position < 0.0)
        position = 0.0;
    store(m_shuttlePosition, position);
    return position;
}

void TScrubClockProvider::setScrubbing(bool on)
{
    if (on && m_state.load(std::memory_order_relaxed) == kStateIdle)
        m_hold.store(true, std::memory_order_relaxed);
    m_state.store(on ? kStateScrubbing : kStateIdle, std::memory_order_relaxed);
    if (!on)
        store(m_position, load(m_target));
}

void TScrubClockProvider::attach(UAlphaValue* shuttle)
{
    m_jog.store(shuttle, std::memory_order_relaxed);
    if (shuttle)
        store(m_lastJog, shuttle->getNormalized());
    if (!m_task) {
        if (TGTransport* transport = engine())
            // Against the clock, so that the jog also moves a stopped transport.
            m_task = transport->addTask(this, 0, kJogInterval, TTask::Kind::kSeconds, true);
    }
    if (TransportDevice* d = device())
        m_displayTime = dynamic_cast<TTimeValue*>(d->parameterQuery(PDeviceNode::kQueryValue, kScrubDisplayTimeTag, nullptr).value);
}

// --- the audio thread

void TScrubClockProvider::process(int32_t n)
{
    if (n <= 0)
        return;
    double position = load(m_position);
    const double target = load(m_target);
    if (m_moving.load(std::memory_order_relaxed)) {
        double r = position + load(m_speed) * n;
        if ((position < target && r > target) || (position > target && r < target))
            r = target;
        if (r < 0.0)
            r = 0.0;
        position = r;
        store(m_position, position);
        m_moving.store(false, std::memory_order_relaxed);
    }
    if (m_state.load(std::memory_order_relaxed) != kStateScrubbing || m_hold.load(std::memory_order_relaxed))
        return;
    int32_t phase = m_phase.load(std::memory_order_relaxed);
    if (phase == 3) {
        m_phase.store(0, std::memory_order_relaxed);
        return;
    }
    if (phase < 2)
        m_phase.store(++phase, std::memory_order_relaxed);

    const double gap = std::trunc(target) - std::trunc(position);
    if (gap >= -1.0 && gap <= 1.0) {
        store(m_position, target);
        store(m_speed, 0.0);
        m_phase.store(phase == 2 ? 3 : 0, std::memory_order_relaxed);
        return;
    }
    const double v = (target - position) / n;
    const double g = std::max(n / 2048.0 * load(m_response), 0.0125);
    double u = g * v;
    if (u > -1.0 / 64.0 && u < 1.0 / 64.0) {
        // Close enough: the next block reaches the target.
        store(m_speed, v);
        m_moving.store(true, std::memory_order_relaxed);
        return;
    }
    u = std::clamp(u, -1.0, 1.0);
    // Halfway from the old speed to the wanted one, so that each block moves a whole number of
    // samples plus one half.
    const double w = std::trunc(n * (load(m_speed) + u) / 2.0);
    const double speed = (w + 0.5) / n;
    const float magnitude = std::fabs(static_cast<float>(speed));
    const bool fullQuality = !m_preview && !m_cpuSaving.load(std::memory_order_relaxed);
    if ((magnitude < 0.05f && fullQuality) || magnitude < 0.001f) {
        store(m_speed, 0.0);
        m_phase.store(3, std::memory_order_relaxed);
    } else {
        store(m_speed, speed);
    }
    m_moving.store(true, std::memory_order_relaxed);
}

double TScrubClockProvider::positionAfter(int32_t n) const
{
    const double position = load(m_position);
    if (!m_moving.load(std::memory_order_relaxed))
        return position;
    const double target = load(m_target);
    double p = position + n * load(m_speed);
    if ((position < target && p > target) || (position > target && p < target))
        p = target;
    return p < 0.0 ? 0.0 : p;
}

// --- the jog poll

void TScrubClockProvider::wakeup(int32_t, double)
{
    UValue* jog = m_jog.load(std::memory_order_relaxed);
    TGTransport* transport = engine();
    if (!jog || !transport)
        return;
    const double p = jog->getNormalized();
    double d = p - load(m_lastJog);
    store(m_lastJog, p);
    // One turn of the wheel is 1.0: a step across the wrap is the short way round.
    if (d < -0.5)
        d += 1.0;
    else if (d > 0.5)
        d -= 1.0;

    TransportDevice* owner = device();
    const double x = owner && owner->isMachineControlActive() ? displaySeconds() : transport->getPositionSeconds();
    if (!s_polled.exchange(true, std::memory_order_relaxed)) {
        store(s_lastPolled, x);
        store(s_smoothed, x);
    }
    if (m_state.load(std::memory_order_relaxed) != kStateScrubbing) {
        store(s_lastPolled, x);
        store(s_smoothed, x);
        return;
    }
    const double predicted = x + (x - load(s_lastPolled)) / 2.0;
    const double c = load(s_smoothed);
    const double t = std::clamp(c + (x + d - predicted) / 4.0, x - kMaxJogStep, x + kMaxJogStep);
    store(s_smoothed, 2.0 * t - c);
    store(s_lastPolled, x);
    if (std::fabs(t - x) > 1e-7) {
        const TTime time(gSecondsDomain, std::max(t, 0.0));
        ITransport* target = owner ? owner->getTransportTarget() : nullptr;
        (void)(target ? target : static_cast<ITransport*>(transport))->positionSet(time);
        setShuttlePosition(time);
    }
}
