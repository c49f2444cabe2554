#include "ui/control/uscrollvalue.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "ui/control/ucontrol.h"

CM_REGISTER_CLASS(UScrollValue, 0)

UScrollValue::UScrollValue() : UIntValue(0, 0) {}

void UScrollValue::setValue(int32_t value)
{
    if (m_mapper && value != m_value)
        value = m_mapper->map(value, IScrollPositionMapper::kSnap);
    UIntValue::setValue(value);
}

void UScrollValue::setLineStep(int32_t step) { m_lineStep = std::max(step, 1); }

void UScrollValue::setPageStep(int32_t step) { m_pageStep = std::max(step, 1); }

int32_t UScrollValue::getLineStep() const
{
    if (!m_mapper)
        return m_lineStep;
    return m_mapper->map(m_value, IScrollPositionMapper::kNext) - m_mapper->map(m_value, IScrollPositionMapper::kPrevious);
}

void UScrollValue::setVisible(int32_t visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    changed(kMessageVisible);
}

bool UScrollValue::mayAutoScroll(float depth)
{
    depth = std::clamp(depth, 0.0f, 1.0f);
    const int64_t now = UControl::ticks();
    if (now <= m_nextAutoScrollTime)
        return false;
    m_autoScrollDelay = static_cast<int32_t>((1.0f - depth) * 450.0f + 50.0f);
    m_nextAutoScrollTime = now + m_autoScrollDelay;
    return true;
}
