#include "platform/mdi.h"

#include <algorithm>
#include <cmath>

#include "platform/keys.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr Color kMdiFrameColor = 0xffc0c0c0;
constexpr Color kMdiActiveCaption = 0xff000080;
constexpr Color kMdiInactiveCaption = 0xff808080;
constexpr Color kMdiCaptionText = 0xffffffff;
constexpr Color kMdiButtonFace = 0xffd4d0c8;
constexpr Color kMdiButtonShadow = 0xff404040;
constexpr int32_t kMdiCornerZone = 2 * MdiLayer::kBorder;

Rect mdiInflated(const Rect& rect, const MdiBorders& b)
{
    return {rect.x - b.left, rect.y - b.top, rect.width + b.left + b.right, rect.height + b.top + b.bottom};
}

int32_t mdiIsqrt(int32_t n)
{
    int32_t root = int32_t(std::sqrt(double(n)));
    while (root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    return std::max(root, 1);
}

} // namespace

MdiLayer::MdiLayer(Rect area, MdiListener* listener) : m_area(area), m_listener(listener) {}

MdiBorders MdiLayer::borders()
{
    return {kBorder, kBorder + kCaption, kBorder, kBorder};
}

void MdiLayer::setMaximumClientSize(Size size)
{
    m_maxClient = {std::clamp<int32_t>(size.width, 1, Surface::kMaxSurfaceSide),
                   std::clamp<int32_t>(size.height, 1, Surface::kMaxSurfaceSide)};
}

MdiLayer::Window* MdiLayer::find(MdiWindowId window)
{
    for (std::vector<Window>* list : {&m_windows, &m_hidden})
        for (Window& w : *list)
            if (w.id == window)
                return &w;
    return nullptr;
}

const MdiLayer::Window* MdiLayer::find(MdiWindowId window) const
{
    for (const std::vector<Window>* list : {&m_windows, &m_hidden})
        for (const Window& w : *list)
            if (w.id == window)
                return &w;
    return nullptr;
}

bool MdiLayer::isShown(MdiWindowId window) const
{
    return std::any_of(m_windows.begin(), m_windows.end(), [window](const Window& w) { return w.id == window; });
}

bool MdiLayer::setShown(MdiWindowId window, bool shown)
{
    std::vector<Window>& from = shown ? m_hidden : m_windows;
    std::vector<Window>& to = shown ? m_windows : m_hidden;
    auto it = std::find_if(from.begin(), from.end(), [window](const Window& w) { return w.id == window; });
    if (it == from.end())
        return find(window) != nullptr;
    if (!shown) {
        damage(frameOf(*it));
        if (m_track.window == window)
            m_track = {};
    }
    Window moved = std::move(*it);
    from.erase(it);
    to.push_back(std::move(moved));
    layoutMinimized();
    if (shown) {
        damage(frameOf(m_windows.back()));
        setActive(window);
    } else if (m_active == window) {
        setActive(m_windows.empty() ? 0 : m_windows.back().id);
    }
    return true;
}

bool MdiLayer::isWindow(MdiWindowId window) const
{
    return find(window) != nullptr;
}

std::vector<MdiWindowId> MdiLayer::windows() const
{
    std::vector<MdiWindowId> ids;
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        ids.push_back(it->id);
    return ids;
}

Size MdiLayer::clampSize(const Window& window, Size size) const
{
    size.width = std::min({size.width, window.maximum.width, m_maxClient.width});
    size.height = std::min({size.height, window.maximum.height, m_maxClient.height});
    size.width = std::max({size.width, window.minimum.width, 1});
    size.height = std::max({size.height, window.minimum.height, 1});
    return size;
}

bool MdiLayer::place(Window& window, Rect client)
{
    if (client.width != window.buffer.width() || client.height != window.buffer.height()) {
        if (!window.buffer.resize(client.width, client.height))
            return false;
    }
    window.client = client;
    return true;
}

