#include "ui/window/utooltips.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/ustringvalue.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/utimer.h"
#include "ui/window/uwindow.h"

CM_CLASS_WITHOUT_RECORD(UToolTipCollection)
CM_CLASS_WITHOUT_RECORD(UToolTipDisplay)

// Receives the engine's timers (they talk to objects).
class UToolTips::TimerTarget : public CmObject {
public:
    explicit TimerTarget(UToolTips& tips) : m_tips(tips) {}
    int32_t notify(FMessage& message) override
    {
        if (!(message.getName() == "Timer"))
            return 0;
        m_tips.timerFired(static_cast<UTimer*>(message.getObjectArg("Timer")));
        return 1;
    }

private:
    UToolTips& m_tips;
};

namespace utooltips_detail {

constexpr int32_t kLabelFont = 1;

UFont tipFont()
{
    return UScheme::defaultScheme().getFont(kLabelFont);
}

// The longest start of `text` that, with "...", is at most `width` wide.
std::string cutToWidth(UPhysicalDrawDevice& measure, const std::string& text, int32_t width)
{
    if (measure.getStringWidth(text) <= width)
        return text;
    size_t low = 0;
    size_t high = text.size();
    while (low < high) {
        const size_t mid = (low + high + 1) / 2;
        if (measure.getStringWidth(text.substr(0, mid) + "...") <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.substr(0, low) + "...";
}

} // namespace utooltips_detail

UToolTips::UToolTips(UWindow& window) : m_window(window), m_timerTarget(std::make_unique<TimerTarget>(*this)) {}

UToolTips::~UToolTips()
{
    hideTip();
    stopTimer(m_showTimer);
    stopTimer(m_hideTimer);
    UToolTipCollection::instance().windowGone(&m_window);
}

bool UToolTips::addToolTip(UView* view, const char* text)
{
    if (!view || view == &m_window || !m_window.contains(view) || (!m_window.nativeWindow() && !m_window.mdiWindow()))
        return false;
    const platform::Point offset = view->rootOffset();
    Tool tool{view, {offset.x, offset.y, view->frame().width, view->frame().height}, text ? text : ""};
    auto it = std::find_if(m_tools.begin(), m_tools.end(), [view](const Tool& t) { return t.view == view; });
    if (it != m_tools.end()) {
        const bool changed = it->text != tool.text;
        *it = std::move(tool);
        if (changed && m_hot == view && isTipShown())
            showTip();
    } else {
        m_tools.push_back(std::move(tool));
    }
    return true;
}

bool UToolTips::removeToolTip(UView* view)
{
    if (m_hot == view) {
        hideTip();
        stopTimer(m_showTimer);
        m_hot = nullptr;
        m_spent = false;
    }
    const bool removed = std::erase_if(m_tools, [view](const Tool& t) { return t.view == view; }) > 0;
    UToolTipCollection::instance().viewRemoved(view);
    return removed;
}

void UToolTips::activateToolTips(bool active)
{
    m_active = active;
    if (!active) {
        hideTip();
        stopTimer(m_showTimer);
        m_hot = nullptr;
    }
}

const UToolTips::Tool* UToolTips::toolAt(platform::Point point) const
{
    for (auto it = m_tools.rbegin(); it != m_tools.rend(); ++it)
        if (it->rect.contains(point))
            return &*it;
    return nullptr;
}

void UToolTips::relayMouse(platform::Point point)
{
    UController* controller = UController::instance();
    if (controller && controller->display().mouseButtons() != 0) {
        // A click ends the tip; the tool stays spent until the pointer leaves it.
        hideTip();
        stopTimer(m_showTimer);
        m_spent = m_hot != nullptr;
        return;
    }
    UToolTipCollection::instance().update(&m_window, point);
    const Tool* tool = m_active ? toolAt(point) : nullptr;
    UView* view = tool ? tool->view : nullptr;
    if (view != m_hot) {
        hideTip();
        stopTimer(m_showTimer);
        m_spent = false;
        m_hot = view;
        if (view)
            startTimer(m_showTimer, kShowDelayMs);
        return;
    }
    // Moving inside the tool keeps a shown tip; otherwise the rest starts again.
    if (view && !isTipShown() && !m_spent)
        startTimer(m_showTimer, kShowDelayMs);
}

void UToolTips::relayKey()
{
    if (!m_hot)
        return;
    hideTip();
    stopTimer(m_showTimer);
    m_spent = true;
}

void UToolTips::stopTimer(UTimer*& timer)
{
    if (!timer)
        return;
    if (UController* controller = UController::instance())
        controller->removeTimer(timer);
    timer = nullptr;
}

void UToolTips::startTimer(UTimer*& timer, int32_t ms)
{
    stopTimer(timer);
    if (UController* controller = UController::instance())
        timer = controller->addTimer(m_timerTarget.get(), 0, ms);
}

void UToolTips::timerFired(UTimer* timer)
{
    if (timer && timer == m_showTimer) {
        stopTimer(m_showTimer);
        if (m_active && m_hot && !m_spent) {
            showTip();
            if (isTipShown())
                startTimer(m_hideTimer, kHideDelayMs);
        }
    } else if (timer && timer == m_hideTimer) {
        stopTimer(m_hideTimer);
        hideTip();
        m_spent = m_hot != nullptr;
    }
}

void UToolTips::hideTip()
{
    stopTimer(m_hideTimer);
    if (!m_tipWindow)
        return;
    if (UController* controller = UController::instance(); controller && controller->display().isWindow(m_tipWindow))
        controller->display().destroyWindow(m_tipWindow);
    m_tipWindow = 0;
    m_tipRect = {};
    m_shownText.clear();
}

void UToolTips::showTip()
{
    UController* controller = UController::instance();
    auto tool = std::find_if(m_tools.begin(), m_tools.end(), [this](const Tool& t) { return t.view == m_hot; });
    if (!controller || tool == m_tools.end() || tool->text.empty())
        return;
    hideTip();
    platform::Display& display = controller->display();
    const platform::Point mouse = display.mousePosition();
    // The work area of the monitor under the pointer, else the primary one's; no monitor, no tip.
    platform::Rect work;
    for (const platform::Display::Monitor& monitor : controller->desktop().monitors()) {
        if (monitor.bounds.contains(mouse)) {
            work = monitor.workArea;
            break;
        }
        if (monitor.primary && work.isEmpty())
            work = monitor.workArea;
    }
    if (work.isEmpty())
        return;

    UPhysicalDrawDevice measure{platform::PixelView{}};
    measure.setFont(utooltips_detail::tipFont());
    int32_t height = 0, ascent = 0, descent = 0, leading = 0;
    measure.getFontMetrics(height, ascent, descent, leading);
    const int32_t chrome = 2 * kPadding + 2;
    std::string text = utooltips_detail::cutToWidth(measure, tool->text, std::max(0, work.width - chrome));
    platform::Rect rect{0, 0, std::min(work.width, measure.getStringWidth(text) + chrome),
                        std::min(work.height, std::max(1, height) + chrome)};
    rect.x = std::clamp(mouse.x, work.x, work.right() - rect.width);
    rect.y = mouse.y + kPointerHeight;
    if (rect.bottom() > work.bottom())
        rect.y = mouse.y - rect.height;   // above the pointer when there is no room below
    rect.y = std::clamp(rect.y, work.y, work.bottom() - rect.height);

    platform::WindowOptions options;
    options.kind = platform::WindowKind::Tooltip;
    options.owner = controller->getFrameWindow() ? controller->getFrameWindow() : m_window.nativeWindow();
    options.rect = rect;
    options.resizable = false;
    const platform::WindowId tip = display.createWindow(options);
    if (!tip)
        return;
    m_tipWindow = tip;
    m_tipRect = display.windowRect(tip);
    m_shownText = std::move(text);
    drawTip();
    (void)display.showWindow(tip, platform::ShowState::Normal, platform::ShowActivation::NoActivate);
    (void)display.present(tip);
}

void UToolTips::drawTip()
{
    UController* controller = UController::instance();
    platform::Surface* surface = controller ? controller->display().backBuffer(m_tipWindow) : nullptr;
    if (!surface || surface->width() <= 0 || surface->height() <= 0)
        return;
    UPhysicalDrawDevice device{platform::PixelView(*surface)};
    const platform::Rect all = surface->bounds();
    device.setFill(udraw::makeBrush(backgroundColor()));
    device.fillRect(all);
    device.setPen(udraw::makePen(textColor()));
    device.frameRect(all);
    device.setFont(utooltips_detail::tipFont());
    device.setTextColor(textColor());
    device.drawStringInRect(m_shownText, {1, 1, all.width - 2, all.height - 2}, UDrawDevice::kAlignLeft, kPadding);
}

platform::Color UToolTips::backgroundColor() const
{
    return UScheme::defaultScheme().brushColor(UScheme::kToolTipBackground);
}

platform::Color UToolTips::textColor() const
{
    return UScheme::defaultScheme().brushColor(UScheme::kToolTipText);
}

// --- the collection

UToolTipCollection::UToolTipCollection(const UToolTipCollection& other)
    : CmObject(other), m_currentView(other.m_currentView), m_currentWindow(other.m_currentWindow),
      m_currentText(other.m_currentText), m_spare(other.m_spare), m_flags(other.m_flags), m_listeners(other.m_listeners)
{
}

UToolTipCollection& UToolTipCollection::instance()
{
    static UToolTipCollection s_collection;
    return s_collection;
}

UView* UToolTipCollection::findTipView(UView* root, platform::Point point)
{
    if (!root)
        return nullptr;
    std::vector<UView*> views;
    root->collectViewsAt(point, views);
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->hasTooltip())
            return *it;
    return nullptr;
}

void UToolTipCollection::getTipText(UView* view, platform::Point point, std::string& text)
{
    text.clear();
    if (!view)
        return;
    const platform::Point offset = view->rootOffset();
    view->getTooltip(text, Orvantide::Point{point.x - offset.x, point.y - offset.y});
}

std::string UToolTipCollection::displayText(const std::string& text)
{
    if (text.find_first_not_of("\r\n \t") == std::string::npos)
        return {};
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;   // CR LF is one line break
        shown += text[i] == '\n' || text[i] == '\r' ? ',' : text[i];
    }
    return shown;
}

