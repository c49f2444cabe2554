#include "ui/window/windowupdatelock.h"

#include "ui/view/uview.h"

WindowUpdateLock::WindowUpdateLock(UView* view, bool invalidate)
{
    if (!view)
        return;
    if (invalidate)
        view->invalidate();
    UView* window = view->getWindow();
    if (window && window->isA("UWindow"))
        m_lock.emplace(static_cast<UWindow&>(*window));
}
