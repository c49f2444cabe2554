#include "files/archive/ufilearchivelocalhook.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(UFileArchiveLocalHook)

UFileArchiveLocalHook::UFileArchiveLocalHook(UProgressHook* outer) : m_outer(outer)
{
    if (outer) {
        setCancelFlag(outer->getCancelFlag());
        setScale(outer->getScale());
    }
}

void UFileArchiveLocalHook::begin()
{
    UProgressHook::begin();
    if (m_outer)
        m_outer->begin();
}

void UFileArchiveLocalHook::end()
{
    UProgressHook::end();
    if (m_outer)
        m_outer->end();
}

void UFileArchiveLocalHook::setText(const char* text)
{
    UProgressHook::setText(text);
    if (m_outer)
        m_outer->setText(text);
}

void UFileArchiveLocalHook::setMinimum(int32_t value)
{
    UProgressHook::setMinimum(value);
    if (m_outer)
        m_outer->setMinimum(value);
}

void UFileArchiveLocalHook::setMaximum(int32_t value)
{
    UProgressHook::setMaximum(value);
    if (m_outer)
        m_outer->setMaximum(value);
}

void UFileArchiveLocalHook::setProgress(int32_t value)
{
    UProgressHook::setProgress(value);
    if (m_outer)
        m_outer->setProgress(value);
}

int32_t UFileArchiveLocalHook::getProgress() const
{
    return m_outer ? m_outer->getProgress() : UProgressHook::getProgress();
}

bool UFileArchiveLocalHook::isCanceled() const
{
    return m_outer ? m_outer->isCanceled() : UProgressHook::isCanceled();
}