MdiWindowId MdiLayer::createWindow(Rect client, std::string_view title, uint32_t styleFlags, bool shown)
{
    if (client.isEmpty())
        client = {50, 50, 450, 350};
    Window window;
    window.id = m_next;
    window.title.assign(title);
    window.style = styleFlags;
    const Size size = clampSize(window, {client.width, client.height});
    client.width = size.width;
    client.height = size.height;
    if (!place(window, client))
        return 0;
    window.restored = client;
    ++m_next;
    if (!shown) {
        m_hidden.push_back(std::move(window));
        return m_hidden.back().id;
    }
    const MdiWindowId maximized = maximizedWindow();
    m_windows.push_back(std::move(window));
    damage(frameOf(m_windows.back()));
    setActive(m_windows.back().id);
    // A maximised window hands the maximised state on, as the active one is the one that fills.
    if (maximized != 0) {
        restore(maximized);
        maximize(m_windows.back().id);
    }
    return m_windows.back().id;
}

void MdiLayer::destroyWindow(MdiWindowId window)
{
    auto hidden = std::find_if(m_hidden.begin(), m_hidden.end(), [window](const Window& w) { return w.id == window; });
    if (hidden != m_hidden.end()) {
        m_hidden.erase(hidden);
        return;
    }
    auto it = std::find_if(m_windows.begin(), m_windows.end(), [window](const Window& w) { return w.id == window; });
    if (it == m_windows.end())
        return;
    damage(frameOf(*it));
    m_windows.erase(it);
    if (m_track.window == window)
        m_track = {};
    layoutMinimized();
    if (m_active == window) {
        m_active = 0;
        setActive(m_windows.empty() ? 0 : m_windows.back().id);
    }
}

bool MdiLayer::setTitle(MdiWindowId window, std::string_view title)
{
    Window* w = find(window);
    if (!w)
        return false;
    w->title.assign(title);
    return true;
}

std::string MdiLayer::title(MdiWindowId window) const
{
    const Window* w = find(window);
    return w ? w->title : std::string();
}

std::string MdiLayer::frameTitle(std::string_view displayName) const
{
    std::string text(displayName);
    if (const Window* w = find(maximizedWindow()))
        text += " - [" + w->title + "]";
    return text;
}

void MdiLayer::setIcon(const Surface& icon)
{
    m_icon = icon;
    damageAll();
}

bool MdiLayer::setClientRect(MdiWindowId window, Rect client)
{
    Window* w = find(window);
    if (!w)
        return false;
    const Size size = clampSize(*w, {client.width, client.height});
    client.width = size.width;
    client.height = size.height;
    if (w->state != ShowState::Normal) {
        w->restored = client;
        notifyPlacement(window);
        return true;
    }
    damage(frameOf(*w));
    if (!place(*w, client))
        return false;
    damage(frameOf(*w));
    w->restored = client;
    notifyPlacement(window);
    return true;
}

Rect MdiLayer::clientRect(MdiWindowId window) const
{
    const Window* w = find(window);
    return w ? w->client : Rect{};
}

Rect MdiLayer::frameRect(MdiWindowId window) const
{
    const Window* w = find(window);
    return w ? frameOf(*w) : Rect{};
}

Rect MdiLayer::frameOf(const Window& window) const
{
    switch (window.state) {
    case ShowState::Maximized:
        return {0, 0, m_area.width, m_area.height};
    case ShowState::Minimized:
        return window.client;   // the caption bar; layoutMinimized places it
    default:
        return mdiInflated(window.client, borders());
    }
}

Rect MdiLayer::captionOf(const Window& window) const
{
    if (window.state == ShowState::Maximized)
        return {};
    const Rect frame = frameOf(window);
    return {frame.x + kBorder, frame.y + kBorder, frame.width - 2 * kBorder, kCaption};
}

Rect MdiLayer::buttonRect(const Window& window, MdiPart part) const
{
    const Rect caption = captionOf(window);
    if (caption.isEmpty())
        return {};
    const int32_t top = caption.y + (kCaption - kButton) / 2;
    if (part == MdiPart::SystemMenu)
        return (window.style & kMdiSystemMenu) ? Rect{caption.x + 2, top, kButton, kButton} : Rect{};
    // From the right: close, maximise, minimise; a missing button leaves no gap.
    int32_t right = caption.right() - 2;
    const MdiPart order[] = {MdiPart::CloseButton, MdiPart::MaximizeButton, MdiPart::MinimizeButton};
    const uint32_t flags[] = {kMdiSystemMenu, kMdiMaximizeBox, kMdiMinimizeBox};
    for (int32_t i = 0; i < 3; ++i) {
        if (!(window.style & flags[i]))
            continue;
        const Rect box{right - kButton, top, kButton, kButton};
        if (order[i] == part)
            return box;
        right -= kButton + 2;
    }
    return {};
}

