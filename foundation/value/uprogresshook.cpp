// The hook's bodies drive values, so they live beside them: the streams below the values can
// still hold a hook through its header.
#include "foundation/dialog/uprogresshook.h"

#include <limits>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"

CM_REGISTER_ABSTRACT_CLASS(UProgressHook, 0)

UProgressHook::UProgressHook() : m_animated(new UValue) {}

UProgressHook::~UProgressHook()
{
    m_animated->releaseReference();
}

void UProgressHook::setText(const char* text)
{
    m_text = text ? text : "";
    if (m_infoTarget)
        m_infoTarget->setStringNotify(m_text.c_str(), false);
}

void UProgressHook::setMinimum(int32_t value)
{
    m_minimum = value;
    if (m_progressValue)
        m_progressValue->setMin(value);
}

void UProgressHook::setMaximum(int32_t value)
{
    m_maximum = value;
    if (m_progressValue)
        m_progressValue->setMax(value);
}

void UProgressHook::setProgress(int32_t value)
{
    m_progress = value;
    if (m_progressValue)
        m_progressValue->setValue(value);
}

int32_t UProgressHook::getProgress() const
{
    return m_progressValue ? m_progressValue->getValue() : m_progress;
}

void UProgressHook::addProgress(int32_t delta)
{
    const int64_t sum = int64_t(getProgress()) + delta;
    const int64_t low = std::numeric_limits<int32_t>::min();
    const int64_t high = std::numeric_limits<int32_t>::max();
    setProgress(static_cast<int32_t>(sum < low ? low : sum > high ? high : sum));
}

void UProgressHook::setAnimated(bool animated)
{
    m_animated->setValue(animated ? 1 : 0);
}

bool UProgressHook::isAnimated() const
{
    return m_animated->getValue() != 0;
}

void UProgressHook::requestCancel()
{
    if (m_cancelFlag)
        m_cancelFlag->store(true, std::memory_order_relaxed);
}
