#include "ui/window/udocwindow.h"

#include "foundation/object/cmclassinfo.h"
#include "platform/mdi.h"
#include "ui/window/ucontroller.h"
#include "ui/window/umdiclient.h"

CM_REGISTER_CLASS(UDocWindow, 0)

namespace {

platform::Rect usableFrame(const platform::Rect& frame)
{
    return frame.isEmpty() ? platform::Rect{50, 50, 450, 350} : frame;
}

} // namespace

UDocWindow::UDocWindow(const platform::Rect& frame, uint32_t style, const char* title)
    : UWindow(usableFrame(frame), style, title)
{
    if (!createNativeWindow())
        return;
    if (UController* controller = UController::instance())
        controller->desktop().add(this, UDesktop::kDocument);
}

UDocWindow::~UDocWindow()
{
    UController* controller = UController::instance();
    const platform::WindowId native = nativeWindow();
    if (controller) {
        if (controller->lastActivatedWindow() == this)
            controller->setLastActivatedWindow(nullptr);
        controller->desktop().remove(this);
        if (UMdiClient* mdi = controller->desktop().existingMdiClient(); mdi && mdiWindow()) {
            const platform::MdiWindowId id = mdiWindow();
            setMdiWindow(0);
            mdi->remove(id);
        }
    }
    if (controller && native && controller->display().isWindow(native)) {
        setNativeWindow(0);
        controller->display().destroyWindow(native);
        // The frame takes the keyboard when nothing else has it.
        if (controller->display().focusedWindow() == 0 && controller->getFrameWindow())
            (void)controller->display().raiseWindow(controller->getFrameWindow());
    }
}

bool UDocWindow::createNativeWindow()
{
    UController* controller = UController::instance();
    if (!controller)
        return false;
    if (controller->startMode() == UController::kMdi) {
        if (UMdiClient* mdi = controller->desktop().mdiClient()) {
            const platform::MdiWindowId id = mdi->add(*this, frame(), getWindowFlags(), title());
            if (!id)
                return false;
            setMdiWindow(id);
            (void)toolTips();
            (void)systemMenu();
            return true;
        }
    }
    platform::WindowOptions options;
    options.kind = platform::WindowKind::Normal;
    options.rect = frame();
    options.title = title();
    options.resizable = (getWindowFlags() & kStyleSizeStored) != 0;
    const platform::WindowId native = controller->display().createWindow(options);
    if (!native)
        return false;
    setNativeWindow(native);
    (void)toolTips();
    (void)systemMenu();
    return true;
}

bool UDocWindow::keyDown(const UKey& key)
{
    // Ctrl+F4 closes and Ctrl+F6 cycles the document windows of the frame.
    if (mdiWindow())
        if (UController* controller = UController::instance())
            if (UMdiClient* mdi = controller->desktop().existingMdiClient(); mdi && mdi->layer().handleKey(key.keyIndex, key.modifiers)) {
                mdi->update();
                return true;
            }
    return UWindow::keyDown(key);
}

void UDocWindow::activated()
{
    UController* controller = UController::instance();
    if (controller) {
        if (controller->lastActivatedWindow() == this)
            return;
        controller->setLastActivatedWindow(this);
        if (controller->desktop().front(UDesktop::kDocument) != this &&
            controller->desktop().planeOf(this) == UDesktop::kDocument)
            controller->desktop().add(this, UDesktop::kDocument);
    }
    UWindow::activated();
}

UDocWindow::Borders UDocWindow::getDocWindowBorders()
{
    using platform::MdiLayer;
    return {MdiLayer::kBorder, MdiLayer::kBorder + MdiLayer::kCaption, MdiLayer::kBorder, MdiLayer::kBorder};
}
