#include "ui/window/ufullscreenwindow.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/window/ucontroller.h"
#include "ui/window/utooltips.h"

CM_CLASS_WITHOUT_RECORD(UFullScreenWindow)

namespace ufullscreenwindow_detail {

platform::Rect screenRect()
{
    UController* controller = UController::instance();
    return controller ? controller->desktop().getScreenRect() : platform::Rect{};
}

} // namespace ufullscreenwindow_detail

UFullScreenWindow::UFullScreenWindow(uint32_t windowFlags)
    : UWindow(ufullscreenwindow_detail::screenRect(), windowFlags & 0xffffu, nullptr)
{
    UController* controller = UController::instance();
    if (!controller || !createNativeWindow())
        return;
    UToolTipCollection::instance().hideTip();
    UDesktop& desktop = controller->desktop();
    if (UWindow* document = desktop.front(UDesktop::kDocument))
        document->setActive(false);
    desktop.add(this, UDesktop::kFullScreen);
    show();
    (void)controller->display().raiseWindow(nativeWindow());
    activated();
}

UFullScreenWindow::~UFullScreenWindow()
{
    hideCursor(false);
    UController* controller = UController::instance();
    const platform::WindowId native = nativeWindow();
    if (!controller)
        return;
    controller->desktop().remove(this);
    if (controller->lastActivatedWindow() == this)
        controller->setLastActivatedWindow(nullptr);
    if (native && controller->display().isWindow(native)) {
        setNativeWindow(0);
        controller->display().destroyWindow(native);
    }
}

bool UFullScreenWindow::createNativeWindow()
{
    UController* controller = UController::instance();
    UDesktop& desktop = controller->desktop();
    platform::Rect primary;
    if (!desktop.getMonitorRect(desktop.getPrimaryMonitorIndex(), primary, false) || primary.isEmpty())
        return false;
    platform::WindowOptions options;
    options.kind = platform::WindowKind::FullScreen;
    options.rect = primary;
    options.title = title();
    options.resizable = false;
    const platform::WindowId native = controller->display().createWindow(options);
    if (!native)
        return false;
    setNativeWindow(native);
    // The native window covers exactly the primary monitor, however large the desktop is.
    (void)controller->display().setSizeLimits(native, {primary.width, primary.height}, {primary.width, primary.height});
    (void)controller->display().setWindowRect(native, primary);
    return true;
}

void UFullScreenWindow::hideCursor(bool hide)
{
    if (hide == m_cursorHidden)
        return;
    m_cursorHidden = hide;
    if (UController* controller = UController::instance())
        controller->display().showCursor(!hide);
}

void UFullScreenWindow::handleEvent(const platform::DisplayEvent& event)
{
    if (event.type == platform::EventType::MouseMove)
        hideCursor((getWindowFlags() & kHideCursor) != 0);
    else if (event.type == platform::EventType::MouseLeave || event.type == platform::EventType::FocusLost)
        hideCursor(false);
    UWindow::handleEvent(event);
}