void UToolTipCollection::update(UWindow* window, platform::Point point)
{
    if (!window)
        return;
    UView* tipView = findTipView(window, point);
    // The focused view (an edit being typed in) keeps whatever tip is current.
    if (tipView && tipView->hasFocus())
        return;
    std::string text;
    getTipText(tipView, point, text);
    if (!tipView) {
        hideTip();
        return;
    }
    if (text == m_currentText && tipView == m_currentView)
        return;
    hideTip();
    const std::string shown = displayText(text);
    if ((m_flags & kShowTips) && !shown.empty())
        (void)window->toolTips().addToolTip(tipView, shown.c_str());
    m_currentView = tipView;
    m_currentWindow = window;
    m_currentText = text;
    if (m_flags & kNotifyListeners) {
        const std::vector<IToolTipListener*> listeners = m_listeners;
        for (IToolTipListener* listener : listeners)
            listener->tipChanged(window, point, tipView);
    }
}

void UToolTipCollection::hideTip()
{
    UView* view = m_currentView;
    UWindow* window = m_currentWindow;
    m_currentView = nullptr;
    m_currentWindow = nullptr;
    m_currentText.clear();
    if (view && window)
        if (UToolTips* tips = window->existingToolTips())
            (void)tips->removeToolTip(view);
}

