#include "ui/dialog/udialog.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/umdiclient.h"
#include "ui/window/utooltips.h"

CM_CLASS_WITHOUT_RECORD(UDialog)

UDialog::UDialog(const platform::Rect& frame, uint32_t style, const char* title)
    : UWindow(frame, style | kFlagEveryDialog, title)
{
    UController* controller = UController::instance();
    if (controller && createNativeWindow()) {
        UToolTipCollection::instance().hideTip();
        UDesktop& desktop = controller->desktop();
        if (UWindow* previous = desktop.front(UDesktop::kDocument); previous && previous != this) {
            previous->setActive(false);
            previous->focusLost();
        }
        desktop.add(this, UDesktop::kDocument);
        setActive(true);
        onMoved();
        updateBounds();
    }
    m_savedScheme = UScheme::getTemporaryScheme();
    UScheme::setTemporaryScheme(&UModalDialog::dialogScheme());
    m_ownsSchemeSlot = true;
}

UDialog::~UDialog()
{
    if (UController* controller = UController::instance()) {
        if (controller->lastActivatedWindow() == this)
            controller->setLastActivatedWindow(nullptr);
        controller->desktop().remove(this);
        if (UMdiClient* mdi = controller->desktop().existingMdiClient(); mdi && mdiWindow()) {
            const platform::MdiWindowId id = mdiWindow();
            setMdiWindow(0);
            mdi->remove(id);
        }
        platform::Display& display = controller->display();
        const platform::WindowId native = nativeWindow();
        if (native && display.isWindow(native)) {
            setNativeWindow(0);
            display.destroyWindow(native);
            const platform::WindowId frameWindow = controller->getFrameWindow();
            if (!display.focusedWindow() && frameWindow && display.isWindow(frameWindow))
                (void)display.raiseWindow(frameWindow);
        }
    }
    // Only while the scheme is still the one put in here: a dialog outliving a later one must not
    // bring back a scheme that has been replaced since.
    if (m_ownsSchemeSlot && UScheme::getTemporaryScheme() == &UModalDialog::dialogScheme())
        UScheme::setTemporaryScheme(m_savedScheme);
}

UScheme& UDialog::getScheme() const
{
    return UModalDialog::dialogScheme();
}

void UDialog::activated()
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    if (controller->desktop().front(UDesktop::kDocument) != this)
        (void)controller->desktop().bringToFront(this);
    controller->setLastActivatedWindow(this);
    setActive(true);
}

void UDialog::deactivated()
{
    setActive(false);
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
