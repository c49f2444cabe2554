#include "ui/dialog/udialog.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/window/ucontroller.h"
#include "ui/window/umdiclient.h"

CM_CLASS_WITHOUT_RECORD(UDialog)

UDialog::UDialog(const platform::Rect& frame, uint32_t style, const char* title) : UWindow(frame, style, title)
{
    UController* controller = UController::instance();
    if (!controller || !createNativeWindow())
        return;
    controller->desktop().add(this, UDesktop::kDocument);
}

UDialog::~UDialog()
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    if (controller->lastActivatedWindow() == this)
        controller->setLastActivatedWindow(nullptr);
    controller->desktop().remove(this);
    if (UMdiClient* mdi = controller->desktop().existingMdiClient(); mdi && mdiWindow()) {
        const platform::MdiWindowId id = mdiWindow();
        setMdiWindow(0);
        mdi->remove(id);
    }
    const platform::WindowId native = nativeWindow();
    if (native && controller->display().isWindow(native)) {
        setNativeWindow(0);
        controller->display().destroyWindow(native);
    }
}

bool UDialog::createNativeWindow()
{
    UController* controller = UController::instance();
    if (controller->startMode() == UController::kMdi) {
        if (UMdiClient* mdi = controller->desktop().mdiClient()) {
            const platform::MdiWindowId id = mdi->add(*this, frame(), getWindowFlags(), title());
            if (!id)
                return false;
            setMdiWindow(id);
            return true;
        }
    }
    platform::WindowOptions options;
    options.kind = platform::WindowKind::Dialog;
    options.owner = controller->getFrameWindow();
    options.rect = frame();
    options.title = title();
    options.resizable = (getWindowFlags() & kStyleSizeStored) != 0;
    const platform::WindowId native = controller->display().createWindow(options);
    if (!native)
        return false;
    setNativeWindow(native);
    return true;
}
