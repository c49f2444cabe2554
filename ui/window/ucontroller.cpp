#include "ui/window/ucontroller.h"
#include "ui/window/umdiclient.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/value/uvalueproxy.h"
#include "platform/instance.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "studio/studio/icommandmanager.h"
#include "platform/text.h"
#include "ui/draw/ucursor.h"
#include "ui/menu/umenu.h"
#include "ui/window/umenubar.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/iperiodiccallback.h"
#include "ui/window/iuiapplication.h"
#include "ui/window/udraghost.h"
#include "ui/window/uframeplacement.h"
#include "ui/window/utimer.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowviewhost.h"

CM_REGISTER_ABSTRACT_CLASS(UController, 0)

namespace {

UController* s_controller = nullptr;

bool queryUserInterfaceThread()
{
    return s_controller == nullptr || s_controller->isUIThread();
}

constexpr int32_t kIdlePeriodMs = 10;

bool isMouseButtonMoveOrWheel(const platform::DisplayEvent& event)
{
    switch (event.type) {
    case platform::EventType::MouseDown:
    case platform::EventType::MouseUp:
        return event.mouse.clicks < 2; // double clicks pass
    case platform::EventType::MouseMove:
    case platform::EventType::MouseWheel:
        return true;
    default:
        return false;
    }
}

class CommandChain : public CmObject {
public:
    explicit CommandChain(UController& controller) : m_controller(controller) {}
    // Lives inside the controller, never through references.
    int32_t addReference() override { return 1; }
    int32_t releaseReference() override { return 1; }
    int32_t notify(FMessage& message) override
    {
        if (!message.hasName("CanInterpret") && !message.hasName("Interpret"))
            return 0;
        for (int32_t plane : {UDesktop::kModal, UDesktop::kDocument, UDesktop::kFullScreen})
            if (UWindow* window = m_controller.desktop().front(plane))
                if (const int32_t answer = window->notify(message))
                    return answer;
        IUIApplication* application = m_controller.getApplication();
        return application ? application->notify(message) : 0;
    }

private:
    UController& m_controller;
};

} // namespace

