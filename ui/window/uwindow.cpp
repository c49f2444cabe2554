#include "ui/window/uwindow.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/archive/fattributes.h"
#include "foundation/component/iuidescriptionservice.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/icontroller.h"
#include "ui/draw/udrawport.h"
#include "ui/menu/umenu.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/umdiclient.h"
#include "ui/window/utooltips.h"
#include "ui/window/uwindowmessages.h"
#include "ui/window/uwindowsizer.h"
#include "ui/window/uwindowshape.h"

CM_REGISTER_CLASS(UWindow, 0)

namespace {

// The native window's "user data": the window that owns it.
std::unordered_map<platform::WindowId, UWindow*>& nativeOwners()
{
    static std::unordered_map<platform::WindowId, UWindow*> s_owners;
    return s_owners;
}

// Windows whose painting the program-wide freeze suspended (not those suspended before it).
std::unordered_set<UWindow*>& frozenWindows()
{
    static std::unordered_set<UWindow*> s_frozen;
    return s_frozen;
}

platform::Display* displayOf(platform::WindowId native)
{
    UController* controller = UController::instance();
    if (!controller || native == 0 || !controller->display().isWindow(native))
        return nullptr;
    return &controller->display();
}

// Windows of the frame's MDI layer, which have no native window to be found by.
std::unordered_set<UWindow*>& mdiChildren()
{
    static std::unordered_set<UWindow*> s_children;
    return s_children;
}

UMdiClient* mdiOf(platform::MdiWindowId window)
{
    UController* controller = UController::instance();
    if (!controller || window == 0)
        return nullptr;
    UMdiClient* client = controller->desktop().existingMdiClient();
    return client && client->layer().isWindow(window) ? client : nullptr;
}

float clampedOpacity(float opacity)
{
    if (std::isnan(opacity))
        return 1.0f;
    return std::clamp(opacity, UWindow::kMinOpacity, 1.0f);
}

void storePoint(FAttributes& attributes, const char* name, int32_t x, int32_t y)
{
    auto* point = new FAttributes;
    point->setInt64("x", x);
    point->setInt64("y", y);
    attributes.setObject(name, Orvantide::IPtr<CmObject>::adopt(point));
}

bool readPoint(const FAttributes& attributes, const char* name, platform::Point& point)
{
    const FAttributes* stored = attributes.getAttributes(name);
    int32_t x = 0;
    int32_t y = 0;
    if (!stored || !stored->getInt32("x", x) || !stored->getInt32("y", y))
        return false;
    point = {x, y};
    return true;
}

} // namespace

UWindow::UWindow(const platform::Rect& frame, uint32_t style, const char* title)
    : UView(frame, title), m_sizeLimits(kDefaultSizeLimits), m_style(style), m_state(kStateUpdateSuspended)
{
    setVisible(false);
}

UWindow::~UWindow()
{
    frozenWindows().erase(this);
    mdiChildren().erase(this);
    if (m_native) {
        auto it = nativeOwners().find(m_native);
        if (it != nativeOwners().end() && it->second == this)
            nativeOwners().erase(it);
    }
    if (m_owner)
        std::erase(m_owner->m_subWindows, this);
    for (UWindow* window : m_subWindows)
        window->m_owner = nullptr;
    if (m_focusController)
        m_focusController->releaseController();
    if (m_comObject)
        m_comObject->releaseReference();
    if (m_controller)
        m_controller->releaseController();
    if (m_shape)
        m_shape->release();
    if (UController* controller = UController::instance())
        controller->windowDestroyed(this);
}

void UWindow::setShape(IWindowShape* shape)
{
    if (shape == m_shape)
        return;
    const bool hadShape = m_shape != nullptr;
    if (shape)
        shape->addRef();
    if (m_shape)
        m_shape->release();
    m_shape = shape;
    if (m_shape) {
        m_shape->applyToWindow(this);
    } else if (hadShape) {
        URegion none;
        none.applyToWindow(this);
    }
}

void UWindow::resizeSubviews(const URect& oldBounds)
{
    UView::resizeSubviews(oldBounds);
    if (m_shape && (oldBounds.getWidth() != getWidth() || oldBounds.getHeight() != getHeight()))
        m_shape->windowResized(this);
}

UWindow* UWindow::fromNative(platform::WindowId native)
{
    auto it = nativeOwners().find(native);
    return it == nativeOwners().end() ? nullptr : it->second;
}

void UWindow::setNativeWindow(platform::WindowId window)
{
    if (m_native) {
        auto it = nativeOwners().find(m_native);
        if (it != nativeOwners().end() && it->second == this)
            nativeOwners().erase(it);
    }
    m_native = window;
    if (!window)
        return;
    nativeOwners()[window] = this;
    if (platform::Display* display = displayOf(window)) {
        UView::setFrame(display->windowRect(window));
        if (m_sizeLimits.width > 0)
            display->setSizeLimits(window, {m_sizeLimits.x, m_sizeLimits.y}, {m_sizeLimits.width, m_sizeLimits.height});
    }
}

