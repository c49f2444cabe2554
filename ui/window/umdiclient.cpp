#include "ui/window/umdiclient.h"

#include <algorithm>

#include "ui/view/uscheme.h"
#include "ui/window/uplugview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowmessages.h"

UMdiClient::UMdiClient(platform::Display& display, platform::WindowId frame, int32_t stripHeight)
    : m_display(display), m_frame(frame), m_layer({}, this)
{
    m_baseTitle = display.title(frame);
    if (const platform::Surface* icon = display.windowIcon(frame))
        m_layer.setIcon(*icon);   // document windows show the frame's program icon
    updateArea(stripHeight);
}

UMdiClient::~UMdiClient() = default;

bool UMdiClient::frameAlive() const
{
    return m_frame != 0 && m_display.isWindow(m_frame);
}

void UMdiClient::updateArea(int32_t stripHeight)
{
    if (!frameAlive())
        return;
    m_strip = std::max(0, stripHeight);
    const platform::Rect frame = m_display.windowRect(m_frame);
    const platform::Rect area{0, m_strip, frame.width, std::max(0, frame.height - m_strip)};
    platform::Rect desktop;
    for (const platform::Rect& screen : m_display.screens())
        desktop = desktop.united(screen);
    if (!desktop.isEmpty())
        m_layer.setMaximumClientSize({desktop.width, desktop.height});
    if (area != m_layer.area())
        m_layer.setArea(area);
}

uint32_t UMdiClient::layerStyle(uint32_t windowStyle)
{
    uint32_t style = windowStyle & (platform::kMdiSizable | platform::kMdiMaximizeBox | platform::kMdiMinimizeBox |
                                    platform::kMdiGrip);
    // Every document window can be closed from its frame; the flags that ask for a caption only
    // decide what the window itself draws.
    style |= platform::kMdiSystemMenu;
    return style;
}

platform::MdiWindowId UMdiClient::add(UWindow& window, const platform::Rect& client, uint32_t style,
                                      const std::string& title)
{
    const platform::MdiWindowId id = m_layer.createWindow(client, title, layerStyle(style), false);
    if (id != 0)
        m_windows[id] = &window;
    return id;
}

void UMdiClient::remove(platform::MdiWindowId id)
{
    if (m_windows.erase(id) == 0)
        return;
    if (m_pressed == id)
        m_pressed = 0;
    const bool wasMaximized = m_layer.maximizedWindow() == id;
    m_layer.destroyWindow(id);
    updateFrameTitle();
    if (wasMaximized) {
        if (UController* controller = UController::instance())
            controller->paintFrame();
    } else {
        update();
    }
}

UWindow* UMdiClient::windowOf(platform::MdiWindowId id) const
{
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : it->second;
}

std::vector<platform::Rect> UMdiClient::visiblePart(platform::MdiWindowId id, const platform::Rect& rect) const
{
    if (!m_layer.isShown(id) || m_layer.state(id) == platform::ShowState::Minimized)
        return {};
    const platform::Rect client = m_layer.clientRect(id);
    std::vector<platform::Rect> parts{rect.intersected(client).intersected(
        {0, 0, m_layer.area().width, m_layer.area().height})};
    if (parts.front().isEmpty())
        return {};
    for (platform::MdiWindowId front : m_layer.windows()) {
        if (front == id)
            break;
        platform::subtractRect(parts, m_layer.frameRect(front));
    }
    return parts;
}

void UMdiClient::forwardMouse(UWindow& window, const platform::DisplayEvent& event, platform::Point client)
{
    platform::DisplayEvent local = event;
    // Layer windows have no native window of their own: their events carry none.
    local.window = window.nativeWindow();
    local.mouse.position = client;
    window.handleEvent(local);
}

bool UMdiClient::stripButtonPress(platform::Point point)
{
    const platform::MdiWindowId maximized = m_layer.maximizedWindow();
    if (maximized == 0)
        return false;
    const platform::Rect strip{0, 0, m_layer.area().width, m_strip};
    const std::vector<platform::Rect> buttons = m_layer.maximizedButtons(strip);
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].contains(point))
            continue;
        if (i == 0)
            (void)m_layer.minimize(maximized);
        else if (i == 1)
            (void)m_layer.restore(maximized);
        else
            mdiCloseRequested(maximized);
        return true;
    }
    return false;
}

