// The view side of the off-screens: a view off-screen takes its part of the shared surface and
// becomes the view's drawing object.
#include "ui/draw/uoffscreen.h"

#include "ui/view/uview.h"

UOffscreen::UOffscreen(UView* view, const platform::Rect& areaInView)
    : UPhysicalDrawDevice(platform::PixelView{}), m_view(view), m_counted(true)
{
    const platform::Point offset = view ? view->rootOffset() : platform::Point{};
    m_area = {areaInView.x + offset.x, areaInView.y + offset.y, areaInView.width, areaInView.height};
    ++s_liveOffscreens;
}

bool UOffscreen::prepare()
{
    if (!m_counted)
        return isValid();
    // Nested view off-screens would draw over each other's part of the one surface.
    if (s_liveOffscreens > 1)
        return false;
    if (isValid())
        return true;
    platform::Surface* shared = sharedSurface().get();
    if (!shared || m_area.isEmpty())
        return false;
    if (m_area.x < 0 || m_area.y < 0 || m_area.right() > shared->width() || m_area.bottom() > shared->height())
        return false;
    retarget({shared->row(m_area.y) + m_area.x, m_area.width, m_area.height, shared->stride()});
    s_sharedUser = this;
    if (m_view) {
        m_view->setDrawObject(this);
        m_registered = true;
    }
    return true;
}

void UOffscreen::detachFromView()
{
    if (!m_registered || !m_view)
        return;
    m_registered = false;
    Orvantide::Point offset;
    if (m_view->getDrawObject(offset).get() == this)
        m_view->setDrawObject(nullptr);
}