void UWindow::setMdiWindow(platform::MdiWindowId window)
{
    m_mdi = window;
    if (window)
        mdiChildren().insert(this);
    else
        mdiChildren().erase(this);
    if (UMdiClient* mdi = mdiOf(window)) {
        platform::MdiLayer& layer = mdi->layer();
        if (m_sizeLimits.width > 0)
            (void)layer.setSizeLimits(window, {m_sizeLimits.x, m_sizeLimits.y}, {m_sizeLimits.width, m_sizeLimits.height});
        UView::setFrame(layer.clientRect(window));
    }
}

void UWindow::mdiPlacementChanged()
{
    UMdiClient* mdi = mdiOf(m_mdi);
    if (!mdi)
        return;
    const platform::ShowState state = mdi->layer().state(m_mdi);
    if (state == platform::ShowState::Minimized && !isMinimized()) {
        onMinimized(true);
    } else if (state == platform::ShowState::Maximized && !isMaximized()) {
        if (isMinimized())
            m_state &= ~kStateMinimized;
        onMaximized(true);
    } else if (state == platform::ShowState::Normal && (isMinimized() || isMaximized())) {
        if (isMinimized())
            onMinimized(false);
        if (isMaximized())
            onMaximized(false);
    }
    if (isMinimized())
        return;
    const platform::Rect old = bounds();
    UView::setFrame(mdi->layer().clientRect(m_mdi));
    if (old.width != frame().width || old.height != frame().height) {
        FMessage sized("MsgWindowSized");
        sized.setObjectArg("Window", this);
        sized.setInt64Arg("OldWidth", old.width);
        sized.setInt64Arg("OldHeight", old.height);
        (void)sendToController(sized);
        paint();
    }
}

// --- owner and owned windows

void UWindow::setOwner(UWindow* owner)
{
    if (owner)
        owner->addSubWindow(this);
    else if (m_owner)
        m_owner->removeSubWindow(this);
}

bool UWindow::isSelfOrOwnerOf(const UWindow* window) const
{
    for (const UWindow* walk = window; walk; walk = walk->owner())
        if (walk == this)
            return true;
    return false;
}

void UWindow::addSubWindow(UWindow* window)
{
    if (!window || window == this || window->m_owner == this || window->isSelfOrOwnerOf(this))
        return;
    if (window->m_owner)
        window->m_owner->removeSubWindow(window);
    m_subWindows.push_back(window);
    window->m_owner = this;
}

bool UWindow::removeSubWindow(UWindow* window)
{
    auto it = std::find(m_subWindows.begin(), m_subWindows.end(), window);
    if (it == m_subWindows.end())
        return false;
    m_subWindows.erase(it);
    window->m_owner = nullptr;
    return true;
}

// --- controller and messages

void UWindow::setController(IController* controller)
{
    if (controller == m_controller)
        return;
    if (controller)
        controller->retain();
    if (m_controller)
        m_controller->releaseController();
    m_controller = controller;
}

int32_t UWindow::sendToController(FMessage& message)
{
    return m_controller ? m_controller->handleMessage(message) : 0;
}

void UWindow::setFocusController(IController* controller)
{
    if (controller == m_controller)
        controller = nullptr;
    if (controller == m_focusController)
        return;
    IController* previous = m_focusController;
    m_focusController = controller;
    if (m_focusController)
        m_focusController->retain();
    if (previous) {
        FMessage reset("ResetControllerFocus");
        reset.setObjectArg("Window", this);
        (void)previous->handleMessage(reset);
        previous->releaseController();
    }
    FMessage set("SetControllerFocus");
    set.setObjectArg("Window", this);
    if (IController* receiver = m_focusController ? m_focusController : m_controller)
        (void)receiver->handleMessage(set);
}

std::string UWindow::getName() const
{
    if (!m_name.empty())
        return m_name;
    if (UView* first = getFirstSubview())
        return first->getClassName();
    return {};
}

void UWindow::setComObject(CmObject* object)
{
    if (object == m_comObject)
        return;
    if (object)
        object->addReference();
    if (m_comObject)
        m_comObject->releaseReference();
    m_comObject = object;
}

UView* UWindow::soleBaseView() const
{
    UView* view = soleSubview();
    return view && view->isA("UBaseView") ? view : nullptr;
}

