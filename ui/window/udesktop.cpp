#include "ui/window/udesktop.h"

#include <algorithm>
#include <cmath>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fterminator.h"
#include "foundation/value/gmodel.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uvalueproxy.h"
#include "transport/time/ttimedisplayformats.h"
#include "ui/draw/uoffscreen.h"
#include "ui/window/ucontroller.h"
#include "ui/window/umdiclient.h"
#include "ui/window/uscreen.h"
#include "ui/window/utooltips.h"
#include "ui/window/uwindow.h"

// The window system's desktop is its controller's; the registry makes none by name.
CM_REGISTER_ABSTRACT_CLASS(UDesktop, 0)

const Orvantide::TUID IDesktopService::iid = {0xD9, 0xA9, 0xD9, 0x50, 0x90, 0xA5, 0x19, 0x4D,
                                              0xA1, 0x5F, 0x7C, 0xC8, 0x69, 0xD6, 0xFC, 0xF0};
const Orvantide::TUID IDesktopService::kHostClassId = {0x4C, 0x07, 0x7C, 0x20, 0x24, 0x53, 0xC3, 0x41,
                                                       0x89, 0x79, 0xA6, 0xF7, 0x6D, 0xA5, 0x02, 0x4D};

UDesktop::UDesktop() = default;

UDesktop::UDesktop(const UDesktop& other)
    : UWindow(other.frame(), other.getWindowFlags(), other.getTitle().c_str()), m_monitorCount(other.m_monitorCount)
{
    setVisible(other.isVisible());
    setName(other.getName().c_str());
    setHelpTopic(other.getHelpTopic().c_str());
    setSizeLimits(other.getSizeLimits());
    setMaximizedFrame(other.getMaximizedFrame());
    setAlpha(other.getAlpha());
}

UDesktop::~UDesktop() = default;

UMdiClient* UDesktop::mdiClient()
{
    UController* controller = UController::instance();
    if (!controller || &controller->desktop() != this || controller->startMode() != UController::kMdi)
        return nullptr;
    const platform::WindowId frame = controller->getFrameWindow();
    if (frame == 0 || !controller->display().isWindow(frame))
        return nullptr;
    if (!m_mdi || m_mdi->frameWindow() != frame)
        m_mdi = std::make_unique<UMdiClient>(controller->display(), frame, controller->stripHeight());
    return m_mdi.get();
}

bool UDesktop::handleFrameEvent(const platform::DisplayEvent& event)
{
    return m_mdi && m_mdi->handleFrameEvent(event);
}

void UDesktop::drawFrameClient(platform::Surface& frame, int32_t stripHeight)
{
    if (!m_mdi)
        return;
    m_mdi->updateArea(stripHeight);
    m_mdi->drawInto(frame);
}

// --- planes

void UDesktop::add(UWindow* window, int32_t plane)
{
    if (!window || plane < 0 || plane >= kPlaneCount)
        return;
    const bool arrives = planeOf(window) != plane;
    remove(window);
    m_planes[static_cast<size_t>(plane)].insert(m_planes[static_cast<size_t>(plane)].begin(), window);
    // A new document, dialog or full-screen window covers whatever the tip was pointing at.
    if (arrives && (plane == kDocument || plane == kFullScreen))
        UToolTipCollection::instance().hideTip();
}

bool UDesktop::remove(UWindow* window)
{
    for (auto& plane : m_planes) {
        auto it = std::find(plane.begin(), plane.end(), window);
        if (it != plane.end()) {
            plane.erase(it);
            return true;
        }
    }
    return false;
}

bool UDesktop::bringToFront(UView* view)
{
    auto* window = dynamic_cast<UWindow*>(view);
    const int32_t plane = planeOf(window);
    if (plane < 0)
        return false;
    auto& windows = m_planes[static_cast<size_t>(plane)];
    std::erase(windows, window);
    windows.insert(windows.begin(), window);
    return true;
}

bool UDesktop::sendToBack(UView* view)
{
    auto* window = dynamic_cast<UWindow*>(view);
    const int32_t plane = planeOf(window);
    if (plane < 0)
        return false;
    auto& windows = m_planes[static_cast<size_t>(plane)];
    std::erase(windows, window);
    windows.push_back(window);
    return true;
}