bool MdiLayer::moveTo(MdiWindowId window, Point frameTopLeft)
{
    Window* w = find(window);
    if (!w)
        return false;
    const MdiBorders b = borders();
    Rect frame = mdiInflated(w->state == ShowState::Normal ? w->client : w->restored, b);
    frame.x = frameTopLeft.x;
    frame.y = frameTopLeft.y;
    const Rect keep{kKeepVisible, kKeepVisible, m_area.width - 2 * kKeepVisible, m_area.height - 2 * kKeepVisible};
    if (frame.intersected(keep).isEmpty()) {
        // Back so that at least 50 pixels of the frame are inside the area.
        frame.x = std::clamp(frame.x, kKeepVisible - frame.width, std::max(m_area.width - kKeepVisible, kKeepVisible - frame.width));
        frame.y = std::clamp(frame.y, kKeepVisible - frame.height, std::max(m_area.height - kKeepVisible, kKeepVisible - frame.height));
    }
    frame.x = std::max(frame.x, 0);
    frame.y = std::max(frame.y, 0);
    const Rect client{frame.x + b.left, frame.y + b.top, frame.width - b.left - b.right, frame.height - b.top - b.bottom};
    w->restored = client;
    if (w->state == ShowState::Normal) {
        damage(frameOf(*w));
        w->client = client;
        damage(frameOf(*w));
    }
    notifyPlacement(window);
    return true;
}

bool MdiLayer::setSizeLimits(MdiWindowId window, Size minimum, Size maximum)
{
    Window* w = find(window);
    if (!w)
        return false;
    w->minimum = {std::clamp<int32_t>(minimum.width, 0, Surface::kMaxSurfaceSide),
                  std::clamp<int32_t>(minimum.height, 0, Surface::kMaxSurfaceSide)};
    w->maximum = {std::clamp<int32_t>(maximum.width <= 0 ? Surface::kMaxSurfaceSide : maximum.width, 1, Surface::kMaxSurfaceSide),
                  std::clamp<int32_t>(maximum.height <= 0 ? Surface::kMaxSurfaceSide : maximum.height, 1, Surface::kMaxSurfaceSide)};
    if (w->state == ShowState::Maximized)
        return true;
    return setClientRect(window, w->state == ShowState::Normal ? w->client : w->restored);
}

Surface* MdiLayer::backBuffer(MdiWindowId window)
{
    Window* w = find(window);
    return w ? &w->buffer : nullptr;
}

ShowState MdiLayer::state(MdiWindowId window) const
{
    const Window* w = find(window);
    return w ? w->state : ShowState::Hidden;
}

MdiWindowId MdiLayer::maximizedWindow() const
{
    for (const Window& w : m_windows)
        if (w.state == ShowState::Maximized)
            return w.id;
    return 0;
}

bool MdiLayer::minimize(MdiWindowId window)
{
    Window* w = find(window);
    if (!w)
        return false;
    if (w->state == ShowState::Minimized)
        return true;
    damageAll();
    if (w->state == ShowState::Maximized && !place(*w, w->restored))
        return false;
    w->state = ShowState::Minimized;
    layoutMinimized();
    notifyPlacement(window);
    return true;
}

bool MdiLayer::maximize(MdiWindowId window)
{
    Window* w = find(window);
    if (!w)
        return false;
    if (w->state == ShowState::Maximized)
        return true;
    const MdiWindowId other = maximizedWindow();
    if (other != 0)
        restore(other);
    w = find(window);
    const Rect fill{0, 0, std::min(m_area.width, m_maxClient.width), std::min(m_area.height, m_maxClient.height)};
    const ShowState before = w->state;
    damageAll();
    if (!place(*w, {fill.x, fill.y, std::max(fill.width, 1), std::max(fill.height, 1)}))
        return false;
    w->state = ShowState::Maximized;
    if (before == ShowState::Minimized)
        layoutMinimized();
    activate(window);
    notifyPlacement(window);
    return true;
}