int32_t UWindow::notify(FMessage& message)
{
    if (message.hasName("MenuSelect")) {
        // Window-menu items carry negative tags and name their window.
        // Window-menu items name their window, or have it as their target.
        auto* item = castTo<UMenuItem>(message.getObjectArg("MenuItem"));
        if (message.getInt64Arg("Tag") < 0 && (message.getObjectArg("Window") == this || (item && item->getTarget() == this))) {
            activate();
            return 1;
        }
        return -1;
    }
    if (message.hasName("Activate")) {
        activate();
        return 1;
    }
    if (message.hasName("closeWindow")) {
        (void)close();
        return 1;
    }
    if (message.hasName("redrawWindow")) {
        paint(true);
        return 1;
    }
    if (m_controller)
        return m_controller->handleMessage(message);
    // A context menu belongs to the window: the base view would pop up a second one.
    if (!message.hasName("ContextMenu"))
        if (UView* base = soleBaseView())
            return base->notify(message);
    return 0;
}

namespace uwindow_help {
UWindow::HelpOpener s_helpOpener = nullptr;
} // namespace uwindow_help

void UWindow::setHelpOpener(HelpOpener opener)
{
    uwindow_help::s_helpOpener = opener;
}

bool UWindow::keyDown(const UKey& key)
{
    if (key.keyIndex == UKeyCode::kF1 &&
        (key.modifiers == 0 || key.modifiers == (UKeyCode::kShift | UKeyCode::kAlt | UKeyCode::kCtrl)) &&
        uwindow_help::s_helpOpener && !m_helpTopic.empty()) {
        (void)uwindow_help::s_helpOpener(m_helpTopic.c_str());
        return true;
    }
    if ((m_style & kStyleCloseKeys) && m_controller && key.modifiers == 0) {
        const char* name = nullptr;
        if (key.keyIndex == UKeyCode::kReturn || key.keyIndex == UKeyCode::kEnter)
            name = "MsgCloseEnter";
        else if (key.keyIndex == UKeyCode::kEscape)
            name = "MsgCloseEscape";
        if (name) {
            FMessage message(name);
            message.setObjectArg("Window", this);
            return m_controller->handleMessage(message) != 0;
        }
    }
    if (UView* base = soleBaseView())
        return base->keyDown(key);
    return false;
}

bool UWindow::keyUp(const UKey& key)
{
    if (UView* base = soleBaseView())
        return base->keyUp(key);
    return false;
}

UView* UWindow::viewAt(platform::Point point) const
{
    UView* hit = const_cast<UWindow*>(this)->findViewAt(point);
    return hit == this ? nullptr : hit;
}

void UWindow::handleEvent(const platform::DisplayEvent& event)
{
    (void)UWindowMessages::handle(*this, event);
}

// --- opening and closing

bool UWindow::open()
{
    UMdiClient* mdi = mdiOf(m_mdi);
    if (!displayOf(m_native) && !mdi)
        return false;
    m_state |= kStateOpened | kStateOpening;
    if (!isVisible()) {
        FMessage before("Before Open");
        (void)sendToController(before);
        setVisible(true);
        if (!(m_style & kStyleMinimizable))
            m_state &= ~(kStateMinimized | kStateMaximized);
        platform::ShowState show = platform::ShowState::Normal;
        if (isMinimized())
            show = platform::ShowState::Minimized;
        else if (isMaximized())
            show = platform::ShowState::Maximized;
        if (mdi) {
            // Stored states come in as flags; the layer takes them as it shows the window.
            const uint32_t flags = m_state & (kStateMinimized | kStateMaximized);
            m_state &= ~(kStateMinimized | kStateMaximized);
            (void)mdi->layer().setShown(m_mdi, true);
            if (flags & kStateMaximized)
                (void)mdi->layer().maximize(m_mdi);
            if (flags & kStateMinimized)
                (void)mdi->layer().minimize(m_mdi);
            mdiPlacementChanged();
            paint();
        } else {
            (void)displayOf(m_native)->showWindow(m_native, show);
        }
        syncFromNative();
        activated();
    }
    m_state &= ~kStateOpening;
    return true;
}

bool UWindow::close()
{
    if (!canClose())
        return false;
    if (m_controller) {
        FMessage request("MsgCloseRequest");
        request.setObjectArg("Window", this);
        if (m_controller->handleMessage(request) == -1)
            return false;
    }
    while (!m_subWindows.empty()) {
        UWindow* first = m_subWindows.front();
        if (!first->close())
            return false;
        // A window that said yes but stayed would be asked for ever.
        if (!m_subWindows.empty() && m_subWindows.front() == first)
            return false;
    }
    // The close is decided: whoever shows something in this window lets go of it now.
    if (m_controller) {
        FMessage notice("Before Close");
        notice.setObjectArg("Window", this);
        (void)m_controller->handleMessage(notice);
    }
    performClose();
    return true;
}