int32_t UDesktop::planeOf(const UWindow* window) const
{
    if (!window)
        return -1;
    for (int32_t i = 0; i < kPlaneCount; ++i)
        if (std::find(m_planes[static_cast<size_t>(i)].begin(), m_planes[static_cast<size_t>(i)].end(), window) !=
            m_planes[static_cast<size_t>(i)].end())
            return i;
    return -1;
}

void UDesktop::followMdiStacking() const
{
    if (!m_mdi)
        return;
    // The layer's order (front first) decides for the windows that live in it; the others keep
    // their places relative to each other behind them.
    const std::vector<platform::MdiWindowId> order = m_mdi->layer().windows();
    auto rank = [&order](const UWindow* window) {
        const platform::MdiWindowId id = window->mdiWindow();
        auto it = id ? std::find(order.begin(), order.end(), id) : order.end();
        return it == order.end() ? order.size() : static_cast<size_t>(it - order.begin());
    };
    auto& documents = m_planes[kDocument];
    std::stable_sort(documents.begin(), documents.end(),
                     [&rank](const UWindow* a, const UWindow* b) { return rank(a) < rank(b); });
}

UWindow* UDesktop::front(int32_t plane) const
{
    if (plane < 0 || plane >= kPlaneCount)
        return nullptr;
    const auto& list = windows(plane);
    return list.empty() ? nullptr : list.front();
}

const std::vector<UWindow*>& UDesktop::windows(int32_t plane) const
{
    static const std::vector<UWindow*> s_none;
    if (plane < 0 || plane >= kPlaneCount)
        return s_none;
    if (plane == kDocument)
        followMdiStacking();
    return m_planes[static_cast<size_t>(plane)];
}

UWindow* UDesktop::findNative(platform::WindowId native) const
{
    if (native == 0)
        return nullptr;
    for (const auto& plane : m_planes)
        for (UWindow* window : plane)
            if (window->nativeWindow() == native)
                return window;
    return nullptr;
}

bool UDesktop::isEmpty() const
{
    return std::all_of(m_planes.begin(), m_planes.end(), [](const auto& plane) { return plane.empty(); });
}

int32_t UDesktop::countWindows() const
{
    size_t count = 0;
    for (const auto& plane : m_planes)
        count += plane.size();
    return static_cast<int32_t>(count);
}

// --- finders

UWindow* UDesktop::findWindow(const std::function<bool(UWindow*)>& predicate) const
{
    for (int32_t plane = 0; plane < kPlaneCount; ++plane)
        for (UWindow* window : windows(plane))
            if (predicate(window))
                return window;
    return nullptr;
}

UWindow* UDesktop::findWindowByController(const IController* controller) const
{
    if (!controller)
        return nullptr;
    return findWindow([controller](UWindow* window) { return window->getController() == controller; });
}

UWindow* UDesktop::findWindowByName(const char* name) const
{
    return findWindow([name](UWindow* window) { return window->hasName(name); });
}

UWindow* UDesktop::findWindowForModel(const char* name, GModel* model) const
{
    return findWindow([&](UWindow* window) {
        return window->hasName(name) && modelMatches(window, nullptr, "Model", model);
    });
}

bool UDesktop::modelMatches(UWindow* window, const char* className, const char* argName, CmObject* model) const
{
    if (className && *className && !window->isA(className))
        return false;
    if (!model)
        return true;
    FMessage message("ModelCompare");
    message.setObjectArg(argName, model);
    return window->notify(message) == 1;
}

UWindow* UDesktop::findWindowByModel(const char* className, GModel* model) const
{
    // Without a model the class decides alone; no class and no model matches nothing.
    if (!model && (!className || !*className))
        return nullptr;
    return findWindow([&](UWindow* window) { return modelMatches(window, className, "Model", model); });
}

UWindow* UDesktop::findWindowForModels(const char* className, CmObject* models) const
{
    if (!models && (!className || !*className))
        return nullptr;
    return findWindow([&](UWindow* window) { return modelMatches(window, className, "Models", models); });
}

UWindow* UDesktop::findWindowAt(platform::Point screen) const
{
    UController* controller = UController::instance();
    if (!controller || &controller->desktop() != this)
        return nullptr;
    platform::Display& display = controller->display();
    const platform::WindowId native = display.windowAt(screen);
    if (native == 0)
        return nullptr;
    if (UWindow* window = findNative(native))
        return window;
    if (native != controller->getFrameWindow() || !m_mdi)
        return nullptr;
    // Inside the frame: the document window the layer has at that point.
    const platform::Rect client = display.windowRect(native);
    const platform::Rect area = m_mdi->area();
    const platform::MdiHit hit = m_mdi->layer().hitTest({screen.x - client.x - area.x, screen.y - client.y - area.y});
    return hit.window ? m_mdi->windowOf(hit.window) : nullptr;
}

