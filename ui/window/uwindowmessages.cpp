#include "ui/window/uwindowmessages.h"

#include <vector>

#include "foundation/message/fmessage.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/utooltips.h"
#include "ui/window/uwindow.h"

namespace UWindowMessages {

namespace {

MouseReportHook s_mouseReportHook = nullptr;

void reportMouse(UWindow& window, int32_t kind, platform::Point point)
{
    if (s_mouseReportHook)
        s_mouseReportHook(window, kind, point);
}

// A click on another window while a modal window is up is eaten, except for the registered modal
// window and the front popup (the modal window's own menus and lists).
bool eatenByModal(UWindow& window, UController& controller)
{
    UDesktop& desktop = controller.desktop();
    UWindow* modal = desktop.front(UDesktop::kModal);
    if (!modal || modal->isSelfOrOwnerOf(&window))
        return false;
    if (controller.modalWindow() == &window || desktop.front(UDesktop::kPopup) == &window)
        return false;
    if (controller.startMode() != UController::kMdi && !controller.isApplicationActive())
        modal->activate();
    return true;
}

void onResized(UWindow& window, const platform::DisplayEvent& event)
{
    (void)event;
    const platform::Rect old = window.bounds();
    window.UView::setFrame(event.rect);
    if (old.width != event.rect.width || old.height != event.rect.height) {
        FMessage sized("MsgWindowSized");
        sized.setObjectArg("Window", &window);
        sized.setInt64Arg("OldWidth", old.width);
        sized.setInt64Arg("OldHeight", old.height);
        (void)window.sendToController(sized);
    }
}

} // namespace

void setMouseReportHook(MouseReportHook hook)
{
    s_mouseReportHook = hook;
}

int32_t handle(UWindow& window, const platform::DisplayEvent& event)
{
    using platform::EventType;
    UController* controller = UController::instance();
    if (!controller || window.nativeWindow() != event.window)
        return -1;
    platform::Display& display = controller->display();
    const uint32_t style = window.getWindowFlags();
    switch (event.type) {
    case EventType::WindowMoved:
        if (!window.isMinimized())
            window.UView::setFrame(event.rect);
        return -1;
    case EventType::WindowResized:
        if (!window.isMinimized())
            onResized(window, event);
        return -1;
    case EventType::WindowMinimized: {
        if (!(style & UWindow::kStyleMinimizable)) {
            (void)display.showWindow(window.nativeWindow(), platform::ShowState::Normal);
            return 0;
        }
        const bool follow = UWindow::followOwner();
        if (!follow && (display.modifiers() & platform::kModShift))
            UWindow::setFollowOwner(true);
        if (!window.isMinimized())
            window.onMinimized(true);
        UWindow::setFollowOwner(follow);
        return -1;
    }
    case EventType::WindowMaximized:
        if (!(style & UWindow::kStyleMaximizable)) {
            (void)display.showWindow(window.nativeWindow(), platform::ShowState::Normal);
            return 0;
        }
        if (!window.isMaximized())
            window.onMaximized(true);
        return -1;
    case EventType::WindowRestored: {
        const bool follow = UWindow::followOwner();
        if (!follow && (display.modifiers() & platform::kModShift))
            UWindow::setFollowOwner(true);
        if (window.isMinimized())
            window.onMinimized(false);
        else if (window.isMaximized())
            window.onMaximized(false);
        UWindow::setFollowOwner(follow);
        return -1;
    }
    case EventType::FocusGained: {
        UWindow* modal = controller->desktop().front(UDesktop::kModal);
        if (controller->startMode() != UController::kMdi && modal && modal != &window &&
            controller->desktop().planeOf(&window) != UDesktop::kPopup && !modal->isSelfOrOwnerOf(&window)) {
            for (UWindow* document : controller->desktop().windows(UDesktop::kDocument))
                document->setActive(false);
            modal->activate();
            return 0;
        }
        window.activated();
        return 0;
    }
    case EventType::FocusLost:
        window.deactivated();
        return 0;
    case EventType::Paint: {
        const bool wasSuspended = window.isUpdateSuspended();
        window.setUpdateSuspended(false);
        window.paint(UWindow::isWindowFreezeOn());
        if (UWindow::isWindowFreezeOn() && wasSuspended)
            window.setUpdateSuspended(true);
        return 0;
    }
    case EventType::CloseRequest:
        (void)window.close();
        return 0;
    case EventType::MouseMove:
        reportMouse(window, 0, event.mouse.position);
        window.onMouseMove(event.mouse.position);
        window.toolTips().relayMouse(event.mouse.position);
        return -1;
    case EventType::MouseDown:
        if (event.mouse.modifiers & platform::kModMeta)
            return -1;
        if (eatenByModal(window, *controller))
            return 4;
        window.toolTips().relayMouse(event.mouse.position);
        reportMouse(window, 1, event.mouse.position);
        window.onMouseDown(event.mouse.position);
        return -1;
    case EventType::MouseUp: {
        UWindow* modal = controller->desktop().front(UDesktop::kModal);
        if (modal && !modal->isSelfOrOwnerOf(&window) && !controller->modalWindow())
            return -1;
        window.toolTips().relayMouse(event.mouse.position);
        reportMouse(window, 2, event.mouse.position);
        window.onMouseUp(event.mouse.position);
        return -1;
    }
    case EventType::MouseWheel:
        return handleWheel(window, event.mouse.screen, event.mouse.wheelDeltaY) ? 0 : -1;
    default:
        return -1;
    }
}

bool handleWheel(UWindow& window, platform::Point screen, int32_t delta)
{
    UController* controller = UController::instance();
    UWindow* target = &window;
    if (controller) {
        if (UWindow* under = UWindow::fromNative(controller->display().windowAt(screen)))
            target = under;
    }
    return wheelAt(*target, {screen.x - target->frame().x, screen.y - target->frame().y}, delta);
}

bool wheelAt(UWindow& window, platform::Point local, int32_t delta)
{
    UWindow* target = &window;
    std::vector<UView*> views;
    views.reserve(10);
    target->collectViewsAt(local, views);
    FMessage wheel("Wheel");
    wheel.setInt64Arg("Distance", wheelDistance(delta));
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (*it != target && (*it)->notify(wheel) != 0)
            return true;
    return false;
}

TrackingSize trackingSize(const platform::Rect& sizeLimits, platform::Size desktop, platform::Size border)
{
    TrackingSize size;
    if (sizeLimits.width <= 0)
        return size;
    size.minimum = {sizeLimits.x + border.width, sizeLimits.y + border.height};
    const int32_t maxWidth = sizeLimits.width > 2 * desktop.width ? desktop.width : sizeLimits.width;
    const int32_t maxHeight = sizeLimits.height > 2 * desktop.height ? desktop.height : sizeLimits.height;
    size.maximum = {maxWidth + border.width, maxHeight + border.height};
    return size;
}

} // namespace UWindowMessages
