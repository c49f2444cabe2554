#include "ui/window/upanel.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/window/ucontroller.h"
#include "ui/window/umdiclient.h"

CM_CLASS_WITHOUT_RECORD(UPanel)

UPanel::UPanel(const platform::Rect& frame, uint32_t style, const char* title)
    : UWindow(frame, style, title && *title ? title : "Panel")
{
    UController* controller = UController::instance();
    if (!controller || !createNativeWindow(frame))
        return;
    controller->desktop().add(this, UDesktop::kPanel);
}

UPanel::~UPanel()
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
        // Destroying the focused panel leaves the focus with the frame, not nowhere.
        if (controller->display().focusedWindow() == 0 && controller->getFrameWindow())
            (void)controller->display().raiseWindow(controller->getFrameWindow());
    }
}

platform::Point UPanel::documentAreaOrigin()
{
    UController* controller = UController::instance();
    if (!controller || !controller->getFrameWindow())
        return {};
    const platform::Rect frame = controller->display().windowRect(controller->getFrameWindow());
    platform::Point origin{frame.x, frame.y};
    if (UMdiClient* mdi = controller->desktop().existingMdiClient()) {
        origin.x += mdi->area().x;
        origin.y += mdi->area().y;
    } else {
        origin.y += controller->stripHeight();
    }
    return origin;
}

bool UPanel::createNativeWindow(const platform::Rect& frame)
{
    UController* controller = UController::instance();
    const platform::Point origin = documentAreaOrigin();
    platform::WindowOptions options;
    options.kind = platform::WindowKind::Panel;
    options.owner = controller->getFrameWindow();
    options.title = title();
    options.rect = {frame.x + origin.x, frame.y + origin.y, frame.width, frame.height};
    options.resizable = (getWindowFlags() & kStyleSizeStored) != 0;
    const platform::WindowId native = controller->display().createWindow(options);
    if (!native)
        return false;
    setNativeWindow(native);
    return true;
}

void UPanel::maximize(bool flag)
{
    // Panels are never maximised; restoring is harmless.
    if (!flag)
        UWindow::maximize(false);
}