void UDesktop::collectWindows(const char* className, std::vector<UWindow*>& list) const
{
    for (int32_t plane = 0; plane < kPlaneCount; ++plane)
        for (UWindow* window : windows(plane))
            if (!className || !*className || window->isA(className))
                list.push_back(window);
}

void UDesktop::collectWindowsForModel(const char* className, std::vector<UWindow*>& list, GModel* model) const
{
    for (int32_t plane = 0; plane < kPlaneCount; ++plane)
        for (UWindow* window : windows(plane))
            if (modelMatches(window, className, "Model", model))
                list.push_back(window);
}

void UDesktop::collectWindowsForModels(const char* className, std::vector<UWindow*>& list, CmObject* models) const
{
    for (int32_t plane = 0; plane < kPlaneCount; ++plane)
        for (UWindow* window : windows(plane))
            if (modelMatches(window, className, "Models", models))
                list.push_back(window);
}

void UDesktop::collectControlledWindows(const char* className, std::vector<UWindow*>& list) const
{
    for (int32_t plane = 0; plane < kPlaneCount; ++plane)
        for (UWindow* window : windows(plane)) {
            IController* controller = window->getController();
            CmObject* owner = controller ? controller->getOwner() : nullptr;
            if (owner && (!className || !*className || owner->isA(className)))
                list.push_back(window);
        }
}

// --- closing and messages

bool UDesktop::closeWindowsOfClass(const char* className)
{
    if (!className || !*className)
        return false;
    bool closed = false;
    for (int32_t i = 0; i < 1000; ++i) {
        UWindow* window = findWindow([className](UWindow* w) { return w->isA(className); });
        if (!window || !window->close())
            break;
        // A window that said yes but stayed filed would be found forever.
        remove(window);
        closed = true;
    }
    return closed;
}

bool UDesktop::closeAll()
{
    for (auto& plane : m_planes) {
        // A copy: closing takes the window out of the plane.
        const std::vector<UWindow*> windows = plane;
        for (UWindow* window : windows)
            if (!window->close())
                return false;
    }
    return true;
}

int32_t UDesktop::notify(FMessage& message)
{
    for (int32_t plane = 0; plane < kPlaneCount; ++plane) {
        const std::vector<UWindow*> copy = windows(plane);
        for (UWindow* window : copy)
            if (planeOf(window) == plane)
                (void)window->notify(message);
    }
    return 1;
}

void UDesktop::collectViews(const char* className, std::vector<UView*>& found, bool deep) const
{
    for (int32_t plane = 0; plane < kPlaneCount; ++plane)
        for (UWindow* window : windows(plane))
            window->collectViews(className, found, deep);
}

void UDesktop::setPanelsShown(bool shown)
{
    UController* controller = UController::instance();
    const UWindow* current = controller ? controller->lastActivatedWindow() : nullptr;
    const std::vector<UWindow*> panels = m_planes[kPanel];
    for (UWindow* panel : panels) {
        if (!shown) {
            panel->hide();
            continue;
        }
        if ((panel->getWindowFlags() & UWindow::kStyleFollowOwner) && panel->owner() && panel->owner() != current)
            continue;
        panel->show();
    }
}

// --- monitors

std::vector<platform::Display::Monitor> UDesktop::monitors() const
{
    UController* controller = UController::instance();
    if (!controller)
        return {};
    std::vector<platform::Display::Monitor> list = controller->display().monitors();
    if (list.size() > static_cast<size_t>(kMaxMonitors))
        list.resize(static_cast<size_t>(kMaxMonitors));
    m_monitorCount = static_cast<int32_t>(list.size());
    return list;
}

int32_t UDesktop::monitorCount() const
{
    return static_cast<int32_t>(monitors().size());
}

platform::Rect UDesktop::getScreenRect() const
{
    const std::vector<platform::Display::Monitor> list = monitors();
    if (list.empty())
        return {};
    if (list.size() == 1)
        return list.front().bounds;
    platform::Rect all = list.front().bounds;
    for (const auto& monitor : list)
        all = all.united(monitor.bounds);
    return all;
}