bool MdiLayer::restore(MdiWindowId window)
{
    Window* w = find(window);
    if (!w)
        return false;
    if (w->state == ShowState::Normal)
        return true;
    const ShowState before = w->state;
    damageAll();
    if (!place(*w, w->restored))
        return false;
    w->state = ShowState::Normal;
    if (before == ShowState::Minimized)
        layoutMinimized();
    notifyPlacement(window);
    return true;
}

void MdiLayer::setArea(Rect area)
{
    m_area = area;
    damageAll();
    for (Window& w : m_windows) {
        if (w.state == ShowState::Maximized) {
            (void)place(w, {0, 0, std::clamp(area.width, 1, m_maxClient.width), std::clamp(area.height, 1, m_maxClient.height)});
            notifyPlacement(w.id);
        }
    }
    layoutMinimized();
}

void MdiLayer::layoutMinimized()
{
    // Captions fill the bottom row from the left, then the row above it, in creation order.
    const int32_t height = kCaption + 2 * kBorder;
    const int32_t perRow = std::max(1, m_area.width / kMinimizedWidth);
    std::vector<Window*> minimized;
    for (Window& w : m_windows)
        if (w.state == ShowState::Minimized)
            minimized.push_back(&w);
    std::sort(minimized.begin(), minimized.end(), [](const Window* a, const Window* b) { return a->id < b->id; });
    for (size_t i = 0; i < minimized.size(); ++i) {
        const int32_t column = int32_t(i) % perRow;
        const int32_t row = int32_t(i) / perRow;
        minimized[i]->client = {column * kMinimizedWidth, m_area.height - (row + 1) * height, kMinimizedWidth, height};
    }
}

void MdiLayer::raise(MdiWindowId window)
{
    auto it = std::find_if(m_windows.begin(), m_windows.end(), [window](const Window& w) { return w.id == window; });
    if (it == m_windows.end() || it + 1 == m_windows.end())
        return;
    damage(frameOf(*it));
    Window moved = std::move(*it);
    m_windows.erase(it);
    m_windows.push_back(std::move(moved));
}

void MdiLayer::setActive(MdiWindowId window)
{
    if (m_active == window)
        return;
    const MdiWindowId previous = m_active;
    // The captions change colour.
    if (const Window* w = find(previous))
        damage(frameOf(*w));
    if (const Window* w = find(window))
        damage(frameOf(*w));
    m_active = window;
    if (m_listener)
        m_listener->mdiActivated(window, previous);
}

void MdiLayer::damage(const Rect& rect)
{
    m_damage = m_damage.united(rect.intersected({0, 0, m_area.width, m_area.height}));
}

void MdiLayer::damageAll()
{
    m_damage = {0, 0, m_area.width, m_area.height};
}

Rect MdiLayer::takeDamage()
{
    const Rect taken = m_damage;
    m_damage = {};
    return taken;
}

void MdiLayer::notifyPlacement(MdiWindowId window)
{
    if (m_listener)
        m_listener->mdiPlacementChanged(window);
}

bool MdiLayer::activate(MdiWindowId window)
{
    if (!isShown(window))
        return false;
    raise(window);
    setActive(window);
    return true;
}

bool MdiLayer::activateNext()
{
    if (m_windows.size() < 2)
        return false;
    // The front window goes to the back; the one behind it comes forward.
    const MdiWindowId current = m_windows.back().id;
    const bool wasMaximized = m_windows.back().state == ShowState::Maximized;
    damageAll();
    Window moved = std::move(m_windows.back());
    m_windows.pop_back();
    m_windows.insert(m_windows.begin(), std::move(moved));
    const MdiWindowId next = m_windows.back().id;
    setActive(next);
    if (wasMaximized) {
        restore(current);
        maximize(next);
    }
    return true;
}

std::vector<MdiWindowId> MdiLayer::inStackingOrder(const std::vector<MdiWindowId>& list,
                                                  const std::vector<MdiWindowId>& exclude) const
{
    std::vector<MdiWindowId> ordered;
    for (MdiWindowId id : windows()) {
        const Window* w = find(id);
        if (w->state != ShowState::Minimized && std::find(list.begin(), list.end(), id) != list.end() &&
            std::find(exclude.begin(), exclude.end(), id) == exclude.end())
            ordered.push_back(id);
    }
    return ordered;
}

