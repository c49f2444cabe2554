#include "ui/window/upanel.h"

#include <algorithm>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "platform/mdi.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"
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
    // The views learn that they leave the screen (a user's picture stores its path then).
    if (isShown())
        for (UView* view : std::vector<UView*>(subviews()))
            if (view->isVisible())
                view->removed(this);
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

int32_t UPanel::getSideStripWidth() const
{
    if (!hasSideStrips())
        return kPlainStripWidth;
    constexpr int32_t kThinBorder = 1;
    return platform::MdiLayer::kCaption / 2 + platform::MdiLayer::kBorder + kThinBorder;
}

void UPanel::updateBounds()
{
    UWindow::updateBounds();
    if (!hasSideStrips())
        return;
    const int32_t strip = getSideStripWidth();
    const URect& frame = getFrame();
    setContent(URect(strip, 0, std::max(strip, frame.getWidth() - strip), frame.getHeight()));
}

void UPanel::activated()
{
    if (UController* controller = UController::instance())
        if (controller->desktop().front(UDesktop::kPanel) != this)
            (void)controller->desktop().bringToFront(this);
    UWindow::activated();
}

void UPanel::handleEvent(const platform::DisplayEvent& event)
{
    using platform::EventType;
    if (event.type == EventType::WindowMaximized) {
        // The window manager maximised it (a caption double-click): panels keep their size.
        if (UController* controller = UController::instance())
            (void)controller->display().showWindow(nativeWindow(), platform::ShowState::Normal,
                                                   platform::ShowActivation::NoActivate);
        return;
    }
    const bool mouse = event.type == EventType::MouseDown || event.type == EventType::MouseUp ||
                       event.type == EventType::MouseMove || event.type == EventType::MouseWheel;
    if (!mouse || !hasSideStrips()) {
        UWindow::handleEvent(event);
        return;
    }
    platform::DisplayEvent moved = event;
    moved.mouse.position.x -= getBounds().left;
    moved.mouse.position.y -= getBounds().top;
    UWindow::handleEvent(moved);
}

void UPanel::drawContents(UDrawPort& port, const platform::Rect& update)
{
    if (!hasSideStrips()) {
        UWindow::drawContents(port, update);
        return;
    }
    const URect& inner = getBounds();
    const int32_t width = getFrame().getWidth();
    const int32_t height = getFrame().getHeight();
    const UScheme& scheme = UScheme::defaultScheme();
    const platform::Color strip = scheme.brushColor(38);
    port.fillRect({0, 0, inner.left, height}, strip);
    port.fillRect({inner.right, 0, width - inner.right, height}, strip);
    // The raised edge around the whole window: light above and left, dark below and right.
    port.fillRect({0, 0, width, 1}, platform::rgb(255, 255, 255));
    port.fillRect({0, 0, 1, height}, platform::rgb(255, 255, 255));
    port.fillRect({0, height - 1, width, 1}, platform::rgb(64, 64, 64));
    port.fillRect({width - 1, 0, 1, height}, platform::rgb(64, 64, 64));

    const platform::Point origin = port.origin();
    const platform::Rect clip = port.clip();
    const platform::Rect area{origin.x + inner.left, origin.y + inner.top, inner.getWidth(), inner.getHeight()};
    port.setOrigin({area.x, area.y});
    port.setClip(clip.intersected(area));
    UWindow::drawContents(port, {update.x - inner.left, update.y - inner.top, update.width, update.height});
    port.setOrigin(origin);
    port.setClip(clip);
}
