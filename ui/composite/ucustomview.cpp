#include "ui/composite/ucustomview.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/composite/ucustomviewsettings.h"

CM_REGISTER_ABSTRACT_CLASS(UCustomView, 0)

UCustomView::UCustomView(UCustomViewSettings* settings, IController* controller, const URect& frame)
    : UView(frame, nullptr), m_layouter(0), m_settings(settings)
{
    if (!m_settings)
        return;
    m_layouter.setOptions((m_settings->getFlags() & UCustomViewSettings::kColumnLayout) ? 0x102 : 0x101);
    m_settings->attachView(this, controller, &m_layouter);
    setCompositeFlag((m_settings->getFlags() & UCustomViewSettings::kNoViewFlag) == 0);
    m_state |= kAttached;
}

UCustomView::~UCustomView()
{
    if (!m_settings)
        return;
    m_settings->saveSetup();
    m_settings->attachView(nullptr, m_settings->getDelegate(), nullptr);
    (void)m_settings->releaseReference();
}
