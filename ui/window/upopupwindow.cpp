#include "ui/window/upopupwindow.h"

#include <algorithm>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawdevice.h"
#include "ui/view/ulabel.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"

CM_CLASS_WITHOUT_RECORD(UPopupWindow)

namespace {

platform::Rect popupFrameOrDefault(const platform::Rect& frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return {50, 50, 50, 50};
    return frame;
}

} // namespace

void UPopupWindow::closePopupsNamed(const char* className)
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    // The exact class: a pop-up slider is a pop-up window too, and is not meant.
    for (int32_t i = 0; i < 1000; ++i) {
        UWindow* window = controller->desktop().findWindow(
            [className](UWindow* w) { return std::strcmp(w->getClassName(), className) == 0 && w->nativeWindow(); });
        if (!window || !window->close())
            return;
        controller->desktop().remove(window);
    }
}

UPopupWindow::UPopupWindow(const platform::Rect& frame, uint32_t style, const char* title)
    : UWindow(popupFrameOrDefault(frame), style, title)
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    platform::WindowOptions options;
    // A caption or a dialog frame makes a bordered window; the plain pop-up has none.
    options.kind = (style & (kPopupDialogFrame | kPopupCaption | kPopupCaptionMenu)) ? platform::WindowKind::Panel
                                                                                    : platform::WindowKind::Popup;
    options.owner = controller->getFrameWindow();
    options.title = this->title();
    options.rect = popupFrameOrDefault(frame);
    options.resizable = (style & kPopupSizable) != 0;
    options.topmost = true;
    const platform::WindowId native = controller->display().createWindow(options);
    if (!native)
        return;
    // Pop-ups are often smaller than a window's usual minimum: the size they were made with stands.
    platform::Rect limits = getSizeLimits();
    limits.x = std::min(limits.x, options.rect.width);
    limits.y = std::min(limits.y, options.rect.height);
    setSizeLimits(limits);
    setNativeWindow(native);
    controller->desktop().add(this, UDesktop::kPopup);
    setBackground(udraw::toPlatform(UScheme::defaultScheme().getBrush(19).color));
}

UPopupWindow::~UPopupWindow()
{
    if (s_modalPopup == this)
        s_modalPopup = nullptr;
    UController* controller = UController::instance();
    if (!controller)
        return;
    if (m_idleRegistered)
        controller->removeIdleHandler(this);
    controller->desktop().remove(this);
    if (controller->lastActivatedWindow() == this)
        controller->setLastActivatedWindow(nullptr);
    const platform::WindowId native = nativeWindow();
    if (native && controller->display().isWindow(native)) {
        setNativeWindow(0);
        controller->display().destroyWindow(native);
    }
}

void UPopupWindow::closeWindow()
{
    (void)close();
}

void UPopupWindow::performClose()
{
    if (s_modalPopup == this)
        s_modalPopup = nullptr;
    // The base close may hand out the last reference (a closing owner, the idle pass).
    addReference();
    m_popupState &= ~(kStateModalPopup | kStateAutoClose);
    UWindow::performClose();
    UController* controller = UController::instance();
    if (controller) {
        if (m_idleRegistered)
            controller->removeIdleHandler(this);
        m_idleRegistered = false;
        controller->desktop().remove(this);
        const platform::WindowId native = nativeWindow();
        if (native && controller->display().isWindow(native)) {
            setNativeWindow(0);
            controller->display().destroyWindow(native);
        }
    }
    releaseSelf();
    release();
}

void UPopupWindow::releaseSelf()
{
    if (!m_holdsSelf)
        return;
    m_holdsSelf = false;
    // Closing runs inside this window's own event or idle call: the end waits for the idle step.
    if (UController* controller = UController::instance())
        controller->deferRelease(this);
    else
        release();
}

void UPopupWindow::deactivated()
{
    if (m_popupState & kStateModalPopup) {
        m_popupState &= ~kStateModalPopup;
        closeWindow();
        return;
    }
    UWindow::deactivated();
}