platform::Rect UDesktop::getFrameClientRect() const
{
    UController* controller = UController::instance();
    if (controller && controller->getFrameWindow() && controller->display().isWindow(controller->getFrameWindow())) {
        const platform::Rect client = controller->display().windowRect(controller->getFrameWindow());
        return {0, 0, client.width, client.height};
    }
    const platform::Rect screen = getScreenRect();
    return {0, 0, screen.width, screen.height};
}

platform::Rect UDesktop::getDialogArea() const
{
    const platform::Rect area = getFrameClientRect();
    const std::vector<platform::Display::Monitor> list = monitors();
    if (list.size() < 2)
        return area;
    platform::Rect primary;
    (void)getMonitorRect(getPrimaryMonitorIndex(), primary, false);
    const platform::Rect cut = area.intersected(primary);
    return cut.isEmpty() ? area : cut;
}

void UDesktop::centerInDialogArea(platform::Rect& rect) const
{
    platform::Rect within = getFrameClientRect();
    if (monitorCount() > 1)
        (void)getMonitorRect(getPrimaryMonitorIndex(), within, false);
    rect.x = within.x + (within.width - rect.width) / 2;
    rect.y = within.y + (within.height - rect.height) / 2;
}

int32_t UDesktop::getPrimaryMonitorIndex() const
{
    const std::vector<platform::Display::Monitor> list = monitors();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].primary)
            return static_cast<int32_t>(i);
    return 0;
}

bool UDesktop::getMonitorRect(int32_t index, platform::Rect& rect, bool workArea) const
{
    const std::vector<platform::Display::Monitor> list = monitors();
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        rect = getScreenRect();
        return false;
    }
    rect = workArea ? list[static_cast<size_t>(index)].workArea : list[static_cast<size_t>(index)].bounds;
    return true;
}

int32_t UDesktop::getMonitorIndexAt(platform::Point point) const
{
    const std::vector<platform::Display::Monitor> list = monitors();
    if (list.size() < 2)
        return 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].bounds.contains(point))
            return static_cast<int32_t>(i);
    return 0;
}

bool UDesktop::getMonitorRectAt(platform::Point point, platform::Rect& rect, int32_t inset) const
{
    for (const auto& monitor : monitors()) {
        if (!monitor.bounds.contains(point))
            continue;
        rect = {monitor.bounds.x + inset, monitor.bounds.y + inset, std::max(0, monitor.bounds.width - 2 * inset),
                std::max(0, monitor.bounds.height - 2 * inset)};
        return true;
    }
    return false;
}

void UDesktop::updateFrame()
{
    const platform::Rect screen = getScreenRect();
    UWindow::setFrame(platform::Rect{0, 0, screen.width, screen.height});
}

void UDesktop::displayChanged()
{
    updateFrame();
    UOffscreen::recreateSharedBitmap();
}

void UDesktop::keyPressed()
{
    for (const auto& plane : m_planes)
        for (UWindow* window : plane)
            if (UToolTips* tips = window->existingToolTips())
                tips->relayKey();
}

UScreen* UDesktop::createScreen()
{
    return new UScreen(*this);
}

// --- the desktop service

namespace udesktop_detail {

struct ViewAt {
    UView* view;
    platform::Point local;
};

// Every shown view holding the point, covered or not, in drawing order (the topmost last).
void collectEveryViewAt(UView* view, platform::Point local, std::vector<ViewAt>& found)
{
    if (!view->isVisible() || !view->bounds().contains(local))
        return;
    found.push_back({view, local});
    for (UView* subview : view->subviews()) {
        Orvantide::Point inside{local.x, local.y};
        subview->parentToLocal(inside);
        collectEveryViewAt(subview, {inside.x, inside.y}, found);
    }
}

} // namespace udesktop_detail

bool UDesktop::describeControlAt(platform::Point screen, UValue*& value, std::string& name) const
{
    UWindow* window = findWindowAt(screen);
    if (!window)
        return false;
    Orvantide::Point local{screen.x, screen.y};
    window->screenToLocal(local);
    std::vector<udesktop_detail::ViewAt> views;
    udesktop_detail::collectEveryViewAt(window, {local.x, local.y}, views);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        UValue* found = nullptr;
        std::string text;
        // Only controls that take gestures: a read-out over a knob names the knob.
        if (it->view->describeControl({it->local.x, it->local.y}, true, found, text) && found) {
            value = found;
            name = std::move(text);
            return true;
        }
    }
    return false;
}