int32_t MdiLayer::tile(bool horizontal, std::vector<MdiWindowId> list, const std::vector<MdiWindowId>& exclude)
{
    if (list.empty())
        list = windows();
    const int32_t listed = int32_t(list.size());
    if (listed == 0 || listed > kMaxArranged)
        return listed;
    damageAll();
    std::vector<Window*> tiled;
    for (MdiWindowId id : inStackingOrder(list, exclude))
        tiled.push_back(find(id));
    if (tiled.empty())
        return listed;
    const MdiWindowId maximized = maximizedWindow();
    if (maximized != 0)
        restore(maximized);
    // Room above the minimised captions.
    int32_t height = m_area.height;
    for (const Window& w : m_windows)
        if (w.state == ShowState::Minimized)
            height = std::min(height, w.client.y);
    const int32_t count = int32_t(tiled.size());
    // Horizontal tiling makes wide windows one above another in mdiIsqrt(n) columns; vertical the
    // same turned: tall windows side by side in mdiIsqrt(n) rows. Leftover windows go to the last
    // columns (rows), one each.
    const int32_t lanes = mdiIsqrt(count);
    const int32_t perLane = count / lanes;
    const int32_t extra = count % lanes;
    const int32_t across = horizontal ? m_area.width : height;
    const int32_t along = horizontal ? height : m_area.width;
    const MdiBorders b = borders();
    int32_t index = 0;
    for (int32_t lane = 0; lane < lanes; ++lane) {
        const int32_t inLane = perLane + (lane >= lanes - extra ? 1 : 0);
        const int32_t laneStart = across * lane / lanes;
        const int32_t laneEnd = across * (lane + 1) / lanes;
        for (int32_t slot = 0; slot < inLane; ++slot, ++index) {
            const int32_t start = along * slot / inLane;
            const int32_t end = along * (slot + 1) / inLane;
            Rect frame = horizontal ? Rect{laneStart, start, laneEnd - laneStart, end - start}
                                    : Rect{start, laneStart, end - start, laneEnd - laneStart};
            Window& w = *tiled[size_t(index)];
            const Rect client{frame.x + b.left, frame.y + b.top, frame.width - b.left - b.right,
                              frame.height - b.top - b.bottom};
            setClientRect(w.id, client);
            Window* again = find(w.id);
            again->client.x = client.x;
            again->client.y = client.y;
            again->restored = again->client;
        }
    }
    return listed;
}

int32_t MdiLayer::cascade(std::vector<MdiWindowId> list, const std::vector<MdiWindowId>& exclude)
{
    if (list.empty())
        list = windows();
    const int32_t listed = int32_t(list.size());
    if (listed == 0 || listed > kMaxArranged)
        return listed;
    damageAll();
    // From the back, so that the front window ends on top with the largest offset.
    std::vector<MdiWindowId> cascaded = inStackingOrder(list, exclude);
    std::reverse(cascaded.begin(), cascaded.end());
    if (cascaded.empty())
        return listed;
    const MdiWindowId maximized = maximizedWindow();
    if (maximized != 0)
        restore(maximized);
    const MdiBorders b = borders();
    const Size frameSize{std::max(m_area.width * 3 / 4, 1), std::max(m_area.height * 3 / 4, 1)};
    // Offsets start again at the corner when the next frame would leave the area.
    const int32_t steps = std::max(1, (m_area.height - frameSize.height) / kCascadeStep + 1);
    for (size_t i = 0; i < cascaded.size(); ++i) {
        Window* w = find(cascaded[i]);
        const int32_t offset = int32_t(i % size_t(steps)) * kCascadeStep;
        Size client{w->client.width, w->client.height};
        if (w->style & kMdiSizable)
            client = {frameSize.width - b.left - b.right, frameSize.height - b.top - b.bottom};
        setClientRect(w->id, {offset + b.left, offset + b.top, client.width, client.height});
        w = find(cascaded[i]);
        w->client.x = offset + b.left;
        w->client.y = offset + b.top;
        w->restored = w->client;
        raise(w->id);
    }
    setActive(m_windows.back().id);
    return listed;
}