int32_t UPopupWindow::notify(FMessage& message)
{
    if (message.hasName("Idle")) {
        onIdle(message.getInt64Arg("CurrentTicks"));
        return 1;
    }
    return UWindow::notify(message);
}

void UPopupWindow::onIdle(int64_t now)
{
    if ((m_popupState & kStateAutoClose) && now - m_autoCloseStart >= m_autoCloseMs)
        closeWindow();
}

void UPopupWindow::setAutoClose(int32_t ms)
{
    UController* controller = UController::instance();
    if (ms > 0) {
        if (controller && !m_idleRegistered) {
            controller->addIdleHandler(this);
            m_idleRegistered = true;
        }
        m_popupState |= kStateAutoClose;
        m_autoCloseMs = ms;
        m_autoCloseStart = controller ? controller->ticks() : 0;
        return;
    }
    m_popupState &= ~kStateAutoClose;
    m_autoCloseMs = 0;
    if (controller && m_idleRegistered)
        controller->removeIdleHandler(this);
    m_idleRegistered = false;
}

void UPopupWindow::setModalPopup(bool flag)
{
    if (flag)
        m_popupState |= kStateModalPopup;
    else
        m_popupState &= ~kStateModalPopup;
}

void UPopupWindow::runModalPopup(UPopupWindow* window)
{
    UController* controller = UController::instance();
    if (!window || !controller || !window->nativeWindow())
        return;
    window->addReference();
    window->m_popupState |= kStateModalPopup;
    s_modalPopup = window;
    controller->beginModalWindow(window);
    const bool hoverWasOn = !controller->setMouseSuspended(true);
    platform::Display& display = controller->display();
    while (s_modalPopup == window && !controller->isQuitRequested()) {
        const int64_t before = display.clock().nanoseconds();
        const bool pending = controller->hasPendingMessages();
        (void)controller->processMessage(pending ? 0 : 10);
        // A clock that stands still with nothing queued (tests) would wait for ever.
        if (!pending && display.clock().nanoseconds() == before)
            break;
    }
    if (s_modalPopup == window)
        s_modalPopup = nullptr;
    controller->endModalWindow(window);
    // The modal window's end takes it off the desktop; one still open goes back to its plane.
    if (window->nativeWindow())
        controller->desktop().add(window, UDesktop::kPopup);
    if (hoverWasOn)
        (void)controller->setMouseSuspended(false);
    window->release();
}

UPopupWindow* UPopupWindow::showPopupText(const char* text, int32_t ms)
{
    UController* controller = UController::instance();
    if (!controller)
        return nullptr;
    UDesktop& desktop = controller->desktop();
    closePopupsNamed("UPopupWindow");

    UScheme& scheme = UScheme::defaultScheme();
    UFont font = scheme.getFont(6);
    font.setColor(scheme.getBrush(13).color);
    auto* label = new ULabel(URect(0, 0, 10, 10), text ? text : "", 0, ULabel::kFitWidth);
    label->setFont(font);
    label->sizeToFit(0, 0);
    URect frame = label->getFrame();
    frame.insetEdges(-5, 0, -5, 0);
    frame.offset(-frame.left, -frame.top);
    (void)label->setFrame(frame, false);

    platform::Rect area;
    (void)desktop.getMonitorRect(desktop.getPrimaryMonitorIndex(), area, true);
    const platform::Rect rect{area.x + (area.width - frame.getWidth()) / 2, area.y + (area.height - frame.getHeight()) / 2,
                              frame.getWidth(), frame.getHeight()};
    auto* window = new UPopupWindow(rect, kPopupDialogFrame);
    if (!window->nativeWindow()) {
        label->release();
        window->release();
        return nullptr;
    }
    window->setBackground(udraw::toPlatform(scheme.getBrush(12).color));
    (void)window->addView(label);
    window->m_holdsSelf = true;
    (void)window->open();
    (void)controller->display().raiseWindow(window->nativeWindow());
    window->setModalPopup(true);
    if (ms > 0)
        window->setAutoClose(ms);
    return window;
}