void UWindow::performClose()
{
    if (m_state & kStateOpening)
        return;
    m_state |= kStateUpdateSuspended;
    if (m_owner)
        m_owner->removeSubWindow(this);
    while (!m_subWindows.empty()) {
        UWindow* first = m_subWindows.front();
        first->performClose();
        if (!m_subWindows.empty() && m_subWindows.front() == first)
            removeSubWindow(first);
    }
    setVisible(false);
    if (UMdiClient* mdi = mdiOf(m_mdi)) {
        (void)mdi->layer().setShown(m_mdi, false);
        mdi->update();
    }
    if (UController* controller = UController::instance()) {
        if (controller->focusView() && contains(controller->focusView()))
            controller->setFocusView(nullptr);
        controller->windowClosed(this);
    }
    if (m_native) {
        auto it = nativeOwners().find(m_native);
        if (it != nativeOwners().end() && it->second == this)
            nativeOwners().erase(it);
    }
    if (Orvantide::ICloseWindowNotification* listener = std::exchange(m_closeListener, nullptr))
        listener->windowClosed(this);
}

// --- placement

platform::Rect UWindow::clientRect() const
{
    return frame();
}

platform::Rect UWindow::desktopRect() const
{
    UController* controller = UController::instance();
    if (!controller)
        return {};
    platform::Rect desktop;
    for (const platform::Rect& screen : controller->display().screens())
        desktop = desktop.united(screen);
    return desktop;
}

void UWindow::applyNativeRect(const platform::Rect& rect)
{
    if (UMdiClient* mdi = mdiOf(m_mdi)) {
        (void)mdi->layer().setClientRect(m_mdi, rect);
        syncFromNative();
        mdi->update();
    } else if (platform::Display* display = displayOf(m_native)) {
        (void)display->setWindowRect(m_native, rect);
        syncFromNative();
    } else {
        UView::setFrame(rect);
    }
}

void UWindow::syncFromNative()
{
    if (isMinimized())
        return;
    if (UMdiClient* mdi = mdiOf(m_mdi)) {
        UView::setFrame(mdi->layer().clientRect(m_mdi));
        return;
    }
    platform::Display* display = displayOf(m_native);
    if (!display)
        return;
    UView::setFrame(display->windowRect(m_native));
}

void UWindow::moveTo(platform::Point position)
{
    if (UMdiClient* mdi = mdiOf(m_mdi)) {
        // The layer keeps 50 pixels of the frame inside the client area.
        const platform::MdiBorders borders = platform::MdiLayer::borders();
        if (isMinimized() || isMaximized()) {
            m_restored.x = position.x;
            m_restored.y = position.y;
            return;
        }
        (void)mdi->layer().moveTo(m_mdi, {position.x - borders.left, position.y - borders.top});
        syncFromNative();
        mdi->update();
        return;
    }
    if (!displayOf(m_native)) {
        platform::Rect moved = frame();
        moved.x = position.x;
        moved.y = position.y;
        UView::setFrame(moved);
        return;
    }
    const platform::Rect desktop = desktopRect();
    const platform::Size size = getNormalSize();
    platform::Rect target{position.x, position.y, size.width, size.height};
    auto moveInside = [&target](const platform::Rect& area) {
        target.x = std::clamp(target.x, area.x, std::max(area.x, area.right() - target.width));
        target.y = std::clamp(target.y, area.y, std::max(area.y, area.bottom() - target.height));
    };
    if (isMinimized()) {
        if (!desktop.contains(position))
            moveInside({desktop.x - size.width, desktop.y - size.height, desktop.width + 2 * size.width,
                        desktop.height + 2 * size.height});
    } else {
        constexpr int32_t kKeepVisible = 50;
        const platform::Rect shrunk{desktop.x + kKeepVisible, desktop.y + kKeepVisible, desktop.width - 2 * kKeepVisible,
                                    desktop.height - 2 * kKeepVisible};
        if (target.intersected(shrunk).isEmpty())
            moveInside({shrunk.x - size.width, shrunk.y - size.height, shrunk.width + 2 * size.width,
                        shrunk.height + 2 * size.height});
    }
    target.x = std::max(target.x, desktop.x);
    target.y = std::max(target.y, desktop.y);
    if (isMinimized() || isMaximized()) {
        m_restored.x = target.x;
        m_restored.y = target.y;
        return;
    }
    applyNativeRect(target);
}

platform::Point UWindow::getPosition() const
{
    if (isMinimized() || isMaximized())
        return {m_restored.x, m_restored.y};
    return {frame().x, frame().y};
}

platform::Size UWindow::getNormalSize() const
{
    if (isMinimized() || isMaximized())
        return {m_restored.width, m_restored.height};
    return {frame().width, frame().height};
}

