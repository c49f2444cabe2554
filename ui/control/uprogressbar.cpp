#include "ui/control/uprogressbar.h"

#include <cstdio>
#include <limits>

#include "foundation/object/cmclassinfo.h"
#include "platform/display.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"

CM_REGISTER_CLASS(UProgressIntValue, 0)
CM_REGISTER_CLASS(UProgressBar, 0)

namespace progresspump_detail {

constexpr int64_t kNever = std::numeric_limits<int64_t>::min() / 2;
constexpr int64_t kFullStepMs = 250;
constexpr int64_t kRepaintStepMs = 30;
constexpr int32_t kMaxMessagesForClick = 64;

struct PumpState {
    int64_t lastFull = kNever;
    int64_t lastRepaint = kNever;
    int64_t lastPeek = kNever;
    int64_t lastTicks = 0;
    bool pumping = false;
    ProgressPumpCounts counts;
};

PumpState& pumpState()
{
    static PumpState s_state;
    return s_state;
}

} // namespace progresspump_detail

void pumpProgressEvents()
{
    using namespace progresspump_detail;
    UController* controller = UController::instance();
    PumpState& state = pumpState();
    if (!controller)
        return;
    const int64_t now = controller->ticks();
    state.lastTicks = now;
    if (state.pumping)
        return;
    state.pumping = true;
    const bool idleWasHeld = controller->suspendIdle(true);
    platform::Display& display = controller->display();
    // The queue is looked at once per millisecond: clicks are still served at once, and a caller
    // setting progress millions of times a second pays for it once.
    bool click = false;
    if (now != state.lastPeek) {
        state.lastPeek = now;
        click = display.hasPendingMouseButton();
    }
    if (now - state.lastFull > kFullStepMs || now < state.lastFull || click) {
        state.lastFull = now;
        ++state.counts.fullSteps;
        (void)controller->processPendingMessage();
        // A click queued behind other messages is served now too, not a quarter second later.
        for (int32_t more = 0; more < kMaxMessagesForClick && display.hasPendingMouseButton(); ++more)
            (void)controller->processPendingMessage();
    } else if (now - state.lastRepaint > kRepaintStepMs || now < state.lastRepaint) {
        state.lastRepaint = now;
        ++state.counts.repaintSteps;
        controller->refreshStep();
    }
    (void)controller->suspendIdle(idleWasHeld);
    state.pumping = false;
}

int64_t progressPumpTicks()
{
    return progresspump_detail::pumpState().lastTicks;
}

ProgressPumpCounts progressPumpCounts()
{
    return progresspump_detail::pumpState().counts;
}

void resetProgressPump()
{
    auto& state = progresspump_detail::pumpState();
    state.lastFull = progresspump_detail::kNever;
    state.lastRepaint = progresspump_detail::kNever;
    state.lastPeek = progresspump_detail::kNever;
    state.counts = {};
}

// --- UProgressIntValue

void UProgressIntValue::setValue(int32_t value)
{
    UIntValue::setValue(value);
    pumpProgressEvents();
}

// --- UProgressSegmentAnimation

bool UProgressSegmentAnimation::step()
{
    m_position += m_direction == 1 ? m_step : -m_step;
    redrawView(false);
    return true;
}

void UProgressSegmentAnimation::drawInto(UDrawDevice& device, const platform::Rect& area)
{
    if (m_position >= area.right() + kSegment) {
        m_direction = 0;
        m_position -= kSegment;
    } else if (m_position <= area.x - kSegment) {
        m_direction = 1;
        m_position += kSegment;
    }
    UScheme& scheme = getView() && getView()->isA("UView") ? static_cast<UView*>(getView())->getScheme()
                                                           : UScheme::defaultScheme();
    scheme.drawProgress(device, area, 0.0f, nullptr);
    const int32_t left = m_direction == 1 ? m_position - kSegment : m_position;
    const platform::Rect segment = platform::Rect{left, area.y, kSegment, area.height}.intersected(area);
    if (!segment.isEmpty())
        scheme.drawProgress(device, segment, 1.0f, nullptr);
}

// --- UProgressBar

UProgressBar::UProgressBar(const URect& frame, UValue* value, uint32_t styleFlags)
    : UControl(frame, nullptr, value ? value : nullptr), m_style(styleFlags)
{
    if (!value) {
        auto* own = new UProgressIntValue;
        setValueObject(own);
        own->releaseReference();
    }
}

UProgressBar::UProgressBar(const URect& frame, uint32_t styleFlags) : UProgressBar(frame, nullptr, styleFlags)
{
}

UProgressBar::UProgressBar(const UProgressBar& other)
    : UControl(other), m_style(other.m_style), m_text(other.m_text)
{
}

UProgressBar::~UProgressBar()
{
    stopAnimation();
}

void UProgressBar::stopAnimation()
{
    if (!m_animation)
        return;
    UProgressSegmentAnimation* animation = m_animation;
    m_animation = nullptr;
    animation->stopNow();
    animation->releaseReference();
}

void UProgressBar::setStyle(uint32_t flags)
{
    m_style = flags;
    if (!(m_style & kIndeterminate))
        stopAnimation();
    redrawControl();
}

void UProgressBar::setText(const char* text)
{
    m_text = text ? text : "";
    redrawControl();
}

platform::Rect UProgressBar::drawingArea() const
{
    platform::Rect area{0, 0, getWidth(), getHeight()};
    if (m_style & kFramed)
        area = {2, 2, area.width - 4, area.height - 4};
    return area;
}

float UProgressBar::fraction(std::string* text) const
{
    UValue* value = getValueObject();
    if (value->getMin() == value->getMax() || !value->isEnabled()) {
        if (text)
            text->clear();
        return -1.0f;
    }
    float x = value->getNormalized();
    x = x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x;
    if (text) {
        *text = m_text;
        if (!(m_style & kNoPercentage)) {
            char percent[32];
            std::snprintf(percent, sizeof percent, m_text.empty() ? "%d %%" : " (%d %%)",
                          static_cast<int32_t>(x * 100.0f));
            *text += percent;
        }
    }
    return x;
}

void UProgressBar::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const platform::Rect area = drawingArea();
    if (area.width <= 0 || area.height <= 0)
        return;
    UScheme& scheme = getScheme();
    if (m_style & kFramed)
        scheme.drawThinFrame(port, {area.x - 2, area.y - 2, area.width + 4, area.height + 4}, false);
    if (m_style & kIndeterminate) {
        if (!m_animation) {
            m_animation = new UProgressSegmentAnimation(this);
            m_animation->start();
        }
        m_animation->drawInto(port, area);
        return;
    }
    stopAnimation();
    std::string text;
    const float x = fraction(&text);
    scheme.drawProgress(port, area, x, text.empty() ? nullptr : text.c_str());
}