void UToolTipCollection::windowGone(UWindow* window)
{
    if (window && window == m_currentWindow) {
        m_currentView = nullptr;
        m_currentWindow = nullptr;
        m_currentText.clear();
    }
}

void UToolTipCollection::viewRemoved(UView* view)
{
    if (!view || view != m_currentView)
        return;
    hideTip();
    const std::vector<IToolTipListener*> listeners = m_listeners;
    for (IToolTipListener* listener : listeners)
        listener->tipCleared();
}

void UToolTipCollection::notifyListenersAt(UView* view)
{
    if (!view || m_listeners.empty())
        return;
    UView* root = view;
    while (root->parent())
        root = root->parent();
    Orvantide::Point mouse;
    view->getMousePosition(mouse);
    const platform::Point inView{mouse.x, mouse.y};
    const platform::Point offset = view->rootOffset();
    UView* tipView = findTipView(root, {inView.x + offset.x, inView.y + offset.y});
    const std::vector<IToolTipListener*> listeners = m_listeners;
    for (IToolTipListener* listener : listeners)
        listener->tipChanged(root, {inView.x + offset.x, inView.y + offset.y}, tipView);
}

void UToolTipCollection::addListener(IToolTipListener* listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void UToolTipCollection::removeListener(IToolTipListener* listener)
{
    std::erase(m_listeners, listener);
}

// --- the display

UToolTipDisplay::UToolTipDisplay() : m_tipValue(new UStringValue(""))
{
    UToolTipCollection::instance().addListener(this);
}

UToolTipDisplay::~UToolTipDisplay()
{
    UToolTipCollection::instance().removeListener(this);
    if (m_idleRegistered)
        if (UController* controller = UController::instance())
            controller->removeIdleHandler(this);
    if (m_tipView)
        m_tipView->removeDependent(this);
    m_tipValue->releaseReference();
}

UValue* UToolTipDisplay::findValue(const char* name)
{
    return name && std::string_view(name) == "tipValue" ? m_tipValue : nullptr;
}

void UToolTipDisplay::tipChanged(UView* window, platform::Point point, UView* tipView)
{
    if (m_watched && tipView != m_watched)
        return;
    tipCleared();
    if (!tipView)
        return;
    m_tipView = tipView;
    m_tipView->addDependent(this);
    if (!m_idleRegistered)
        if (UController* controller = UController::instance()) {
            controller->addIdleHandler(this);
            m_idleRegistered = true;
        }
    Orvantide::Point screen{point.x, point.y};
    if (window)
        window->localToScreen(screen);
    m_lastMouse = {screen.x, screen.y};
    const platform::Point offset = tipView->rootOffset();
    updateTipText({point.x - offset.x, point.y - offset.y});
}

void UToolTipDisplay::tipCleared()
{
    if (m_tipView) {
        m_tipView->removeDependent(this);
        m_tipView = nullptr;
    }
    if (m_idleRegistered) {
        if (UController* controller = UController::instance())
            controller->removeIdleHandler(this);
        m_idleRegistered = false;
    }
    m_tipValue->setText("");
}

void UToolTipDisplay::updateTipText(platform::Point point)
{
    std::string text;
    if (m_tipView)
        m_tipView->getTooltip(text, Orvantide::Point{point.x, point.y});
    m_tipValue->setText(text.c_str());
}

int32_t UToolTipDisplay::notify(FMessage& message)
{
    if (!(message.getName() == "Idle"))
        return 0;
    UController* controller = UController::instance();
    if (!controller)
        return 1;
    const platform::Point mouse = controller->display().mousePosition();
    if (mouse == m_lastMouse)
        return 1;
    m_lastMouse = mouse;
    if (m_tipView) {
        Orvantide::Point local{mouse.x, mouse.y};
        m_tipView->screenToLocal(local);
        updateTipText({local.x, local.y});
    }
    return 1;
}

void UToolTipDisplay::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_tipView && message == 2)
        tipCleared();
}