void UWindow::setSize(platform::Size size)
{
    int32_t width = std::max(std::min(size.width, m_sizeLimits.width), m_sizeLimits.x);
    int32_t height = std::max(std::min(size.height, m_sizeLimits.height), m_sizeLimits.y);
    if (displayOf(m_native) || mdiOf(m_mdi)) {
        // A back buffer never grows beyond what the screens can show.
        const platform::Rect desktop = desktopRect();
        width = std::clamp(width, 1, std::max(1, desktop.width));
        height = std::clamp(height, 1, std::max(1, desktop.height));
    }
    const platform::Size current = getNormalSize();
    if (width == current.width && height == current.height)
        return;
    const platform::Rect oldBounds = bounds();
    if (isMinimized() || isMaximized()) {
        m_restored.width = width;
        m_restored.height = height;
    } else {
        platform::Rect sized = frame();
        sized.width = width;
        sized.height = height;
        applyNativeRect(sized);
    }
    FMessage sized("MsgWindowSized");
    sized.setObjectArg("Window", this);
    sized.setInt64Arg("OldWidth", oldBounds.width);
    sized.setInt64Arg("OldHeight", oldBounds.height);
    (void)sendToController(sized);
}

void UWindow::setSizeLimits(const platform::Rect& limits)
{
    if (limits.x > 0)
        m_sizeLimits.x = limits.x;
    if (limits.y > 0)
        m_sizeLimits.y = limits.y;
    if (limits.width > 0)
        m_sizeLimits.width = limits.width;
    if (limits.height > 0)
        m_sizeLimits.height = limits.height;
    if (platform::Display* display = displayOf(m_native))
        display->setSizeLimits(m_native, {m_sizeLimits.x, m_sizeLimits.y}, {m_sizeLimits.width, m_sizeLimits.height});
    if (UMdiClient* mdi = mdiOf(m_mdi))
        (void)mdi->layer().setSizeLimits(m_mdi, {m_sizeLimits.x, m_sizeLimits.y}, {m_sizeLimits.width, m_sizeLimits.height});
    setSize(getNormalSize());
}

void UWindow::setFrame(const platform::Rect& rect)
{
    if (rect == frame())
        return;
    if (!displayOf(m_native) && !mdiOf(m_mdi)) {
        UView::setFrame(rect);
        return;
    }
    moveTo({rect.x, rect.y});
    setSize({rect.width, rect.height});
}

void UWindow::centerOnScreen()
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    const platform::Point middle{frame().x + frame().width / 2, frame().y + frame().height / 2};
    platform::Rect area = desktopRect();
    for (const platform::Display::Monitor& monitor : controller->display().monitors())
        if (monitor.bounds.contains(middle)) {
            area = monitor.workArea;
            break;
        }
    const platform::Size size = getNormalSize();
    moveTo({area.x + (area.width - size.width) / 2, area.y + (area.height - size.height) / 2});
}

// --- show states

void UWindow::show()
{
    setVisible(true);
    if (UMdiClient* mdi = mdiOf(m_mdi)) {
        (void)mdi->layer().setShown(m_mdi, true);
        mdi->update();
    }
    if (platform::Display* display = displayOf(m_native))
        (void)display->showWindow(m_native, isMaximized() ? platform::ShowState::Maximized : platform::ShowState::Normal);
}

void UWindow::hide()
{
    setVisible(false);
    if (UMdiClient* mdi = mdiOf(m_mdi)) {
        (void)mdi->layer().setShown(m_mdi, false);
        mdi->update();
    }
    if (platform::Display* display = displayOf(m_native))
        (void)display->showWindow(m_native, platform::ShowState::Hidden);
}

void UWindow::minimize(bool flag)
{
    platform::Display* display = displayOf(m_native);
    UMdiClient* mdi = mdiOf(m_mdi);
    if ((!display && !mdi) || isMinimized() == flag)
        return;
    if (!(m_style & kStyleMinimizable)) {
        // Without a native minimise the window hides.
        if (flag) {
            if (!isMaximized())
                m_restored = frame();
            hide();
        } else {
            m_state &= ~kStateMinimized;
            show();
        }
        onMinimized(flag);
        return;
    }
    if (mdi) {
        if (flag && !isMaximized())
            m_restored = frame();
        if (isVisible()) {
            if (flag)
                (void)mdi->layer().minimize(m_mdi);
            else if (isMaximized())
                (void)mdi->layer().maximize(m_mdi);
            else
                (void)mdi->layer().restore(m_mdi);
        }
        if (isMinimized() != flag)
            onMinimized(flag);
        return;
    }
    if (isVisible()) {
        if (flag && !isMaximized())
            m_restored = frame();
        (void)display->showWindow(m_native, flag ? platform::ShowState::Minimized
                                                 : (isMaximized() ? platform::ShowState::Maximized : platform::ShowState::Normal));
    }
    onMinimized(flag);
}

