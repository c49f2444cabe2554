// The window side of the off-screens: what a window shows, and the shared surface sized to the
// desktop.
#include "ui/draw/uoffscreen.h"

#include <memory>

#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/umdiclient.h"
#include "ui/window/uwindow.h"

bool UOffscreen::grabFromWindow()
{
    UController* controller = UController::instance();
    UView* root = m_view ? m_view->getWindow() : nullptr;
    if (!controller || !root || !root->isA(UWindow::kClassName))
        return false;
    auto* window = static_cast<UWindow*>(root);
    platform::Surface* buffer = nullptr;
    if (window->mdiWindow()) {
        if (UMdiClient* mdi = controller->desktop().existingMdiClient())
            buffer = mdi->layer().backBuffer(window->mdiWindow());
    } else if (window->nativeWindow()) {
        buffer = controller->display().backBuffer(window->nativeWindow());
    }
    if (!buffer || (!isValid() && !prepare()))
        return false;
    const platform::Rect from = m_area.intersected(buffer->bounds());
    if (from.isEmpty())
        return true;
    platform::Painter painter(target());
    painter.copy({from.x - m_area.x, from.y - m_area.y}, platform::ConstPixelView(*buffer), from,
                 platform::RasterOp::SrcCopy);
    return true;
}

bool UOffscreen::createSharedBitmap()
{
    UController* controller = UController::instance();
    if (!controller)
        return false;
    const platform::Rect screen = controller->desktop().getScreenRect();
    auto& shared = sharedSurface();
    shared.reset();
    if (screen.isEmpty() || screen.width > kMaxSharedSide || screen.height > kMaxSharedSide ||
        int64_t(screen.width) * screen.height > kMaxSharedPixels)
        return false;
    auto surface = std::make_unique<platform::Surface>();
    if (!surface->resize(screen.width, screen.height))
        return false;
    shared = std::move(surface);
    return true;
}
