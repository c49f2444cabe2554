#include "ui/lists/ustringlistwindow.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "ui/lists/ustringlist.h"
#include "ui/view/uscheme.h"
#include "ui/window/udocwindow.h"

CM_REGISTER_CLASS(UStringListWindow, 0)

namespace ustringlistwindow_detail {

Orvantide::FUnknown* createStringListWindow()
{
    return static_cast<IStringListWindow*>(new UStringListWindow);
}

void registerStringListWindow()
{
    (void)registerHostClass(FUID(IStringListWindow::iid), &createStringListWindow);
}

const int32_t s_stringListWindowClass = registerStartupFunction(0, &registerStringListWindow);

} // namespace ustringlistwindow_detail

UStringListWindow::~UStringListWindow()
{
    if (m_window) {
        if (!m_window->isVisible() && m_window->nativeWindow())
            (void)m_window->close();
        m_window->releaseReference();
    }
}

Orvantide::tresult UStringListWindow::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{IStringListWindow::iid, static_cast<IStringListWindow*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult UStringListWindow::open(const char* title)
{
    if (m_window)
        return Orvantide::kResultFalse;
    m_window = new UDocWindow(platform::Rect{0, 0, 500, 500}, 0xd2, title);
    const int32_t m = UScheme::currentScheme().getMetric(0);
    const int32_t width = m_window->getWidth();
    const int32_t height = m_window->getHeight();
    m_list = new UStringList(URect(m, m, width - m, height - m), 0x13, 0, nullptr);
    m_list->setAutosizeFlags(0xF00);
    (void)m_window->addView(m_list);
    m_window->centerOnScreen();
    return Orvantide::kResultOk;
}

Orvantide::tresult UStringListWindow::show(bool visible)
{
    if (!m_window)
        return kUnexpected;
    if (visible)
        (void)m_window->open();
    else
        (void)m_window->hide();
    return Orvantide::kResultOk;
}

Orvantide::tresult UStringListWindow::addString(const char* text)
{
    if (!m_list)
        return kUnexpected;
    m_list->addString(text);
    return Orvantide::kResultOk;
}

Orvantide::tresult UStringListWindow::clear()
{
    if (!m_list)
        return kUnexpected;
    m_list->removeAll();
    return Orvantide::kResultOk;
}

int32_t UStringListWindow::getCount()
{
    return m_list ? m_list->getCount() : 0;
}