void UWindow::maximize(bool flag)
{
    if (isMaximized() == flag)
        return;
    platform::Display* display = displayOf(m_native);
    UMdiClient* mdi = mdiOf(m_mdi);
    if ((!display && !mdi) || !isVisible()) {
        if (flag)
            m_state |= kStateMaximized;
        else
            m_state &= ~kStateMaximized;
        return;
    }
    if (mdi) {
        if (flag && !isMinimized())
            m_restored = frame();
        if (flag)
            (void)mdi->layer().maximize(m_mdi);
        else if (!isMinimized())
            (void)mdi->layer().restore(m_mdi);
        if (isMaximized() != flag && !(isMinimized() && !flag))
            onMaximized(flag);
        return;
    }
    if (flag) {
        if (!isMinimized())
            m_restored = frame();
        (void)display->showWindow(m_native, platform::ShowState::Maximized);
        onMaximized(true);
    } else if (!isMinimized()) {
        (void)display->showWindow(m_native, platform::ShowState::Normal);
        onMaximized(false);
    }
}

void UWindow::onMinimized(bool flag)
{
    UController* controller = UController::instance();
    if (flag && !isMinimized() && !isMaximized())
        m_restored = frame();
    if (flag) {
        m_state |= kStateMinimized;
        if (controller && controller->desktop().front(UDesktop::kDocument) == this)
            controller->desktop().sendToBack(this);
        m_state &= ~kStateMaximized;
    } else {
        m_state &= ~kStateMinimized;
        syncFromNative();
    }
    if (!isVisible() && (m_style & kStyleMinimizable))
        return;
    const std::vector<UWindow*> owned = m_subWindows;
    for (UWindow* window : owned) {
        if (s_followOwner)
            window->minimize(flag);
        else if (!flag && !(window->m_style & kStyleMinimizable))
            window->minimize(false);
    }
}

void UWindow::onMaximized(bool flag)
{
    if (flag && !isMinimized() && !isMaximized())
        m_restored = frame();
    if (flag) {
        m_state |= kStateMaximized;
        m_state &= ~kStateMinimized;
    } else {
        m_state &= ~kStateMaximized;
    }
    syncFromNative();
    FMessage message("MsgWindowMaximized");
    message.setObjectArg("Window", this);
    message.setInt64Arg("state", flag ? 1 : 0);
    (void)sendToController(message);
}

void UWindow::activate()
{
    if (isMinimized())
        minimize(false);
    if (platform::Display* display = displayOf(m_native))
        (void)display->raiseWindow(m_native);
    if (UMdiClient* mdi = mdiOf(m_mdi)) {
        (void)mdi->layer().activate(m_mdi);
        mdi->update();
    }
    activated();
}

void UWindow::activated()
{
    windowActivated(true);
    if (UController* controller = UController::instance())
        if (UView* focus = getFocusView())
            controller->setFocusView(focus);
}

void UWindow::deactivated()
{
    windowActivated(false);
}

void UWindow::windowActivated(bool flag)
{
    setActive(flag);
    FMessage message("MsgWindowOnActivate");
    message.setInt64Arg("State", flag ? 1 : 0);
    (void)sendToController(message);
    const std::vector<UWindow*> owned = m_subWindows;
    for (UWindow* window : owned)
        if (window->m_style & kStyleFollowOwner) {
            if (flag)
                window->show();
            else
                window->hide();
        }
}

void UWindow::setTopmost(bool flag)
{
    if (flag)
        m_state |= kStateTopmost;
    else
        m_state &= ~kStateTopmost;
    if (platform::Display* display = displayOf(m_native))
        (void)display->setTopmost(m_native, flag);
}

// --- opacity

void UWindow::setAlpha(float opacity)
{
    m_opacity = clampedOpacity(opacity);
    if (platform::Display* display = displayOf(m_native))
        (void)display->setOpacity(m_native, m_opacity);
}

// --- painting

void UWindow::setUpdateSuspended(bool flag)
{
    if (flag)
        m_state |= kStateUpdateSuspended;
    else
        m_state &= ~kStateUpdateSuspended;
}

void UWindow::setBackground(platform::Color color)
{
    m_background = color;
    m_state |= kStateOwnBackground;
}