UController::UController(platform::Display& display, int32_t startMode)
    : m_display(display), m_startMode(startMode), m_uiThread(std::this_thread::get_id())
{
    s_controller = this;
    setUserInterfaceThreadQuery(queryUserInterfaceThread);
    UView::setDestroyedHook([](UView* view) {
        if (s_controller)
            s_controller->viewDestroyed(view);
    });
    UWindowViewHost::install(this);
    IMenuHost::install(this);
    m_idleHandlers.reserve(10);
    m_commandChain = std::make_unique<CommandChain>(*this);
    m_alerts = makeWindowAlerts();
    m_previousAlerts = getAlertHandler();
    setAlertHandler(m_alerts.get());
    m_sleeper = [](int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

UController::~UController()
{
    shutdownWindowSystem();
    for (UTimer* timer : m_timers) {
        (void)m_display.removeTimer(timer->systemId());
        timer->releaseReference();
    }
    m_timers.clear();
    releaseDeferred();
    if (m_menuBar)
        m_menuBar->releaseReference();
    m_instance.reset();
    if (m_cursor) {
        m_display.setCursor(nullptr);
        m_cursor->releaseReference();
        m_cursor = nullptr;
    }
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (getAlertHandler() == m_alerts.get())
        setAlertHandler(m_previousAlerts);
    if (s_controller == this) {
        UView::setDestroyedHook(nullptr);
        UWindowViewHost::install(nullptr);
        IMenuHost::install(nullptr);
        s_controller = nullptr;
        setUserInterfaceThreadQuery(nullptr);
    }
}

UController* UController::instance()
{
    return s_controller;
}

std::string UController::placementKey() const
{
    return "Software\\" + m_setup.companyName + "\\" + m_setup.displayName;
}

int64_t UController::ticks() const
{
    return m_display.clock().nanoseconds() / 1000000;
}

bool UController::initWindowSystem(const Setup& setup)
{
    m_setup = setup;
    const auto fail = [this](std::string reason) {
        m_quit = true;
        m_aborted = true;
        m_abortReason = std::move(reason);
        return false;
    };

    if (!setup.frameClassName.empty()) {
        std::string error;
        const std::string path = platform::SingleInstance::socketPath(setup.frameClassName, error);
        if (path.empty())
            return fail(error);
        m_instance = std::make_unique<platform::SingleInstance>();
        platform::Display* display = &m_display;
        m_instance->setNotify([display] { display->postWakeup(); });
        switch (m_instance->claim(path, error)) {
        case platform::SingleInstance::Claim::First:
            break;
        case platform::SingleInstance::Claim::Running:
            m_instance.reset();
            if (!platform::SingleInstance::send(path, setup.handOverText, error))
                return fail(error);
            m_handedOver = true;
            return fail("handed over to the running instance");
        case platform::SingleInstance::Claim::Failed:
            m_instance.reset();
            return fail(error);
        }
    }

    const std::vector<platform::Rect> screens = m_display.screens();
    m_desktop.updateFrame();
    const platform::Rect screen = screens.empty() ? platform::Rect{0, 0, 1024, 768} : screens.front();
    platform::WindowOptions options;
    options.title = setup.displayName;
    options.rect = {0, 0, std::max(screen.width - 20, 100), std::max(screen.height - 50, 100)};
    bool maximized = false;
    if (m_startMode != kEmbedded && setup.store) {
        if (auto placement = UFramePlacement::read(*setup.store, placementKey())) {
            options.rect = UFramePlacement::keptOnScreen(placement->rect, screens);
            maximized = placement->maximized;
        }
    }
    m_frame = m_display.createWindow(options);
    if (m_frame == 0)
        return fail("the frame window could not be made: " + m_display.lastError());
    m_idleTimer = m_display.addTimer(m_frame, kIdlePeriodMs);
    if (m_startMode == kMdi && !setup.deferFrameShow) {
        (void)m_display.showWindow(m_frame, maximized ? platform::ShowState::Maximized : platform::ShowState::Normal);
        paintFrame();
    }
    return true;
}

void UController::showFrameWindow()
{
    if (m_startMode == kEmbedded || m_frame == 0)
        return;
    bool maximized = true;
    if (m_setup.store) {
        if (auto placement = UFramePlacement::read(*m_setup.store, placementKey())) {
            (void)m_display.setWindowRect(m_frame, UFramePlacement::keptOnScreen(placement->rect, m_display.screens()));
            maximized = placement->maximized;
        }
    }
    (void)m_display.showWindow(m_frame, maximized ? platform::ShowState::Maximized : platform::ShowState::Normal);
    paintFrame();
}

int32_t UController::stripHeight() const
{
    const UScheme& scheme = UScheme::defaultScheme();
    return static_cast<int32_t>(scheme.fontSize(UScheme::kMenuFont)) + 10;
}

void UController::paintFrame()
{
    platform::Surface* surface = m_display.backBuffer(m_frame);
    if (!surface)
        return;
    const UScheme& scheme = UScheme::defaultScheme();
    const int32_t strip = std::min(stripHeight(), surface->height());
    platform::fillRect(*surface, {0, 0, surface->width(), strip}, scheme.brushColor(UScheme::kMenuBarBrush));
    platform::fillRect(*surface, {0, strip, surface->width(), surface->height() - strip}, scheme.mdiClientColor());
    if (m_menuBar)
        m_menuBar->draw(*surface, {0, 0, surface->width(), strip});
    m_desktop.drawFrameClient(*surface, strip);
    (void)m_display.present(m_frame);
}

void UController::shutdownWindowSystem()
{
    if (m_frame == 0)
        return;
    if (!m_aborted && m_startMode != kEmbedded && m_setup.store) {
        UFramePlacement placement;
        const platform::ShowState state = m_display.showState(m_frame);
        placement.maximized = state == platform::ShowState::Maximized;
        placement.rect = state == platform::ShowState::Normal || state == platform::ShowState::Hidden
                             ? m_display.windowRect(m_frame)
                             : m_display.restoredRect(m_frame);
        (void)placement.write(*m_setup.store, placementKey());
    }
    if (m_idleTimer)
        (void)m_display.removeTimer(m_idleTimer);
    m_idleTimer = 0;
    m_display.destroyWindow(m_frame);
    m_frame = 0;
}

// --- the loop

void UController::run(IUIApplication* application)
{
    m_application = application;
    if (application)
        application->lateStartup();
    if (m_frame) {
        (void)m_display.setTitle(m_frame, m_setup.displayName);
        paintFrame();
    }
    ICommandManager* commands = commandManager();
    if (commands)
        commands->addHandler(m_commandChain.get());
    for (;;) {
        while (!m_quit) {
            try {
                (void)processMessage();
            } catch (const std::exception& exception) {
                runWarningAlert(exception.what());
            }
        }
        if (m_shutdownInProgress)
            break;
        if (!application || application->canQuit()) {
            m_shutdownInProgress = true;
            m_quit = m_desktop.closeAll();
            m_shutdownInProgress = false;
        } else {
            m_quit = false;
        }
        if (m_quit)
            break;
    }
    if (commands && commands == commandManager())
        commands->removeHandler(m_commandChain.get());
    // Nobody answers workers' alerts any more: they hear 0 at once.
    m_alerts->endRequestsFromThreads();
    releaseDeferred();
    if (m_idleTimer)
        (void)m_display.removeTimer(m_idleTimer);
    m_idleTimer = 0;
}

bool UController::processMessage(int32_t timeoutMs)
{
    platform::DisplayEvent event;
    if (m_display.waitEvent(event, timeoutMs))
        process(event);
    deliverAfterMessage();
    return !m_quit;
}

void UController::process(const platform::DisplayEvent& event)
{
    if (m_progressWindow && heldForProgress(event))
        return;
    const bool isKey = event.type == platform::EventType::KeyDown || event.type == platform::EventType::KeyUp;
    if (isKey) {
        if (!routeKey(event) && !m_mouseSuspended)
            dispatch(event);
    } else if (passesModalFilter(event)) {
        dispatch(event);
    }
}

bool UController::processPendingMessage()
{
    if (m_display.hasPendingEvents())
        return processMessage(0);
    deliverAfterMessage();
    return !m_quit;
}

void UController::flushMessages()
{
    if (m_messagesSuspended)
        return;
    while (m_display.hasPendingEvents())
        (void)processMessage(0);
    deliverAfterMessage();
}

void UController::deliverAfterMessage()
{
    FDependencies* dependencies = FDependencies::instance();
    if (dependencies)
        dependencies->deliverDeferredChanges();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
    if (dependencies)
        dependencies->deliverDeferredChanges();
    // Updates may queue further updates; those wait for the next message.
    std::vector<UMenuBar*> queue;
    queue.swap(m_menuBarQueue);
    for (UMenuBar* bar : queue) {
        bar->update();
        bar->releaseReference();
    }
}

bool UController::passesModalFilter(const platform::DisplayEvent& event) const
{
    if (!m_modalWindow || m_frameDisabledForModal || !isMouseButtonMoveOrWheel(event))
        return true;
    if (event.window == m_modalWindow->nativeWindow())
        return true;
    const UWindow* target = m_desktop.findNative(event.window);
    return target && m_modalWindow->isSelfOrOwnerOf(target);
}

void UController::noteMouse(const platform::DisplayEvent& event)
{
    using platform::EventType;
    if (event.type == EventType::MouseMove || event.type == EventType::MouseDown || event.type == EventType::MouseUp)
        m_lastMouse = event.mouse.screen;
    if (event.type == EventType::MouseDown) {
        m_lastPress = event.mouse.screen;
        m_lastPressWindow = event.window;
        m_lastPressTime = event.time;
        m_doubleClickState = 0;
    }
}

bool UController::yieldStep()
{
    const int64_t before = m_display.clock().nanoseconds();
    const bool pending = m_display.hasPendingEvents();
    if (!processMessage(pending ? 0 : 10))
        return false;
    // A clock that does not move (tests) with nothing queued would wait for ever.
    return pending || m_display.clock().nanoseconds() != before;
}

bool UController::isDragStart()
{
    const platform::Rect around{m_lastPress.x - 2, m_lastPress.y - 2, 4, 4};
    const int64_t start = m_display.clock().nanoseconds();
    bool left = false;
    for (;;) {
        if (m_display.mouseButtons() == 0)
            return false;
        if (!left && !around.contains(m_lastMouse)) {
            if (m_dragDelayMs < 1)
                return true;
            left = true;
        }
        if (left && m_display.clock().nanoseconds() - start > int64_t(m_dragDelayMs) * 1000000)
            return true;
        if (!yieldStep())
            return false;
    }
}

bool UController::isDoubleClick()
{
    if (m_doubleClickState != 0)
        return m_doubleClickState == 2;
    m_doubleClickState = 1;
    const platform::Rect around{m_lastPress.x - 3, m_lastPress.y - 3, 7, 7};
    const platform::WindowId window = m_lastPressWindow;
    const int64_t deadline = m_lastPressTime + int64_t(m_display.doubleClickTime()) * 1000000;
    while (m_display.clock().nanoseconds() <= deadline) {
        const int64_t before = m_display.clock().nanoseconds();
        platform::DisplayEvent event;
        if (!m_display.waitEvent(event, 10)) {
            if (m_display.clock().nanoseconds() == before)
                break;
            continue;
        }
        if (event.type == platform::EventType::MouseDown) {
            // The second press is taken from the queue: the caller handles it as the double click.
            const bool second = event.window == window && event.mouse.clicks >= 2 && around.contains(event.mouse.screen);
            noteMouse(event);
            m_doubleClickState = second ? 2 : 1;
            break;
        }
        if (passesModalFilter(event))
            dispatch(event);
        if (event.type == platform::EventType::MouseMove && !around.contains(m_lastMouse))
            break;
    }
    return m_doubleClickState == 2;
}

void UController::dispatch(const platform::DisplayEvent& event)
{
    using platform::EventType;
    noteMouse(event);
    switch (event.type) {
    case EventType::Timer:
        if (event.timer == m_idleTimer)
            onIdle(true);
        else
            deliverTimer(event.timer);
        return;
    case EventType::Wakeup:
        takeHandOvers();
        return;
    case EventType::ShutdownQuery:
        onShutdownQuery();
        return;
    case EventType::CloseRequest:
        if (event.window == m_frame) {
            if (m_startMode != kEmbedded)
                m_quit = true;
            return;
        }
        break;
    case EventType::Paint:
        if (event.window == m_frame) {
            paintFrame();
            return;
        }
        break;
    case EventType::FocusGained:
    case EventType::FocusLost:
        if (event.window == m_frame && !m_modalLoopRunning) {
            m_applicationActive = event.type == EventType::FocusGained &&
                                  m_display.showState(m_frame) != platform::ShowState::Minimized;
            if (m_application)
                m_application->setActive(m_applicationActive);
        }
        break;
    case EventType::TextInput:
        if (s_textInputHook)
            (void)s_textInputHook(event.text);
        return;
    case EventType::Drop:
        dropFromDisplay(*this, event);
        return;
    case EventType::MouseMove:
        (void)trackMouse(event.mouse.screen);
        break;
    case EventType::DisplayChanged:
        m_desktop.displayChanged();
        break;
    default:
        break;
    }
    if (event.window == m_frame && event.type == EventType::MouseDown && m_menuBar &&
        event.mouse.position.y < stripHeight() && m_menuBar->mouseDown(event.mouse.position))
        return;
    if (event.window == m_frame && m_desktop.handleFrameEvent(event))
        return;
    if (UWindow* window = m_desktop.findNative(event.window)) {
        if (event.type == EventType::CloseRequest)
            (void)window->close();
        else
            window->handleEvent(event);
    }
}

void UController::onShutdownQuery()
{
    m_shutdownInProgress = true;
    if (m_desktop.closeAll())
        m_quit = true;
    else
        m_shutdownInProgress = false;
}

void UController::takeHandOvers()
{
    if (!m_instance)
        return;
    std::string text;
    while (m_instance->takeMessage(text)) {
        if (!m_application)
            continue;
        FMessage message("AppStartedTwice");
        auto* commandLine = new CmString(text.c_str(), static_cast<int32_t>(text.size()));
        message.setObjectArg("CommandLine", commandLine);
        (void)m_application->notify(message);
        commandLine->releaseReference();
    }
}

// --- keys

bool UController::mayRouteKeysOf(platform::WindowId window) const
{
    // Keys of windows that are not the program's own are not routed.
    return window == 0 || window == m_frame || m_desktop.findNative(window) != nullptr;
}

bool UController::routeKey(const platform::DisplayEvent& event)
{
    if (!mayRouteKeysOf(event.window))
        return false;
    // A key that gives neither character nor key index is not routed.
    const UKey key = event.key.record;
    if (key.isEmpty())
        return false;
    return event.type == platform::EventType::KeyDown ? keyDown(key) : keyUp(key);
}

bool UController::offerToViewsAtMouse(const UKey& key, bool down)
{
    UWindow* front = m_desktop.front(UDesktop::kDocument);
    if (!front)
        return false;
    platform::Rect rect = m_display.windowRect(front->nativeWindow());
    if (front->mdiWindow() != 0) {
        // A document window inside the frame has no native window: its client lies in the layer.
        UMdiClient* client = m_desktop.mdiClient();
        if (!client)
            return false;
        const platform::Rect frame = m_display.windowRect(m_frame);
        const platform::Rect area = client->area();
        rect = client->layer().clientRect(front->mdiWindow());
        rect.x += frame.x + area.x;
        rect.y += frame.y + area.y;
    }
    const platform::Point mouse = m_display.mousePosition();
    for (UView* view = front->viewAt({mouse.x - rect.x, mouse.y - rect.y}); view; view = view->parent())
        if (down ? view->keyDown(key) : view->keyUp(key))
            return true;
    return false;
}

bool UController::keyDown(const UKey& key)
{
    m_desktop.keyPressed();
    if (key.isModifierKey() && offerToViewsAtMouse(key, true))
        return true;
    if (m_focusView && m_focusView->keyDown(key))
        return true;
    if (UWindow* front = m_desktop.front(UDesktop::kDocument); front && front->navigateFocus(key))
        return true;
    if (navigateKey(key))
        return true;
    if (UWindow* modal = m_desktop.front(UDesktop::kModal); modal && modal->keyDown(key))
        return true;
    if (UWindow* popup = m_desktop.front(UDesktop::kPopup); popup && popup->keyDown(key))
        return true;
    if (m_modalWindow)
        return true;
    if (m_modalLoopRunning)
        return m_application && m_application->handleKey(key);
    if (m_menuBar && m_menuBar->handleMenuKey(key))
        return true;
    if (UWindow* document = m_desktop.front(UDesktop::kDocument)) {
        if (document->keyDown(key))
            return true;
        if (UMenuBar* bar = document->menuBar(); bar && bar->handleShortcut(key))
            return true;
    }
    if (UWindow* full = m_desktop.front(UDesktop::kFullScreen); full && full->keyDown(key))
        return true;
    return m_application && m_application->handleKey(key);
}

bool UController::keyUp(const UKey& key)
{
    if (key.isModifierKey() && offerToViewsAtMouse(key, false))
        return true;
    if (m_focusView && m_focusView->keyUp(key))
        return true;
    if (UWindow* modal = m_desktop.front(UDesktop::kModal); modal && modal->keyUp(key))
        return true;
    UWindow* document = m_desktop.front(UDesktop::kDocument);
    return document && document->keyUp(key);
}

bool UController::waitForKeyRelease(const UKey& key)
{
    if (key.keyIndex == 0)
        return false;
    const UKey bare{key.character, key.keyIndex, 0};
    auto sameKey = [&bare](const platform::DisplayEvent& event) {
        UKey taken = event.key.record;
        taken.modifiers = 0;
        return taken.matches(bare);
    };
    while (m_display.isKeyHeld(key.keyIndex) && !m_quit) {
        const int64_t before = m_display.clock().nanoseconds();
        platform::DisplayEvent event;
        if (!m_display.waitEvent(event, 10)) {
            // A clock that does not move (tests) with nothing queued would wait for ever.
            if (m_display.clock().nanoseconds() == before)
                break;
            continue;
        }
        if (event.type == platform::EventType::KeyDown && sameKey(event))
            continue;   // auto-repeat
        process(event);
        deliverAfterMessage();
        if (event.type == platform::EventType::KeyDown)
            break;
    }
    return true;
}

// --- focus

namespace {

UWindow* windowOfView(UView* view)
{
    while (view && view->parent())
        view = view->parent();
    return dynamic_cast<UWindow*>(view);
}

bool isFocusable(const UView* view)
{
    return view->wantsFocus() && view->isShown();
}

// The window's focusable views in view order (the window itself not counted).
void collectFocusable(UView* root, std::vector<UView*>& views)
{
    for (UView* view : root->subviews()) {
        if (isFocusable(view))
            views.push_back(view);
        collectFocusable(view, views);
    }
}

platform::Rect rectInWindow(const UView* view)
{
    const platform::Point at = view->rootOffset();
    return {at.x, at.y, view->frame().width, view->frame().height};
}

} // namespace

void UController::setFocusView(UView* view)
{
    if (view == m_focusView)
        return;
    UView* old = m_focusView;
    m_focusView = view;
    if (old)
        old->focusLost();
    if (view && m_focusView == view) {
        if (UWindow* window = windowOfView(view); window && window != view)
            window->setFocusView(view);
        view->focusGained();
    }
}

UWindow* UController::focusWindow() const
{
    if (UWindow* modal = m_desktop.front(UDesktop::kModal))
        return modal;
    return m_desktop.front(UDesktop::kDocument);
}

bool UController::navigateKey(const UKey& key)
{
    if (key.modifiers & (UKeyCode::kAlt | UKeyCode::kCtrl | UKeyCode::kMeta))
        return false;
    switch (key.keyIndex) {
    case UKeyCode::kTab: return moveFocus((key.modifiers & UKeyCode::kShift) != 0, false, 0);
    case UKeyCode::kLeft: return moveFocus(true, true, 0);
    case UKeyCode::kRight: return moveFocus(false, true, 0);
    default: return false;
    }
}

bool UController::moveFocus(bool backward, bool controlsOnly, int32_t mode)
{
    if (!m_focusView) {
        UWindow* window = focusWindow();
        if (!window || controlsOnly)
            return false;
        std::vector<UView*> views;
        collectFocusable(window, views);
        if (views.empty())
            return false;
        setFocusView(views.front());
        return true;
    }
    if (controlsOnly && !m_focusView->isA("UControl") && !m_focusView->isA("UMatrixClient"))
        return false;
    UWindow* window = windowOfView(m_focusView);
    if (!window)
        return false;
    std::vector<UView*> views;
    collectFocusable(window, views);
    UView* next = nullptr;
    if (mode == 0) {
        const auto at = std::find(views.begin(), views.end(), m_focusView);
        if (at == views.end()) {
            if (!views.empty())
                next = backward ? views.back() : views.front();
        } else {
            const size_t count = views.size();
            const size_t index = size_t(at - views.begin());
            next = views[backward ? (index + count - 1) % count : (index + 1) % count];
        }
    } else if (mode == 1 || mode == 2) {
        const platform::Rect focus = rectInWindow(m_focusView);
        const platform::Point corner{focus.x + focus.width, focus.y + focus.height};
        double best = 0;
        for (UView* view : views) {
            if (view == m_focusView)
                continue;
            const platform::Rect rect = rectInWindow(view);
            const bool qualifies =
                mode == 1 ? (backward ? rect.x + rect.width <= focus.x + focus.width : rect.x >= focus.x)
                          : (backward ? rect.y + rect.height <= focus.y + focus.height : rect.y >= focus.y);
            if (!qualifies)
                continue;
            const double dx = rect.x - corner.x;
            const double dy = rect.y - corner.y;
            const double distance = dx * dx + dy * dy;
            if (!next || distance < best) {
                next = view;
                best = distance;
            }
        }
    }
    if (!next || next == m_focusView)
        return false;
    setFocusView(next);
    return true;
}

// --- hover and cursor

bool UController::setMouseSuspended(bool suspended)
{
    const bool was = m_mouseSuspended;
    m_mouseSuspended = suspended;
    if (was && !suspended)
        (void)trackMouse(m_display.mousePosition());
    return was;
}

bool UController::trackMouse(platform::Point screen)
{
    if (m_mouseSuspended || m_busy || m_modalWindow)
        return true;
    UWindow* window = m_desktop.findNative(m_display.windowAt(screen));
    auto local = [this, screen](UView* view) {
        const UWindow* root = windowOfView(view);
        const platform::Rect client = m_display.windowRect(root->nativeWindow());
        const platform::Point offset = view->rootOffset();
        const URect& inset = root->getBounds();
        return platform::Point{screen.x - client.x - inset.left - offset.x, screen.y - client.y - inset.top - offset.y};
    };
    if (UView* hover = m_hoverView; hover && windowOfView(hover) && hover->isShown()) {
        const platform::Point at = local(hover);
        URect visible;
        if (hover->getVisibleRect(visible) && visible.pointInside({at.x, at.y}) && windowOfView(hover) == window) {
            if (hover->onMouseMove(at))
                return true;
        } else {
            m_hoverView = nullptr;
            // A leave that answers false gets one more move; then the view under the mouse is asked.
            if (!hover->onMouseLeave(at))
                (void)hover->onMouseMove(at);
            if (m_cursorOwner == hover || !m_cursorOwner)
                (void)setCursor(nullptr, nullptr);
        }
    }
    if (!window)
        return true;
    const platform::Rect client = m_display.windowRect(window->nativeWindow());
    const platform::Point inWindow{screen.x - client.x - window->getBounds().left,
                                   screen.y - client.y - window->getBounds().top};
    if (UView* hover = window->findHoverView(inWindow)) {
        m_hoverView = hover;
        return true;
    }
    if (m_cursorOwner && !m_busy && window->bounds().contains(inWindow))
        (void)setCursor(nullptr, nullptr);
    return true;
}

bool UController::setCursor(UCursor* cursor, UView* view)
{
    if (m_busy || (cursor == m_cursor && view == m_cursorOwner)) {
        // The handed-over reference is not kept.
        if (cursor)
            cursor->releaseReference();
        return true;
    }
    if (cursor)
        cursor->set(m_display);
    else
        m_display.setCursor(nullptr);
    if (m_cursor)
        m_cursor->releaseReference();
    m_cursor = cursor;
    m_cursorOwner = cursor || view ? view : nullptr;
    return true;
}

// --- system queries

int32_t UController::getWindowsVersion()
{
    return platform::windowsVersionClass();
}

bool UController::getUserName(std::string& name)
{
    return platform::userName(name);
}

bool UController::getComputerName(std::string& name)
{
    return platform::computerName(name);
}

bool UController::readShellFolder(const char* name, std::string& path)
{
    return name && platform::shellFolder(name, path);
}

// --- modal loops

bool UController::runModal(UWindow* dialog)
{
    if (!dialog)
        return false;
    m_mouseSuspended = false;
    if (UWindow* document = m_desktop.front(UDesktop::kDocument))
        document->setActive(false);
    const bool outermost = !m_frameDisabledForModal;
    m_frameDisabledForModal = true;
    // Clicks and keys of the frame (and the document windows inside it) are dropped meanwhile.
    const bool frameWasEnabled = outermost && m_frame && m_display.isWindowEnabled(m_frame);
    if (frameWasEnabled)
        (void)m_display.enableWindow(m_frame, false);
    // A tip of the window beneath would stay over the dialog.
    UToolTipCollection::instance().hideTip();
    m_desktop.add(dialog, UDesktop::kModal);
    if (dialog->nativeWindow()) {
        (void)m_display.showWindow(dialog->nativeWindow(), platform::ShowState::Normal);
        (void)m_display.raiseWindow(dialog->nativeWindow());
    }
    dialog->setActive(true);
    const bool previous = m_modalLoopRunning;
    m_modalLoopRunning = true;
    // A headless loop whose clock stands still with nothing queued would wait for ever: it ends.
    while (m_modalLoopRunning && !m_quit)
        if (!yieldStep())
            break;
    if (frameWasEnabled)
        (void)m_display.enableWindow(m_frame, true);
    dialog->setActive(false);
    UToolTipCollection::instance().hideTip();
    m_desktop.remove(dialog);
    m_modalLoopRunning = previous;
    if (outermost)
        m_frameDisabledForModal = false;
    if (UWindow* document = m_desktop.front(UDesktop::kDocument))
        document->setActive(true);
    return true;
}

void UController::endModal(UWindow* window)
{
    (void)window;
    m_modalLoopRunning = false;
}

void UController::beginModalWindow(UWindow* window)
{
    if (!window)
        return;
    UToolTipCollection::instance().hideTip();
    m_desktop.add(window, UDesktop::kModal);
    m_modalWindow = window;
    m_mouseSuspended = false;
    window->setActive(true);
}

void UController::beginProgressWindow(UWindow* window)
{
    if (!window || m_progressWindow)
        return;
    beginModalWindow(window);
    m_progressWindow = window;
    m_display.setCapture(0);
    (void)setCursor(nullptr, nullptr);
    m_progressDisabledFrame = m_frame && m_display.isWindowEnabled(m_frame);
    if (m_progressDisabledFrame)
        (void)m_display.enableWindow(m_frame, false);
    if (window->nativeWindow())
        (void)m_display.raiseWindow(window->nativeWindow());
}

void UController::endProgressWindow(UWindow* window)
{
    if (!window || window != m_progressWindow)
        return;
    m_progressWindow = nullptr;
    if (m_progressDisabledFrame && m_frame)
        (void)m_display.enableWindow(m_frame, true);
    m_progressDisabledFrame = false;
    endModalWindow(window);
    // The requests that waited come back in their order, behind what is queued now.
    std::vector<platform::DisplayEvent> held;
    held.swap(m_heldRequests);
    for (const platform::DisplayEvent& event : held)
        (void)m_display.injectEvent(event);
}

bool UController::heldForProgress(const platform::DisplayEvent& event)
{
    using platform::EventType;
    switch (event.type) {
    case EventType::CloseRequest:
    case EventType::ShutdownQuery:
        if (event.window != m_progressWindow->nativeWindow() || event.type == EventType::ShutdownQuery)
            m_heldRequests.push_back(event);
        return true;
    case EventType::KeyDown:
    case EventType::KeyUp: {
        const UKey key = event.key.record;
        if (!key.isEmpty())
            (void)(event.type == EventType::KeyDown ? m_progressWindow->keyDown(key) : m_progressWindow->keyUp(key));
        return true;
    }
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseMove:
    case EventType::MouseWheel:
    case EventType::TextInput:
    case EventType::Drop: {
        if (event.window == m_progressWindow->nativeWindow())
            return false;
        const UWindow* target = m_desktop.findNative(event.window);
        return !(target && m_progressWindow->isSelfOrOwnerOf(target));
    }
    default:
        return false;
    }
}

void UController::refreshStep()
{
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges();
    (void)m_display.modifiers();
    platform::DisplayEvent event;
    if (m_display.takePaintEvent(event))
        dispatch(event);
    if (m_display.takeTimerEvent(event))
        dispatch(event);
}

void UController::endModalWindow(UWindow* window)
{
    if (!window)
        return;
    if (m_modalWindow == window)
        m_modalWindow = nullptr;
    UToolTipCollection::instance().hideTip();
    window->setActive(false);
    if (UWindow* document = m_desktop.front(UDesktop::kDocument))
        document->setActive(true);
    m_desktop.remove(window);
}

// --- idle

void UController::onIdle(bool throttle)
{
    if (m_inIdle)
        return;
    if (m_closedPlane >= 0) {
        if (UWindow* front = m_desktop.front(m_closedPlane))
            front->setActive(true);
        m_closedPlane = -1;
    }
    int64_t now = ticks();
    if (throttle) {
        // Keeps a tight loop of yields from taking the whole processor.
        if (m_nextIdle - now > 5) {
            m_sleeper(5);
            now += 5;
        }
        m_nextIdle = now + kIdlePeriodMs;
    }
    m_inIdle = true;
    for (size_t i = 0; i < m_idleViews.size(); ++i)
        m_idleViews[i]->idle();
    {
        FScopedLock guard(&m_idleLock);
        m_handlersRunning = true;
        if (!m_idleHandlers.empty()) {
            FMessage message("Idle");
            message.setInt64Arg("CurrentTicks", now);
            // The size is read again after each call: handlers added meanwhile are reached.
            for (size_t i = 0; i < m_idleHandlers.size(); ++i)
                if (CmObject* handler = m_idleHandlers[i])
                    (void)handler->notify(message);
        }
        for (size_t i = 0; i < m_periodicCallbacks.size(); ++i)
            if (IPeriodicCallback* callback = m_periodicCallbacks[i])
                callback->onPeriodic();
        m_handlersRunning = false;
        // Entries removed during the pass were only emptied.
        std::erase(m_idleHandlers, nullptr);
        std::erase(m_periodicCallbacks, nullptr);
    }
    releaseDeferred();
    m_inIdle = false;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges();
    releaseDeferred();
}

bool UController::suspendIdle(bool suspend)
{
    const bool previous = m_inIdle;
    m_inIdle = suspend;
    return previous;
}

void UController::addIdleHandler(CmObject* handler)
{
    if (!handler)
        return;
    FScopedLock guard(&m_idleLock);
    m_idleHandlers.push_back(handler);
}

void UController::removeIdleHandler(CmObject* handler)
{
    FScopedLock guard(&m_idleLock);
    auto it = std::find(m_idleHandlers.begin(), m_idleHandlers.end(), handler);
    if (it == m_idleHandlers.end())
        return;
    // During a pass the array keeps its shape, so the pass's index stays right.
    if (m_handlersRunning)
        *it = nullptr;
    else
        m_idleHandlers.erase(it);
}

bool UController::addPeriodicCallback(IPeriodicCallback* callback)
{
    if (!callback)
        return false;
    FScopedLock guard(&m_idleLock);
    if (std::find(m_periodicCallbacks.begin(), m_periodicCallbacks.end(), callback) != m_periodicCallbacks.end())
        return false;
    m_periodicCallbacks.push_back(callback);
    return true;
}

bool UController::removePeriodicCallback(IPeriodicCallback* callback)
{
    FScopedLock guard(&m_idleLock);
    auto it = std::find(m_periodicCallbacks.begin(), m_periodicCallbacks.end(), callback);
    if (it == m_periodicCallbacks.end())
        return false;
    if (m_handlersRunning)
        *it = nullptr;
    else
        m_periodicCallbacks.erase(it);
    return true;
}

void UController::setIdleView(UView* view, bool on)
{
    auto it = std::find(m_idleViews.begin(), m_idleViews.end(), view);
    if (on && view && it == m_idleViews.end())
        m_idleViews.push_back(view);
    else if (!on && it != m_idleViews.end())
        m_idleViews.erase(it);
}

void UController::deferRelease(CmObject* object)
{
    if (!object)
        return;
    FScopedLock guard(&m_releaseLock);
    m_deferredReleases.push_back(object);
}

void UController::releaseDeferred()
{
    std::vector<CmObject*> taken;
    {
        FScopedLock guard(&m_releaseLock);
        taken.swap(m_deferredReleases);
    }
    // Outside the lock: a release may defer further releases.
    for (CmObject* object : taken)
        object->releaseReference();
}

// --- timers

UTimer* UController::addTimer(CmObject* target, int32_t tag, int32_t periodMs)
{
    auto* timer = new UTimer(target, tag, periodMs);
    timer->setSystemId(m_display.addTimer(m_frame, periodMs));
    m_timers.push_back(timer);
    return timer;
}

void UController::removeTimer(UTimer* timer)
{
    auto it = std::find(m_timers.begin(), m_timers.end(), timer);
    if (it == m_timers.end())
        return;
    m_timers.erase(it);
    if (timer->systemId())
        (void)m_display.removeTimer(timer->systemId());
    timer->releaseReference();
}

void UController::deliverTimer(platform::TimerId id)
{
    for (UTimer* timer : m_timers) {
        if (timer->systemId() != id || !timer->target())
            continue;
        FMessage message("Timer");
        message.setObjectArg("Timer", timer);
        (void)timer->target()->notify(message);
        return;
    }
}

// --- menus

bool UController::setMenuBar(UMenuBar* menuBar)
{
    if (menuBar)
        menuBar->addReference();
    if (m_menuBar) {
        m_menuBar->uninstall();
        m_menuBar->releaseReference();
    }
    m_menuBar = menuBar;
    if (m_menuBar)
        m_menuBar->install(nullptr);
    if (m_frame && m_display.showState(m_frame) != platform::ShowState::Hidden)
        paintFrame();
    return true;
}

UMenuBar* UController::queueMenuBarUpdate(UMenuBar* menuBar)
{
    UMenuBar* bar = menuBar ? menuBar : m_menuBar;
    if (!bar)
        return nullptr;
    if (!bar->isUpdateQueued()) {
        bar->setUpdateQueued(true);
        bar->addReference();
        m_menuBarQueue.push_back(bar);
    }
    return bar;
}

// --- windows and views

void UController::viewDestroyed(UView* view)
{
    if (m_hoverView == view)
        m_hoverView = nullptr;
    if (m_cursorOwner == view) {
        m_cursorOwner = nullptr;
        if (!m_busy)
            m_display.setCursor(nullptr);
        if (m_cursor)
            m_cursor->releaseReference();
        m_cursor = nullptr;
    }
    if (m_focusView == view)
        m_focusView = nullptr;
    // A view that goes has left its parent already: the windows are asked, not its root.
    for (int32_t plane = 0; plane < UDesktop::kPlaneCount; ++plane)
        for (UWindow* window : m_desktop.windows(plane))
            if (window != view && window->isFocusView(view))
                window->setFocusView(nullptr);
    std::erase(m_idleViews, view);
}

void UController::windowDestroyed(UWindow* window)
{
    if (m_progressWindow == window)
        endProgressWindow(window);
    if (m_modalWindow == window)
        m_modalWindow = nullptr;
    if (m_lastActivated == window)
        m_lastActivated = nullptr;
    m_desktop.remove(window);
}

void UController::windowClosed(UWindow* window)
{
    if (window && m_progressWindow == window)
        endProgressWindow(window);
    if (window && m_focusView && window->contains(m_focusView))
        m_focusView = nullptr;
    if (window && m_hoverView && window->contains(m_hoverView))
        m_hoverView = nullptr;
    const int32_t plane = m_desktop.planeOf(window);
    if (plane >= 0)
        m_closedPlane = plane;
    if (m_modalWindow == window)
        m_modalWindow = nullptr;
    if (m_lastActivated == window)
        m_lastActivated = nullptr;
    m_desktop.remove(window);
}

int32_t UController::notify(FMessage& message)
{
    if (message.hasName("Notification")) {
        runWarningAlert(message.getStringArg("Text"));
        return 1;
    }
    return 0;
}

void UController::postNotification(const char* text)
{
    auto* message = new FMessage("Notification");
    message->setStringArg("Text", text);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, message);
    else
        message->releaseReference();
}
