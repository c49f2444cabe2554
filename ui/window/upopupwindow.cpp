#include "ui/window/upopupwindow.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/window/ucontroller.h"

CM_CLASS_WITHOUT_RECORD(UPopupWindow)

UPopupWindow::UPopupWindow(const platform::Rect& frame, uint32_t style, const char* title)
    : UWindow(frame, style, title)
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    platform::WindowOptions options;
    options.kind = platform::WindowKind::Popup;
    options.owner = controller->getFrameWindow();
    options.title = this->title();
    options.rect = frame;
    options.resizable = false;
    const platform::WindowId native = controller->display().createWindow(options);
    if (!native)
        return;
    setNativeWindow(native);
    controller->desktop().add(this, UDesktop::kPopup);
}

UPopupWindow::~UPopupWindow()
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    controller->desktop().remove(this);
    if (controller->lastActivatedWindow() == this)
        controller->setLastActivatedWindow(nullptr);
    const platform::WindowId native = nativeWindow();
    if (native && controller->display().isWindow(native)) {
        setNativeWindow(0);
        controller->display().destroyWindow(native);
    }
}