void UWindow::paint(bool allowOffscreen)
{
    (void)allowOffscreen; // every window draws into its back buffer, which is the offscreen
    if (UMdiClient* mdi = mdiOf(m_mdi)) {
        if (!isVisible() || (m_state & kStateUpdateSuspended))
            return;
        platform::Surface* buffer = mdi->layer().backBuffer(m_mdi);
        if (!buffer || buffer->isEmpty()) {
            m_state |= kStatePainted;
            return;
        }
        UDrawPort port(*buffer);
        drawContents(port, buffer->bounds());
        if (mdi->layer().isShown(m_mdi) && mdi->layer().state(m_mdi) != platform::ShowState::Minimized)
            mdi->update(mdi->layer().clientRect(m_mdi));
        ++m_paintCount;
        return;
    }
    platform::Display* display = displayOf(m_native);
    if (!display || !isVisible() || display->showState(m_native) == platform::ShowState::Hidden)
        return;
    if (m_state & kStateUpdateSuspended)
        return;
    platform::Surface* buffer = display->backBuffer(m_native);
    if (!buffer || buffer->isEmpty()) {
        m_state |= kStatePainted;
        return;
    }
    UDrawPort port(*buffer);
    drawContents(port, buffer->bounds());
    (void)display->present(m_native);
    ++m_paintCount;
}

void UWindow::drawContents(UDrawPort& port, const platform::Rect& update)
{
    m_state |= kStatePainted;
    const UScheme& scheme = UScheme::defaultScheme();
    if (!(m_style & kStyleNoErase))
        port.fillRect(update, (m_state & kStateOwnBackground) ? m_background : scheme.windowColor());
    // Each view gets its border and focus mark as it does inside any other view.
    const URect area(update.x, update.y, update.x + update.width, update.y + update.height);
    for (UView* view : subviews()) {
        if (!view->isVisible())
            continue;
        const platform::Rect& f = view->frame();
        URect r = area;
        if (!r.intersect(URect(f.x, f.y, f.x + f.width, f.y + f.height)))
            continue;
        r.offset(-f.x, -f.y);
        drawSubview(port, *view, r);
    }
    if ((m_style & kStyleSizeStored) && (m_style & kStyleSizeGrip)) {
        const int32_t side = scheme.metric(UScheme::kMetricGrip);
        const platform::Rect grip = UWindowMessages::sizeGripRect(bounds(), side);
        if (!grip.intersected(update).isEmpty())
            port.fillRect(grip, scheme.buttonFaceColor());
    }
}

void UWindow::freezeWindows(bool freeze)
{
    if (freeze == s_freeze)
        return;
    s_freeze = freeze;
    if (freeze) {
        std::vector<UWindow*> windows;
        for (const auto& [native, window] : nativeOwners())
            windows.push_back(window);
        windows.insert(windows.end(), mdiChildren().begin(), mdiChildren().end());
        for (UWindow* window : windows)
            if (!window->isUpdateSuspended()) {
                window->setUpdateSuspended(true);
                frozenWindows().insert(window);
            }
        return;
    }
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges();
    std::vector<UWindow*> thawed(frozenWindows().begin(), frozenWindows().end());
    frozenWindows().clear();
    for (UWindow* window : thawed) {
        window->setUpdateSuspended(false);
        window->paint(true);
    }
}

// --- focus

void UWindow::subtreeLeaving(UView* subtree)
{
    if (m_focusView && subtree->contains(m_focusView))
        m_focusView = nullptr;
    UView::subtreeLeaving(subtree);
}

UView* UWindow::getFocusView()
{
    if (m_focusView && (m_focusView == this || !contains(m_focusView)))
        m_focusView = nullptr;
    return m_focusView;
}

// --- stored state

bool UWindow::storeAttributes(FAttributes& attributes)
{
    const platform::Point position = getPosition();
    storePoint(attributes, "Position", position.x, position.y);
    if (m_style & kStyleSizeStored) {
        const platform::Size size = getNormalSize();
        storePoint(attributes, "Size", size.width, size.height);
    }
    if (isMinimized())
        attributes.setInt64("Minimized", 1);
    if (isMaximized())
        attributes.setInt64("Maximized", 1);
    if (hasOpacity())
        attributes.setDouble("Opacity", m_opacity);
    return true;
}

bool UWindow::restoreAttributes(FAttributes& attributes)
{
    if (m_style & kStyleMaximizable)
        maximize(attributes.getInt64Value("Maximized") != 0);
    if (m_style & kStyleMinimizable)
        minimize(attributes.getInt64Value("Minimized") != 0);
    if (isVisible() || (!isMinimized() && !isMaximized())) {
        platform::Point point;
        if (readPoint(attributes, "Position", point))
            moveTo(point);
        if ((m_style & kStyleSizeStored) && readPoint(attributes, "Size", point))
            setSize({point.x, point.y});
    }
    double opacity = 1.0;
    if (hasOpacity() && attributes.getDouble("Opacity", opacity))
        setAlpha(static_cast<float>(opacity));
    return true;
}

