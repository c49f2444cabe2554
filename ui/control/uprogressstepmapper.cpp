#include "ui/control/uprogressstepmapper.h"

#include <algorithm>

#include "foundation/value/uvalue.h"

UStepProgressMapper::UStepProgressMapper(UValue* target) : m_target(target)
{
    if (m_target)
        m_target->addReference();
}

UStepProgressMapper::~UStepProgressMapper()
{
    observe(m_stepProgress, nullptr);
    observe(m_source, nullptr);
    if (m_target)
        m_target->releaseReference();
}

void UStepProgressMapper::observe(UValue*& slot, UValue* value)
{
    if (slot == value)
        return;
    if (value) {
        value->addReference();
        value->addDependent(this);
    }
    if (slot) {
        slot->removeDependent(this);
        slot->releaseReference();
    }
    slot = value;
}

void UStepProgressMapper::setStepCount(int32_t count)
{
    m_count = std::clamp(count, 1, INT32_MAX / kUnitsPerStep);
    m_step = 0;
    if (m_target)
        m_target->setMax(m_count * kUnitsPerStep);
}

void UStepProgressMapper::setStep(int32_t step)
{
    m_step = std::clamp(step, 0, m_count - 1);
}

void UStepProgressMapper::setStepProgressValue(UValue* value)
{
    observe(m_stepProgress, value);
}

void UStepProgressMapper::setStepSource(UValue* value)
{
    observe(m_source, value);
}

void UStepProgressMapper::update(CmObject* sender, int32_t message)
{
    if (message != UValue::kMessageChanged)
        return;
    if (sender && sender == m_stepProgress)
        applyProgress();
    else if (sender && sender == m_source)
        applySource();
}

void UStepProgressMapper::applyProgress()
{
    if (!m_target || !m_stepProgress)
        return;
    float part =
        m_stepProgress->getMax() == m_stepProgress->getMin() ? 0.0f : m_stepProgress->getNormalized();
    part = std::clamp(part, 0.0f, 1.0f);
    m_target->setNormalized((static_cast<float>(m_step) + part) / static_cast<float>(m_count));
}

void UStepProgressMapper::applySource()
{
    const int64_t range = int64_t(m_source->getMax()) - m_source->getMin();
    const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(range, 1, INT32_MAX / kUnitsPerStep));
    if (count != m_count)
        setStepCount(count);
    setStep(static_cast<int32_t>(
        std::clamp<int64_t>(int64_t(m_source->getValue()) - m_source->getMin(), 0, INT32_MAX)));
}