bool UDesktop::describeControlUnderMouse(UValue*& value, std::string& name) const
{
    UController* controller = UController::instance();
    if (!controller || &controller->desktop() != this)
        return false;
    return describeControlAt(controller->display().mousePosition(), value, name);
}

Orvantide::tresult UDesktop::Service::queryInterface(const Orvantide::TUID queried, void** obj)
{
    if (!obj)
        return Orvantide::kInvalidArgument;
    if (Orvantide::sameIid(queried, IDesktopService::iid) || Orvantide::sameIid(queried, kHostClassId) ||
        Orvantide::sameIid(queried, Orvantide::FUnknown::iid)) {
        *obj = static_cast<IDesktopService*>(this);
        return Orvantide::kResultOk;
    }
    *obj = nullptr;
    return Orvantide::kNoInterface;
}

UValue* UDesktop::Service::getValueUnderMouse()
{
    UValue* value = nullptr;
    std::string name;
    return describeControlUnderMouse(value, name) == 0 ? value : nullptr;
}

UWindow* UDesktop::Service::getFrontDocumentWindow()
{
    return m_desktop.front(kDocument);
}

UWindow* UDesktop::Service::getFrontPanel()
{
    return m_desktop.front(kPanel);
}

int32_t UDesktop::Service::describeControlUnderMouse(UValue*& value, std::string& text)
{
    value = nullptr;
    text.clear();
    UValue* found = nullptr;
    std::string name;
    if (!m_desktop.describeControlUnderMouse(found, name))
        return 1;
    // The proxy keeps following the control's value, and lets go of it when it goes.
    value = new UValueProxy(found);
    text = std::move(name);
    return 0;
}

// --- the transport's time displays

void UDesktop::redrawTimeDisplays()
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    UDesktop& desktop = controller->desktop();
    for (int32_t plane = 0; plane < kPlaneCount; ++plane) {
        if (plane == kModal)
            continue;
        for (UWindow* window : desktop.windows(plane))
            if (window->isOpen())
                window->invalidate();
    }
}

void UDesktop::installTimeDisplayRedraw()
{
    setRedrawTimeDisplaysHook(&UDesktop::redrawTimeDisplays);
}

namespace udesktop_startup {

bool installDesktopServices()
{
    UDesktop::installTimeDisplayRedraw();
    (void)UOffscreen::createSharedBitmap();
    return true;
}

bool removeDesktopServices()
{
    setRedrawTimeDisplaysHook(nullptr);
    UOffscreen::deleteSharedBitmap();
    return true;
}

Orvantide::FUnknown* runningDesktopService()
{
    UController* controller = UController::instance();
    return controller ? &controller->desktop().service() : nullptr;
}

void registerDesktopService()
{
    (void)registerHostClass(FUID(0x207C074Cu, 0x532441C3u, 0x8979A6F7u, 0x6DA5024Du), &runningDesktopService);
}

const int32_t s_desktopServiceClass = registerStartupFunction(0, &registerDesktopService);
const FInitializer s_desktopStartup(&installDesktopServices, "UDesktop");
const FTerminator s_desktopShutdown(&removeDesktopServices, "UDesktop");

} // namespace udesktop_startup

// --- point helpers

namespace upoint {

bool pointInRect(const Orvantide::Point& point, const platform::Rect& rect)
{
    return rect.contains({point.x, point.y});
}

double distanceTo(const Orvantide::Point& from, const Orvantide::Point& to)
{
    return std::hypot(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
}

double angleTo(const Orvantide::Point& from, const Orvantide::Point& to)
{
    // Both components: a slope alone cannot tell left from right, nor survive a vertical line.
    return std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x);
}

Orvantide::Point projectOnto(const Orvantide::Point& point, const Orvantide::Point& direction)
{
    const double dx = direction.x;
    const double dy = direction.y;
    double divisor = dx * dx + dy * dy;
    if (divisor == 0.0)
        divisor = 1.0;
    const double c = (point.x * dx + point.y * dy) / divisor;
    return {static_cast<int32_t>(c * dx), static_cast<int32_t>(c * dy)};
}

double length(const Orvantide::Point& point)
{
    return std::hypot(static_cast<double>(point.x), static_cast<double>(point.y));
}

} // namespace upoint