MdiHit MdiLayer::hitTest(Point area) const
{
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        const Window& w = *it;
        const Rect frame = frameOf(w);
        if (!frame.contains(area))
            continue;
        MdiHit hit{w.id, MdiPart::None, {area.x - w.client.x, area.y - w.client.y}};
        if (w.state == ShowState::Maximized) {
            hit.part = MdiPart::Client;
            return hit;
        }
        for (MdiPart part : {MdiPart::SystemMenu, MdiPart::MinimizeButton, MdiPart::MaximizeButton, MdiPart::CloseButton}) {
            if (buttonRect(w, part).contains(area)) {
                hit.part = part;
                return hit;
            }
        }
        if (w.state == ShowState::Minimized) {
            hit.part = MdiPart::Caption;
            return hit;
        }
        if (captionOf(w).contains(area)) {
            hit.part = MdiPart::Caption;
            return hit;
        }
        if (w.client.contains(area)) {
            const Rect grip{w.client.right() - kGrip, w.client.bottom() - kGrip, kGrip, kGrip};
            const bool hasGrip = (w.style & (kMdiSizable | kMdiGrip)) == (kMdiSizable | kMdiGrip);
            hit.part = hasGrip && grip.contains(area) ? MdiPart::Grip : MdiPart::Client;
            return hit;
        }
        if (!(w.style & kMdiSizable))
            return hit;   // a fixed border only activates
        const bool left = area.x < frame.x + kMdiCornerZone;
        const bool right = area.x >= frame.right() - kMdiCornerZone;
        const bool top = area.y < frame.y + kMdiCornerZone;
        const bool bottom = area.y >= frame.bottom() - kMdiCornerZone;
        if (top && left)
            hit.part = MdiPart::BorderTopLeft;
        else if (top && right)
            hit.part = MdiPart::BorderTopRight;
        else if (bottom && left)
            hit.part = MdiPart::BorderBottomLeft;
        else if (bottom && right)
            hit.part = MdiPart::BorderBottomRight;
        else if (left)
            hit.part = MdiPart::BorderLeft;
        else if (right)
            hit.part = MdiPart::BorderRight;
        else if (top)
            hit.part = MdiPart::BorderTop;
        else
            hit.part = MdiPart::BorderBottom;
        return hit;
    }
    return {};
}

std::vector<Rect> MdiLayer::maximizedButtons(Rect strip) const
{
    if (maximizedWindow() == 0)
        return {Rect{}, Rect{}, Rect{}};
    const int32_t top = strip.y + (strip.height - kButton) / 2;
    const int32_t right = strip.right() - 2;
    return {Rect{right - 3 * kButton - 4, top, kButton, kButton}, Rect{right - 2 * kButton - 2, top, kButton, kButton},
            Rect{right - kButton, top, kButton, kButton}};
}

MdiHit MdiLayer::mouseDown(Point area, MouseButton button)
{
    const MdiHit hit = hitTest(area);
    if (hit.window == 0)
        return hit;
    activate(hit.window);
    if (button != MouseButton::Left)
        return hit;
    const Window& w = *find(hit.window);
    m_track = {};
    switch (hit.part) {
    case MdiPart::Caption:
        if (w.state == ShowState::Normal)
            m_track = {TrackMode::Move, hit.window, hit.part, area, frameOf(w)};
        break;
    case MdiPart::SystemMenu:
        if (m_listener)
            m_listener->mdiSystemMenu(hit.window, area);
        break;
    case MdiPart::MinimizeButton:
    case MdiPart::MaximizeButton:
    case MdiPart::CloseButton:
        m_track = {TrackMode::Button, hit.window, hit.part, area, frameOf(w)};
        break;
    case MdiPart::Client:
    case MdiPart::None:
        break;
    default:   // borders and the grip
        if (w.state == ShowState::Normal && (w.style & kMdiSizable))
            m_track = {TrackMode::Size, hit.window, hit.part, area, frameOf(w)};
        break;
    }
    return hit;
}

