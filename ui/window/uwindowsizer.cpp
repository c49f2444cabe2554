#include "ui/window/uwindowsizer.h"

#include <algorithm>

#include "platform/display.h"
#include "ui/draw/ucursor.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/umdiclient.h"
#include "ui/window/uwindow.h"

namespace {

UWindowSizer* s_windowSizer = nullptr;
bool s_movingBySizer = false;
bool s_sizingBySizer = false;

// Sets a program-wide flag for the lifetime of the scope.
class SizerFlagScope {
public:
    explicit SizerFlagScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~SizerFlagScope() { m_flag = m_was; }
    SizerFlagScope(const SizerFlagScope&) = delete;
    SizerFlagScope& operator=(const SizerFlagScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

bool sizerIsFramelessSizable(const UWindow& window)
{
    const uint32_t flags = window.getWindowFlags();
    return (flags & UWindowSizer::kNoFrame) && (flags & UWindowSizer::kSizable) && !window.isMaximized();
}

// Screen position of the origin of the coordinates the window's frame is given in: the screen's
// own for top-level windows, the frame's document area for document windows.
platform::Point sizerFrameOrigin(const UWindow& window)
{
    Orvantide::Point origin;
    window.localToScreen(origin);
    const platform::Rect frame = window.frame();
    return {origin.x - frame.x, origin.y - frame.y};
}

platform::Point sizerMouseInWindow(const UWindow& window, platform::Point screen)
{
    Orvantide::Point origin;
    window.localToScreen(origin);
    return {screen.x - origin.x, screen.y - origin.y};
}

void sizerShowCursor(UView& view, int32_t identifier)
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    UCursor* cursor = UCursor::systemCursor(identifier);
    if (!cursor)
        return;
    // The window system takes a reference of its own.
    cursor->addReference();
    (void)controller->setCursor(cursor, &view);
}

} // namespace

UWindowSizer::UWindowSizer() = default;

UWindowSizer::~UWindowSizer()
{
    if (isMoving())
        endMove();
    if (s_windowSizer == this)
        s_windowSizer = nullptr;
}

UWindowSizer* UWindowSizer::get()
{
    return s_windowSizer;
}

void UWindowSizer::install(UWindowSizer* sizer)
{
    s_windowSizer = sizer;
}

bool UWindowSizer::isMovingWindow()
{
    return s_movingBySizer;
}

bool UWindowSizer::isSizingWindow()
{
    return s_sizingBySizer;
}

void UWindowSizer::edgeDirection(platform::Size size, platform::Point point, platform::Point border, int32_t& dx,
                                 int32_t& dy)
{
    dx = point.x < border.x ? -1 : (point.x > size.width - border.x ? 1 : 0);
    dy = point.y < border.y ? -1 : (point.y > size.height - border.y ? 1 : 0);
}

int32_t UWindowSizer::cursorForDirection(int32_t dx, int32_t dy)
{
    if (dx != 0 && dy != 0)
        return dx == dy ? kCursorNWSE : kCursorNESW;
    if (dx != 0)
        return kCursorWE;
    if (dy != 0)
        return kCursorNS;
    return 0;
}

bool UWindowSizer::isInSizingZone(const UWindow& window, platform::Point point) const
{
    if (!sizerIsFramelessSizable(window))
        return false;
    const platform::Rect frame = window.frame();
    int32_t dx = 0;
    int32_t dy = 0;
    edgeDirection({frame.width, frame.height}, point, m_border, dx, dy);
    return dx != 0 || dy != 0;
}

bool UWindowSizer::updateCursor(UView* view, platform::Point point)
{
    if (!view)
        return false;
    auto* window = dynamic_cast<UWindow*>(view->getWindow());
    if (!window || !sizerIsFramelessSizable(*window))
        return false;
    const platform::Rect frame = view->frame();
    int32_t dx = 0;
    int32_t dy = 0;
    edgeDirection({frame.width, frame.height}, point, m_border, dx, dy);
    const int32_t cursor = cursorForDirection(dx, dy);
    if (cursor == 0)
        return false;
    sizerShowCursor(*view, cursor);
    return true;
}

bool UWindowSizer::mouseDown(UWindow* window)
{
    UController* controller = UController::instance();
    if (!window || !controller || controller->display().mouseButtons() != 1)
        return false;
    if (sizerIsFramelessSizable(*window)) {
        const platform::Point mouse = sizerMouseInWindow(*window, controller->display().mousePosition());
        const platform::Rect frame = window->frame();
        int32_t dx = 0;
        int32_t dy = 0;
        edgeDirection({frame.width, frame.height}, mouse, m_border, dx, dy);
        if (trackResize(window, dx, dy))
            return true;
    }
    if ((window->getWindowFlags() & kClientMovable) && !window->isMaximized()) {
        beginMove(window);
        return true;
    }
    return false;
}

void UWindowSizer::beginMove(UWindow* window)
{
    UController* controller = UController::instance();
    if (!window || !controller || !isEnabled())
        return;
    const platform::Point origin = sizerFrameOrigin(*window);
    const platform::Point press = controller->lastPressPosition();
    const platform::Rect frame = window->frame();
    m_dragOffset = {frame.x - (press.x - origin.x), frame.y - (press.y - origin.y)};
    m_flags |= kMoving;
    m_movingWindow = window;
    platform::WindowId capture = window->nativeWindow();
    if (capture == 0)
        if (UMdiClient* mdi = controller->desktop().existingMdiClient())
            capture = mdi->frameWindow();
    if (capture != 0)
        (void)controller->display().setCapture(capture);
    trackMove(window);
}

void UWindowSizer::trackMove(UWindow* window)
{
    UController* controller = UController::instance();
    if (!window || !controller || !isMoving() || window != m_movingWindow)
        return;
    const platform::Point origin = sizerFrameOrigin(*window);
    const platform::Point screen = controller->display().mousePosition();
    platform::Point mouse{screen.x - origin.x, screen.y - origin.y};
    // Document windows stay in the frame's document area, others on the desktop.
    platform::Rect desktop = window->desktopRect();
    if (window->mdiWindow() != 0)
        if (UMdiClient* mdi = controller->desktop().existingMdiClient())
            desktop = {0, 0, mdi->area().width, mdi->area().height};
    mouse.x = std::clamp(mouse.x, desktop.x, std::max(desktop.x, desktop.x + desktop.width));
    mouse.y = std::clamp(mouse.y, desktop.y, std::max(desktop.y, desktop.y + desktop.height));
    SizerFlagScope moving(s_movingBySizer);
    window->moveTo({mouse.x + m_dragOffset.x, mouse.y + m_dragOffset.y});
}

void UWindowSizer::endMove()
{
    if (!isMoving())
        return;
    m_flags &= ~kMoving;
    m_movingWindow = nullptr;
    if (UController* controller = UController::instance())
        controller->display().releaseCapture();
}

bool UWindowSizer::trackResize(UWindow* window, int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return false;
    UController* controller = UController::instance();
    if (!window || !controller)
        return false;
    platform::Display& display = controller->display();
    const platform::Rect initial = window->frame();
    const int32_t initialLeft = initial.x;
    const int32_t initialTop = initial.y;
    const int32_t initialRight = initial.x + initial.width;
    const int32_t initialBottom = initial.y + initial.height;
    int32_t left = initialLeft;
    int32_t top = initialTop;
    int32_t right = initialRight;
    int32_t bottom = initialBottom;
    // Minimum width and height, maximum width and height.
    const platform::Rect limits = window->getSizeLimits();
    const platform::Point start = display.mousePosition();
    platform::Point last = start;
    // Only an Escape pressed during this loop counts.
    (void)display.takeEscapePressed();
    SizerFlagScope sizing(s_sizingBySizer);
    const int32_t cursor = cursorForDirection(dx, dy);
    while (display.mouseButtons() != 0) {
        if (display.takeEscapePressed()) {
            window->setFrame(initial);
            window->invalidate();
            break;
        }
        const platform::Point mouse = display.mousePosition();
        if (mouse == last) {
            controller->refreshStep();
            // Wait for the system rather than spin; the pointer is read again either way.
            display.waitForSystemInput(kTrackingWaitMs);
            continue;
        }
        if (dx < 0)
            left = mouse.x + (initialLeft - start.x);
        else if (dx > 0)
            right = mouse.x + (initialRight - start.x);
        if (dy < 0)
            top = mouse.y + (initialTop - start.y);
        else if (dy > 0)
            bottom = mouse.y + (initialBottom - start.y);
        if (dx != 0) {
            const int32_t width = right - left;
            const int32_t limit = width < limits.x ? limits.x : (width > limits.width ? limits.width : width);
            if (limit != width) {
                if (dx < 0)
                    left = right - limit;
                else
                    right = left + limit;
            }
        }
        if (dy != 0) {
            const int32_t height = bottom - top;
            const int32_t limit = height < limits.y ? limits.y : (height > limits.height ? limits.height : height);
            if (limit != height) {
                if (dy < 0)
                    top = bottom - limit;
                else
                    bottom = top + limit;
            }
        }
        window->setFrame({left, top, right - left, bottom - top});
        window->invalidate();
        last = mouse;
        controller->refreshStep();
        sizerShowCursor(*window, cursor);
    }
    sizerShowCursor(*window, 0);
    return true;
}

bool UWindowSizer::disable()
{
    const bool was = isEnabled();
    m_flags &= ~kEnabled;
    return was;
}

bool UWindowSizer::enable()
{
    const bool was = isEnabled();
    m_flags |= kEnabled;
    return was;
}

// --- the size handle

USizeHandleView::USizeHandleView(const platform::Rect& frame, int32_t dx, int32_t dy)
    : UView(frame), m_dx(std::clamp(dx, -1, 1)), m_dy(std::clamp(dy, -1, 1))
{
}

bool USizeHandleView::onMouseDown(platform::Point point)
{
    (void)point;
    if (UWindowSizer* sizer = UWindowSizer::get())
        if (auto* window = dynamic_cast<UWindow*>(getWindow()))
            (void)sizer->trackResize(window, m_dx, m_dy);
    return true;
}

bool USizeHandleView::updateCursor(platform::Point point)
{
    (void)point;
    if (!UWindowSizer::get())
        return false;
    const int32_t cursor = UWindowSizer::cursorForDirection(m_dx, m_dy);
    if (cursor != 0)
        sizerShowCursor(*this, cursor);
    return true;
}
