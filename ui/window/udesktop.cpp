#include "ui/window/udesktop.h"

#include <algorithm>

#include "ui/window/ucontroller.h"
#include "ui/window/umdiclient.h"
#include "ui/window/uwindow.h"

UDesktop::UDesktop() = default;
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

void UDesktop::add(UWindow* window, int32_t plane)
{
    if (!window || plane < 0 || plane >= kPlaneCount)
        return;
    remove(window);
    m_planes[static_cast<size_t>(plane)].insert(m_planes[static_cast<size_t>(plane)].begin(), window);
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

bool UDesktop::sendToBack(UWindow* window)
{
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
    for (int32_t i = 0; i < kPlaneCount; ++i)
        if (std::find(m_planes[static_cast<size_t>(i)].begin(), m_planes[static_cast<size_t>(i)].end(), window) !=
            m_planes[static_cast<size_t>(i)].end())
            return i;
    return -1;
}

UWindow* UDesktop::front(int32_t plane) const
{
    if (plane < 0 || plane >= kPlaneCount || m_planes[static_cast<size_t>(plane)].empty())
        return nullptr;
    return m_planes[static_cast<size_t>(plane)].front();
}

const std::vector<UWindow*>& UDesktop::windows(int32_t plane) const
{
    static const std::vector<UWindow*> s_none;
    return plane < 0 || plane >= kPlaneCount ? s_none : m_planes[static_cast<size_t>(plane)];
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