void MdiLayer::sizeFrom(Window& window, MdiPart part, Point delta, const Rect& startFrame)
{
    int32_t left = startFrame.x;
    int32_t top = startFrame.y;
    int32_t right = startFrame.right();
    int32_t bottom = startFrame.bottom();
    const bool movesLeft = part == MdiPart::BorderLeft || part == MdiPart::BorderTopLeft || part == MdiPart::BorderBottomLeft;
    const bool movesRight = part == MdiPart::BorderRight || part == MdiPart::BorderTopRight ||
                            part == MdiPart::BorderBottomRight || part == MdiPart::Grip;
    const bool movesTop = part == MdiPart::BorderTop || part == MdiPart::BorderTopLeft || part == MdiPart::BorderTopRight;
    const bool movesBottom = part == MdiPart::BorderBottom || part == MdiPart::BorderBottomLeft ||
                             part == MdiPart::BorderBottomRight || part == MdiPart::Grip;
    if (movesLeft)
        left += delta.x;
    if (movesRight)
        right += delta.x;
    if (movesTop)
        top += delta.y;
    if (movesBottom)
        bottom += delta.y;
    const MdiBorders b = borders();
    const Size size = clampSize(window, {right - left - b.left - b.right, bottom - top - b.top - b.bottom});
    // The edge that does not move keeps its place when the size is clamped.
    const int32_t frameWidth = size.width + b.left + b.right;
    const int32_t frameHeight = size.height + b.top + b.bottom;
    if (movesLeft)
        left = right - frameWidth;
    if (movesTop)
        top = bottom - frameHeight;
    (void)setClientRect(window.id, {left + b.left, top + b.top, size.width, size.height});
}

MdiHit MdiLayer::mouseMove(Point area)
{
    if (m_track.mode == TrackMode::None)
        return hitTest(area);
    Window* w = find(m_track.window);
    if (!w) {
        m_track = {};
        return hitTest(area);
    }
    const Point delta{area.x - m_track.start.x, area.y - m_track.start.y};
    if (m_track.mode == TrackMode::Move)
        moveTo(w->id, {m_track.startFrame.x + delta.x, m_track.startFrame.y + delta.y});
    else if (m_track.mode == TrackMode::Size)
        sizeFrom(*w, m_track.part, delta, m_track.startFrame);
    return {m_track.window, m_track.part, {area.x - w->client.x, area.y - w->client.y}};
}

MdiHit MdiLayer::mouseUp(Point area, MouseButton button)
{
    const Track track = m_track;
    if (button == MouseButton::Left)
        m_track = {};
    const MdiHit hit = hitTest(area);
    if (button != MouseButton::Left || track.mode != TrackMode::Button || hit.window != track.window ||
        hit.part != track.part)
        return hit;
    switch (track.part) {
    case MdiPart::MinimizeButton:
        if (state(track.window) == ShowState::Minimized)
            restore(track.window);
        else
            minimize(track.window);
        break;
    case MdiPart::MaximizeButton:
        if (state(track.window) == ShowState::Maximized)
            restore(track.window);
        else
            maximize(track.window);
        break;
    case MdiPart::CloseButton:
        if (m_listener)
            m_listener->mdiCloseRequested(track.window);
        break;
    default:
        break;
    }
    return hit;
}

bool MdiLayer::handleKey(uint8_t keyCode, uint32_t modifiers)
{
    if ((modifiers & (kModCtrl | kModAlt | kModMeta)) != kModCtrl || m_active == 0)
        return false;
    if (keyCode == UKeyCode::kF1 + 3) {
        if (m_listener)
            m_listener->mdiCloseRequested(m_active);
        return true;
    }
    if (keyCode == UKeyCode::kF1 + 5)
        return activateNext();
    return false;
}

void subtractRect(std::vector<Rect>& rects, const Rect& cut)
{
    std::vector<Rect> kept;
    for (const Rect& r : rects) {
        const Rect common = r.intersected(cut);
        if (common.isEmpty()) {
            kept.push_back(r);
            continue;
        }
        if (common.y > r.y)
            kept.push_back({r.x, r.y, r.width, common.y - r.y});
        if (common.bottom() < r.bottom())
            kept.push_back({r.x, common.bottom(), r.width, r.bottom() - common.bottom()});
        if (common.x > r.x)
            kept.push_back({r.x, common.y, common.x - r.x, common.height});
        if (common.right() < r.right())
            kept.push_back({common.right(), common.y, r.right() - common.right(), common.height});
    }
    rects = std::move(kept);
}


