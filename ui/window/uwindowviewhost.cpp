#include "ui/window/uwindowviewhost.h"

#include <memory>

#include "platform/display.h"
#include "ui/draw/ucursor.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/umdiclient.h"
#include "ui/window/utooltips.h"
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
    // A window whose views' area is inset (side-strip panels) has its views' origin there.
    const URect& inset = window->getBounds();
    if (!rect.isEmpty())
        m_controller.display().invalidate(native, {rect.left + inset.left, rect.top + inset.top, rect.getWidth(),
                                                   rect.getHeight()});
    return true;
}

bool UWindowViewHost::validateWindow(UView* window, const Orvantide::Rect& rect)
{
    (void)window;
    (void)rect;
    return false;
}

bool UWindowViewHost::paintWindow(UView* window)
{
    if (!isWindow(window))
        return false;
    static_cast<UWindow*>(window)->paint();
    return true;
}

platform::Surface* UWindowViewHost::windowBuffer(UView* window)
{
    if (!isWindow(window))
        return nullptr;
    auto* w = static_cast<UWindow*>(window);
    if (w->mdiWindow()) {
        UMdiClient* mdi = m_controller.desktop().existingMdiClient();
        return mdi ? mdi->layer().backBuffer(w->mdiWindow()) : nullptr;
    }
    platform::Display& display = m_controller.display();
    if (!w->nativeWindow() || !display.isWindow(w->nativeWindow()))
        return nullptr;
    return display.backBuffer(w->nativeWindow());
}

void UWindowViewHost::presentWindow(UView* window, const Orvantide::Rect& area)
{
    if (!isWindow(window))
        return;
    auto* w = static_cast<UWindow*>(window);
    const platform::Rect part{area.left, area.top, area.getWidth(), area.getHeight()};
    if (w->mdiWindow()) {
        if (UMdiClient* mdi = m_controller.desktop().existingMdiClient()) {
            const platform::Rect client = mdi->layer().clientRect(w->mdiWindow());
            mdi->update(platform::Rect{client.x + part.x, client.y + part.y, part.width, part.height}.intersected(client));
        }
        return;
    }
    if (w->nativeWindow() && m_controller.display().isWindow(w->nativeWindow()))
        (void)m_controller.display().present(w->nativeWindow(), part);
}

void UWindowViewHost::presentWindowScrolled(UView* window, const Orvantide::Rect& area, int32_t dx, int32_t dy)
{
    if (!isWindow(window))
        return;
    auto* w = static_cast<UWindow*>(window);
    platform::Display& display = m_controller.display();
    // Windows inside the frame are composed by it: they take the whole area.
    if (w->mdiWindow() || !w->nativeWindow() || !display.isWindow(w->nativeWindow())) {
        presentWindow(window, area);
        return;
    }
    (void)display.presentScrolled(w->nativeWindow(), {area.left, area.top, area.getWidth(), area.getHeight()}, dx, dy);
}

bool UWindowViewHost::windowScreenOrigin(const UView* window, Orvantide::Point& origin) const
{
    if (!isWindow(window))
        return false;
    const auto* w = static_cast<const UWindow*>(window);
    platform::Display& display = m_controller.display();
    if (m_controller.startMode() == UController::kMdi && w->mdiWindow()
        && (w->isA("UDocWindow") || w->isA("UDialog"))) {
        const UMdiClient* mdi = m_controller.desktop().existingMdiClient();
        if (!mdi || !display.isWindow(mdi->frameWindow()))
            return false;
        const platform::Rect frameClient = display.windowRect(mdi->frameWindow());
        const platform::Rect area = mdi->area();
        const URect& frame = w->getFrame();
        const URect& bounds = w->getBounds();
        origin = {frameClient.x + area.x + frame.left + bounds.left, frameClient.y + area.y + frame.top + bounds.top};
        return true;
    }
    if (!w->nativeWindow() || !display.isWindow(w->nativeWindow()))
        return false;
    const platform::Rect client = display.windowRect(w->nativeWindow());
    origin = {client.x + w->getBounds().left, client.y + w->getBounds().top};
    return true;
}

Orvantide::Point UWindowViewHost::mousePosition() const
{
    const platform::Point p = m_controller.display().mousePosition();
    return {p.x, p.y};
}

void UWindowViewHost::setCursor(UView* view, UCursor* cursor)
{
    // The controller takes over a reference of its own.
    if (cursor)
        cursor->addReference();
    (void)m_controller.setCursor(cursor, view);
}

void UWindowViewHost::setIdleView(UView* view, bool on)
{
    m_controller.setIdleView(view, on);
}

void UWindowViewHost::forgetTooltip(UView* view)
{
    for (int32_t plane = 0; plane < UDesktop::kPlaneCount; ++plane)
        for (UWindow* window : m_controller.desktop().windows(plane))
            if (UToolTips* tips = window->existingToolTips())
                (void)tips->removeToolTip(view);
}

uint32_t UWindowViewHost::modifiers() const
{
    return m_controller.display().modifiers() & 0xFu;
}

bool UWindowViewHost::trackingStep()
{
    platform::Display& display = m_controller.display();
    const int64_t before = display.clock().nanoseconds();
    const bool pending = display.hasPendingEvents();
    m_controller.onIdle(false);
    if (!m_controller.processPendingMessage())
        return false;
    return pending || display.clock().nanoseconds() != before;
}

int64_t UWindowViewHost::ticks() const
{
    return m_controller.ticks();
}

bool UWindowViewHost::isDoubleClick()
{
    return m_controller.isDoubleClick();
}

void UWindowViewHost::setBusy(bool busy)
{
    m_controller.setBusy(busy);
    m_controller.display().setBusy(busy);
}