// --- menus and tips

void UWindow::appendOpacityMenu(UMenu& menu)
{
    menu.addSeparator();
    if (UCommandMenuItem* item = menu.addNewItem("Opacity"))
        item->setName("Opacity");
    m_opacityMenu = std::make_unique<UMenu>("Opacity");
    for (int32_t identifier = 100; identifier <= 109; ++identifier) {
        const int32_t percent = 100 - 10 * (identifier - 100);
        (void)m_opacityMenu->addNewItem((std::to_string(percent) + " %").c_str(), identifier, this);
    }
}

UMenu& UWindow::systemMenu()
{
    if (!m_systemMenu) {
        m_systemMenu = std::make_unique<UMenu>("System");
        (void)m_systemMenu->addNewItem("Restore", kCommandRestore, this);
        (void)m_systemMenu->addNewItem("Minimize", kCommandMinimize, this);
        (void)m_systemMenu->addNewItem("Maximize", kCommandMaximize, this);
        m_systemMenu->addSeparator();
        if (UCommandMenuItem* close = m_systemMenu->addNewItem("Close", kCommandClose, this))
            close->setKeyCommand(UKeyCode{0, UKeyCode::kF1 + 3, UKeyCode::kCtrl});
        if (hasOpacity())
            appendOpacityMenu(*m_systemMenu);
    }
    return *m_systemMenu;
}

bool UWindow::systemCommand(int32_t identifier)
{
    if (identifier >= 100 && identifier <= 109) {
        setAlpha(static_cast<float>(1100 - 10 * identifier) / 100.0f);
        return true;
    }
    if (identifier == kCommandMaximize || identifier == kCommandMinimize) {
        FMessage ask(identifier == kCommandMaximize ? "MsgWindowWillMaximize" : "MsgWindowWillMinimize");
        ask.setObjectArg("Window", this);
        if (sendToController(ask) == 1)
            return true;
        if (identifier == kCommandMaximize) {
            if (m_style & kStyleMaximizable)
                maximize(true);
        } else {
            minimize(true);
        }
        return true;
    }
    if (identifier == kCommandRestore) {
        if (isMinimized())
            minimize(false);
        else if (isMaximized())
            maximize(false);
        return true;
    }
    if (identifier == kCommandClose) {
        (void)close();
        return true;
    }
    return false;
}

UToolTips& UWindow::toolTips()
{
    if (!m_toolTips)
        m_toolTips = std::make_unique<UToolTips>(*this);
    return *m_toolTips;
}

// --- mouse

bool UWindow::onMouseDown(platform::Point point)
{
    UController* controller = UController::instance();
    if (controller && controller->display().mouseButtons() & (1u << (uint32_t(platform::MouseButton::Right) - 1))) {
        FMessage click("RightMouseClick");
        click.setObjectArg("Window", this);
        click.setObjectArg("MouseView", viewAt(point));
        click.setInt64Arg("x", frame().x + point.x);
        click.setInt64Arg("y", frame().y + point.y);
        if (sendToController(click) == 1)
            return true;
    }
    // A frameless window's border resizes it before any view sees the press; a press no view takes
    // may move the window.
    UWindowSizer* sizer = controller && controller->display().mouseButtons() != 0 ? UWindowSizer::get() : nullptr;
    if (sizer && sizer->isInSizingZone(*this, point) && sizer->mouseDown(this))
        return true;
    // The window is the root of its view tree: the click goes down it, front to back.
    if (UView::onMouseDown(point))
        return true;
    return sizer && sizer->mouseDown(this);
}

bool UWindow::onMouseUp(platform::Point point)
{
    if (UWindowSizer* sizer = UWindowSizer::get())
        sizer->endMove();
    return UView::onMouseUp(point);
}

bool UWindow::onMouseMove(platform::Point point)
{
    (void)point;
    UController* controller = UController::instance();
    if (UWindowSizer* sizer = UWindowSizer::get(); sizer && sizer->isMoving() && controller &&
                                                   controller->display().mouseButtons() != 0) {
        sizer->trackMove(this);
        return true;
    }
    return false;
}

bool UWindow::updateCursor(platform::Point point)
{
    UWindowSizer* sizer = UWindowSizer::get();
    return sizer && sizer->updateCursor(this, point);
}

// --- update lock

UWindowUpdateLock::UWindowUpdateLock(UWindow& window) : m_window(window), m_wasSuspended(window.isUpdateSuspended())
{
    m_window.setUpdateSuspended(true);
}

UWindowUpdateLock::~UWindowUpdateLock()
{
    if (m_wasSuspended)
        return;
    m_window.setUpdateSuspended(false);
    m_window.paint(true);
}