bool UMdiClient::handleFrameEvent(const platform::DisplayEvent& event)
{
    using platform::EventType;
    if (!frameAlive() || event.window != m_frame)
        return false;
    const platform::Rect area = m_layer.area();
    const platform::Point point{event.mouse.position.x - area.x, event.mouse.position.y - area.y};
    switch (event.type) {
    case EventType::WindowResized:
        updateArea(m_strip);
        return false;
    case EventType::MouseDown: {
        if (event.mouse.position.y < area.y)
            return stripButtonPress(event.mouse.position);
        const platform::MdiHit hit = m_layer.mouseDown(point, event.mouse.button);
        update();
        if (hit.part == platform::MdiPart::Client)
            if (UWindow* window = windowOf(hit.window)) {
                m_pressed = hit.window;
                forwardMouse(*window, event, hit.client);
            }
        return hit.window != 0;
    }
    case EventType::MouseMove: {
        if (m_pressed) {
            const platform::Rect client = m_layer.clientRect(m_pressed);
            if (UWindow* window = windowOf(m_pressed))
                forwardMouse(*window, event, {point.x - client.x, point.y - client.y});
            return true;
        }
        const platform::MdiHit hit = m_layer.mouseMove(point);
        update();
        if (hit.part == platform::MdiPart::Client)
            if (UWindow* window = windowOf(hit.window))
                forwardMouse(*window, event, hit.client);
        return hit.window != 0;
    }
    case EventType::MouseUp: {
        if (m_pressed) {
            const platform::MdiWindowId pressed = m_pressed;
            m_pressed = 0;
            const platform::Rect client = m_layer.clientRect(pressed);
            if (UWindow* window = windowOf(pressed))
                forwardMouse(*window, event, {point.x - client.x, point.y - client.y});
            return true;
        }
        const platform::MdiHit hit = m_layer.mouseUp(point, event.mouse.button);
        update();
        return hit.window != 0;
    }
    case EventType::MouseWheel: {
        const platform::MdiHit hit = m_layer.hitTest(point);
        UWindow* window = windowOf(hit.window);
        if (!window || hit.part != platform::MdiPart::Client)
            return false;
        (void)UWindowMessages::wheelAt(*window, hit.client, event.mouse.wheelDeltaY);
        return true;
    }
    default:
        return false;
    }
}

void UMdiClient::drawInto(platform::Surface& frame)
{
    if (!m_font.isOpen()) {
        const UScheme& scheme = UScheme::defaultScheme();
        (void)m_font.open(scheme.fontFamily(UScheme::kMenuFont), scheme.fontSize(UScheme::kMenuFont));
    }
    m_layer.compose(frame, m_font.isOpen() ? &m_font : nullptr);
    (void)m_layer.takeDamage();
    const platform::Rect strip{0, 0, m_layer.area().width, m_strip};
    for (const platform::Rect& button : m_layer.maximizedButtons(strip)) {
        if (button.isEmpty())
            continue;
        platform::fillRect(frame, button, 0xff404040);
        platform::fillRect(frame, {button.x + 1, button.y + 1, button.width - 2, button.height - 2}, 0xffd4d0c8);
    }
}

void UMdiClient::update(const platform::Rect& dirty)
{
    if (!frameAlive())
        return;
    const platform::Rect damage = m_layer.takeDamage().united(dirty);
    if (damage.isEmpty())
        return;
    UPlugView::updateChildWindows();
    platform::Surface* surface = m_display.backBuffer(m_frame);
    if (!surface)
        return;
    if (!m_font.isOpen()) {
        const UScheme& scheme = UScheme::defaultScheme();
        (void)m_font.open(scheme.fontFamily(UScheme::kMenuFont), scheme.fontSize(UScheme::kMenuFont));
    }
    m_layer.compose(*surface, m_font.isOpen() ? &m_font : nullptr, &damage);
    const platform::Rect area = m_layer.area();
    (void)m_display.present(m_frame, {damage.x + area.x, damage.y + area.y, damage.width, damage.height});
}

void UMdiClient::updateFrameTitle()
{
    if (frameAlive())
        (void)m_display.setTitle(m_frame, m_layer.frameTitle(m_baseTitle));
}

void UMdiClient::mdiActivated(platform::MdiWindowId window, platform::MdiWindowId previous)
{
    if (UWindow* before = windowOf(previous))
        before->deactivated();
    if (UWindow* now = windowOf(window))
        now->activated();
    updateFrameTitle();
}

void UMdiClient::mdiCloseRequested(platform::MdiWindowId window)
{
    if (UWindow* target = windowOf(window))
        (void)target->close();
}

void UMdiClient::mdiPlacementChanged(platform::MdiWindowId window)
{
    const bool stripChanged = (m_layer.maximizedWindow() != 0) != m_stripButtonsShown;
    m_stripButtonsShown = m_layer.maximizedWindow() != 0;
    if (UWindow* target = windowOf(window))
        target->mdiPlacementChanged();
    updateFrameTitle();
    if (stripChanged)
        if (UController* controller = UController::instance())
            if (controller->getFrameWindow() == m_frame) {
                controller->paintFrame();
                return;
            }
    update();
}
