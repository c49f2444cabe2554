#include "ui/window/uwindow.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/window/udesktop.h"
#include "ui/window/ucontroller.h"

CM_REGISTER_CLASS(UWindow, 0)

UWindow::~UWindow()
{
    if (UController* controller = UController::instance())
        controller->windowDestroyed(this);
}

bool UWindow::isSelfOrOwnerOf(const UWindow* window) const
{
    for (const UWindow* walk = window; walk; walk = walk->owner())
        if (walk == this)
            return true;
    return false;
}

bool UWindow::close()
{
    if (!canClose())
        return false;
    if (UController* controller = UController::instance())
        controller->windowClosed(this);
    return true;
}