void MdiLayer::drawWindow(Surface& target, const Window& w, const Rect& clip, const Font* font) const
{
    const auto fill = [&](const Rect& local, Color color) {
        const Rect part = Rect{local.x + m_area.x, local.y + m_area.y, local.width, local.height}.intersected(clip);
        if (!part.isEmpty())
            fillRect(target, part, color);
    };
    if (w.state != ShowState::Maximized) {
        fill(frameOf(w), kMdiFrameColor);
        const Rect caption = captionOf(w);
        fill(caption, w.id == m_active ? kMdiActiveCaption : kMdiInactiveCaption);
        for (MdiPart part : {MdiPart::SystemMenu, MdiPart::MinimizeButton, MdiPart::MaximizeButton, MdiPart::CloseButton}) {
            const Rect box = buttonRect(w, part);
            if (box.isEmpty())
                continue;
            fill(box, kMdiButtonFace);
            if (part == MdiPart::SystemMenu && !m_icon.isEmpty()) {
                Painter painter(target);
                painter.setClip(clip);
                painter.blend({box.x + m_area.x, box.y + m_area.y, box.width, box.height}, m_icon, m_icon.bounds(), 255);
                continue;
            }
            fill({box.x + 4, box.bottom() - 5, box.width - 8, 2}, kMdiButtonShadow);
        }
        if (font && font->isOpen() && !w.title.empty()) {
            const Rect sys = buttonRect(w, MdiPart::SystemMenu);
            const int32_t x = (sys.isEmpty() ? caption.x + 4 : sys.right() + 4) + m_area.x;
            const FontMetrics metrics = font->metrics();
            const int32_t baseline = caption.y + m_area.y + (kCaption + metrics.ascent - metrics.descent) / 2;
            const Rect textClip =
                Rect{caption.x + m_area.x, caption.y + m_area.y, caption.width, caption.height}.intersected(clip);
            if (!textClip.isEmpty())
                font->draw(target, x, baseline, w.title, kMdiCaptionText, &textClip);
        }
    }
    if (w.state == ShowState::Minimized)
        return;
    const Rect place{w.client.x + m_area.x, w.client.y + m_area.y, w.client.width, w.client.height};
    const Rect shown = place.intersected(clip);
    if (!shown.isEmpty())
        copyRect(target, shown.x, shown.y, w.buffer, {shown.x - place.x, shown.y - place.y, shown.width, shown.height});
    if ((w.style & (kMdiSizable | kMdiGrip)) == (kMdiSizable | kMdiGrip)) {
        const Rect grip{w.client.right() - kGrip, w.client.bottom() - kGrip, kGrip, kGrip};
        fill(grip, kMdiButtonFace);
        for (int32_t i = 3; i < kGrip; i += 4)
            fill({grip.right() - i, grip.bottom() - 2, i - 1, 1}, kMdiButtonShadow);
    }
}

void MdiLayer::compose(Surface& target, const Font* font, const Rect* clip) const
{
    Rect areaClip = m_area.intersected(target.bounds());
    if (clip)
        areaClip = areaClip.intersected({clip->x + m_area.x, clip->y + m_area.y, clip->width, clip->height});
    if (areaClip.isEmpty())
        return;
    // From the front: each window draws only what the windows before it left uncovered, so every
    // pixel is written once however many windows overlap.
    std::vector<Rect> uncovered{areaClip};
    for (auto it = m_windows.rbegin(); it != m_windows.rend() && !uncovered.empty(); ++it) {
        const Rect local = frameOf(*it);
        const Rect frame = Rect{local.x + m_area.x, local.y + m_area.y, local.width, local.height}.intersected(areaClip);
        if (frame.isEmpty())
            continue;
        for (const Rect& part : uncovered) {
            const Rect visible = part.intersected(frame);
            if (!visible.isEmpty())
                drawWindow(target, *it, visible, font);
        }
        subtractRect(uncovered, frame);
    }
    for (const Rect& part : uncovered)
        fillRect(target, part, m_background);
}

} // namespace platform
