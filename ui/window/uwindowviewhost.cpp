#include "ui/window/uwindowviewhost.h"

#include <memory>

#include "platform/display.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace {

std::unique_ptr<UWindowViewHost> s_host;

} // namespace

void UWindowViewHost::install(UController* controller)
{
    if (UView::host() == s_host.get())
        UView::setHost(nullptr);
    s_host.reset();
    if (!controller)
        return;
    s_host = std::make_unique<UWindowViewHost>(*controller);
    UView::setHost(s_host.get());
}

bool UWindowViewHost::isWindow(const UView* root) const
{
    return root && root->isA(UWindow::kClassName);
}

bool UWindowViewHost::isWindowOpen(const UView* window) const
{
    return isWindow(window) && static_cast<const UWindow*>(window)->isOpen();
}

UView* UWindowViewHost::focusView() const
{
    return m_controller.focusView();
}

void UWindowViewHost::setFocusView(UView* view)
{
    m_controller.setFocusView(view);
}

uint32_t UWindowViewHost::lastButtons() const
{
    // The display counts buttons from 1 (primary, middle, secondary): bit n - 1 for button n,
    // which is the views' 1, 2, 4.
    return m_controller.display().mouseButtons() & 0x7u;
}

bool UWindowViewHost::invalidateWindow(UView* window, const Orvantide::Rect& rect)
{
    if (!isWindow(window))
        return false;
    const platform::WindowId native = static_cast<UWindow*>(window)->nativeWindow();
    if (!native)
        return false;
    if (!rect.isEmpty())
        m_controller.display().invalidate(native, {rect.left, rect.top, rect.getWidth(), rect.getHeight()});
    return true;
}

bool UWindowViewHost::validateWindow(UView* window, const Orvantide::Rect& rect)
{
    (void)window;
    (void)rect;
    return false;
}
