#include "platform/menu.h"

#include <algorithm>

#include "platform/keys.h"

namespace platform {

std::atomic<bool> MenuTracker::s_tracking{false};

std::string menuShownText(std::string_view text, int32_t* markIndex)
{
    std::string shown;
    shown.reserve(text.size());
    int32_t mark = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '&') {
            shown += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '&') {
            shown += '&';
            ++i;
            continue;
        }
        // A single "&" marks what follows; a trailing one shows nothing.
        if (mark < 0 && i + 1 < text.size())
            mark = static_cast<int32_t>(shown.size());
    }
    if (markIndex)
        *markIndex = mark;
    return shown;
}

MenuLayout layoutMenu(const MenuList& menu, MenuPainter& painter, int32_t workAreaHeight)
{
    MenuLayout layout;
    layout.rects.resize(menu.entries.size());
    const int32_t limit = std::max(workAreaHeight - 2 * kMenuBorder, 1);
    if (menu.scrollHeight > 0) {
        // One column: the window shows as much of it as the scroll height and the area allow.
        int32_t y = 0;
        int32_t width = 1;
        for (size_t i = 0; i < menu.entries.size(); ++i) {
            Size size = painter.measureEntry(menu.entries[i]);
            size.width = std::max(size.width, 1);
            size.height = std::max(size.height, 1);
            layout.rects[i] = {kMenuBorder, kMenuBorder + y, size.width, size.height};
            y += size.height;
            width = std::max(width, size.width);
        }
        for (Rect& rect : layout.rects)
            rect.width = width;
        const int32_t shown = std::min(y, std::min(menu.scrollHeight, limit));
        layout.columns = menu.entries.empty() ? 0 : 1;
        layout.scrolls = shown < y;
        layout.size = {width + 2 * kMenuBorder, shown + 2 * kMenuBorder};
        return layout;
    }
    int32_t x = kMenuBorder;
    int32_t y = 0;
    int32_t columnWidth = 0;
    int32_t tallest = 0;
    size_t columnStart = 0;
    auto closeColumn = [&](size_t end) {
        for (size_t i = columnStart; i < end; ++i)
            layout.rects[i].width = columnWidth;
        x += columnWidth;
        tallest = std::max(tallest, y);
        ++layout.columns;
    };
    for (size_t i = 0; i < menu.entries.size(); ++i) {
        const MenuEntry& entry = menu.entries[i];
        Size size = painter.measureEntry(entry);
        size.width = std::max(size.width, 1);
        size.height = std::max(size.height, 1);
        const bool hasItems = i > columnStart;
        if (hasItems && (entry.columnBreak || y + size.height > limit)) {
            closeColumn(i);
            columnStart = i;
            y = 0;
            columnWidth = 0;
        }
        layout.rects[i] = {x, kMenuBorder + y, size.width, size.height};
        y += size.height;
        columnWidth = std::max(columnWidth, size.width);
    }
    if (!menu.entries.empty())
        closeColumn(menu.entries.size());
    layout.size = {x - kMenuBorder + 2 * kMenuBorder, tallest + 2 * kMenuBorder};
    return layout;
}

Rect placeMenu(Size size, Point at, const Rect& entry, bool cascade, const Rect& workArea)
{
    int32_t x = cascade ? entry.right() : at.x;
    int32_t y = cascade ? entry.y - kMenuBorder : at.y;
    if (x + size.width > workArea.right())
        x = (cascade ? entry.x : at.x) - size.width;
    if (y + size.height > workArea.bottom())
        y = (cascade ? entry.bottom() + kMenuBorder : at.y) - size.height;
    // Kept inside: a menu wider or taller than the area starts at its left or top.
    x = std::max(workArea.x, std::min(x, workArea.right() - size.width));
    y = std::max(workArea.y, std::min(y, workArea.bottom() - size.height));
    return {x, y, size.width, size.height};
}

MenuTracker::MenuTracker(Display& display, MenuPainter& painter, WindowId owner)
    : m_display(display), m_painter(painter), m_owner(owner)
{
}

MenuTracker::~MenuTracker()
{
    close();
}

const MenuList* MenuTracker::levelMenu(int32_t level) const
{
    return level < 0 || level >= levelCount() ? nullptr : m_levels[size_t(level)].menu;
}

WindowId MenuTracker::levelWindow(int32_t level) const
{
    return level < 0 || level >= levelCount() ? 0 : m_levels[size_t(level)].window;
}

Rect MenuTracker::levelRect(int32_t level) const
{
    return level < 0 || level >= levelCount() ? Rect{} : m_levels[size_t(level)].rect;
}

int32_t MenuTracker::highlighted(int32_t level) const
{
    return level < 0 || level >= levelCount() ? -1 : m_levels[size_t(level)].highlighted;
}

Rect MenuTracker::entryRect(int32_t level, int32_t entry) const
{
    if (level < 0 || level >= levelCount())
        return {};
    const Level& l = m_levels[size_t(level)];
    if (entry < 0 || entry >= static_cast<int32_t>(l.layout.rects.size()))
        return {};
    Rect r = shownRect(l, size_t(entry));
    if (r.width <= 0)
        return {};
    r.x += l.rect.x;
    r.y += l.rect.y;
    return r;
}

int32_t MenuTracker::firstShown(int32_t level) const
{
    return level < 0 || level >= levelCount() ? 0 : m_levels[size_t(level)].first;
}

Rect MenuTracker::shownRect(const Level& level, size_t entry) const
{
    Rect r = level.layout.rects[entry];
    if (!level.layout.scrolls)
        return r;
    r.y -= level.layout.rects[size_t(level.first)].y - kMenuBorder;
    if (r.y < kMenuBorder || r.bottom() > level.rect.height - kMenuBorder)
        return {};
    return r;
}

int32_t MenuTracker::lastFirst(const Level& level) const
{
    if (!level.layout.scrolls || level.layout.rects.empty())
        return 0;
    const int32_t inner = level.rect.height - 2 * kMenuBorder;
    const int32_t end = level.layout.rects.back().bottom();
    int32_t first = static_cast<int32_t>(level.layout.rects.size()) - 1;
    while (first > 0 && end - level.layout.rects[size_t(first - 1)].y <= inner)
        --first;
    return first;
}

bool MenuTracker::reveal(Level& level, int32_t entry)
{
    if (!level.layout.scrolls || entry < 0 || entry >= static_cast<int32_t>(level.layout.rects.size()))
        return false;
    const int32_t inner = level.rect.height - 2 * kMenuBorder;
    int32_t first = std::min(level.first, entry);
    while (first < entry && level.layout.rects[size_t(entry)].bottom() - level.layout.rects[size_t(first)].y > inner)
        ++first;
    if (first == level.first)
        return false;
    level.first = first;
    return true;
}

void MenuTracker::scrollBy(int32_t level, int32_t entries)
{
    if (level < 0 || level >= levelCount())
        return;
    Level& l = m_levels[size_t(level)];
    if (!l.layout.scrolls)
        return;
    const int32_t first = std::clamp(l.first + entries, 0, lastFirst(l));
    if (first == l.first)
        return;
    l.first = first;
    paint(l);
}

Rect MenuTracker::workAreaAt(Point screen) const
{
    const std::vector<Display::Monitor> monitors = m_display.monitors();
    if (monitors.empty())
        return {0, 0, 1024, 768};
    for (const Display::Monitor& monitor : monitors)
        if (monitor.bounds.contains(screen))
            return monitor.workArea;
    return monitors.front().workArea;
}

bool MenuTracker::open(const MenuList& menu, Point at, const MenuTrackOptions& options)
{
    close();
    m_options = options;
    m_end = End::Open;
    m_chosen = kMenuNone;
    m_openedAt = at;
    m_pressedInside = false;
    m_moved = false;
    m_restLevel = -1;
    if (menu.entries.empty() || !pushLevel(menu, at, {}, false)) {
        finish(End::Cancelled);
        return false;
    }
    return true;
}

bool MenuTracker::pushLevel(const MenuList& menu, Point at, const Rect& entry, bool cascade)
{
    const Rect workArea = workAreaAt(cascade ? Point{entry.x, entry.y} : at);
    Level level;
    level.menu = &menu;
    level.layout = layoutMenu(menu, m_painter, workArea.height);
    level.rect = placeMenu(level.layout.size, at, entry, cascade, workArea);
    WindowOptions options;
    options.kind = WindowKind::Popup;
    options.owner = m_owner;
    options.rect = level.rect;
    options.resizable = false;
    level.window = m_display.createWindow(options);
    if (level.window == 0)
        return false;
    // A scrolling list opens showing its checked entry.
    for (size_t i = 0; i < menu.entries.size(); ++i)
        if (menu.entries[i].checked) {
            (void)reveal(level, static_cast<int32_t>(i));
            break;
        }
    (void)m_display.showWindow(level.window, ShowState::Normal, ShowActivation::NoActivate);
    m_levels.push_back(std::move(level));
    paint(m_levels.back());
    return true;
}

void MenuTracker::popLevel()
{
    if (m_levels.empty())
        return;
    m_display.destroyWindow(m_levels.back().window);
    m_levels.pop_back();
    if (m_restLevel >= levelCount())
        m_restLevel = -1;
}

void MenuTracker::close()
{
    while (!m_levels.empty())
        popLevel();
}

void MenuTracker::paint(Level& level)
{
    Surface* surface = m_display.backBuffer(level.window);
    if (!surface)
        return;
    m_painter.drawFrame(*surface, surface->bounds());
    for (size_t i = 0; i < level.menu->entries.size(); ++i) {
        const MenuEntry& entry = level.menu->entries[i];
        uint32_t state = 0;
        if (entry.checked)
            state |= kMenuStateChecked;
        if (entry.isDefault)
            state |= kMenuStateDefault;
        if (!entry.enabled)
            state |= kMenuStateDisabled;
        if (static_cast<int32_t>(i) == level.highlighted && !entry.separator)
            state |= kMenuStateHighlighted;
        const Rect rect = shownRect(level, i);
        if (rect.width > 0)
            m_painter.drawEntry(*surface, entry, rect, state);
    }
    (void)m_display.present(level.window);
}

void MenuTracker::highlight(int32_t level, int32_t entry)
{
    if (level < 0 || level >= levelCount())
        return;
    Level& l = m_levels[size_t(level)];
    const bool moved = reveal(l, entry);
    if (l.highlighted == entry && !moved)
        return;
    l.highlighted = entry;
    paint(l);
}

void MenuTracker::moveHighlight(int32_t step)
{
    Level& l = m_levels.back();
    const int32_t n = static_cast<int32_t>(l.menu->entries.size());
    int32_t at = l.highlighted;
    for (int32_t tries = 0; tries < n; ++tries) {
        at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
        if (!l.menu->entries[size_t(at)].separator) {
            highlight(levelCount() - 1, at);
            return;
        }
    }
}

void MenuTracker::openCascade(int32_t level)
{
    while (levelCount() > level + 1)
        popLevel();
    const Level& l = m_levels[size_t(level)];
    if (l.highlighted < 0)
        return;
    const MenuEntry& entry = l.menu->entries[size_t(l.highlighted)];
    if (!entry.submenu || !entry.enabled || entry.submenu->entries.empty())
        return;
    const Rect item = entryRect(level, l.highlighted);
    const Rect anchor{l.rect.x, item.y, l.rect.width, item.height};
    (void)pushLevel(*entry.submenu, {anchor.right(), anchor.y}, anchor, true);
}

void MenuTracker::activate(int32_t level, int32_t entry)
{
    const MenuEntry& e = m_levels[size_t(level)].menu->entries[size_t(entry)];
    if (!selectable(e))
        return;
    highlight(level, entry);
    if (e.submenu) {
        openCascade(level);
        if (levelCount() > level + 1)
            moveHighlight(1);
        return;
    }
    finish(End::Chosen, e.id);
}

void MenuTracker::finish(End end, int32_t id)
{
    m_end = end;
    m_chosen = end == End::Chosen ? id : kMenuNone;
}

bool MenuTracker::hit(Point screen, int32_t& level, int32_t& entry) const
{
    for (int32_t i = levelCount() - 1; i >= 0; --i) {
        const Level& l = m_levels[size_t(i)];
        if (!l.rect.contains(screen))
            continue;
        level = i;
        entry = -1;
        const Point local{screen.x - l.rect.x, screen.y - l.rect.y};
        for (size_t k = 0; k < l.layout.rects.size(); ++k)
            if (shownRect(l, k).contains(local))
                entry = static_cast<int32_t>(k);
        return true;
    }
    return false;
}

void MenuTracker::handleEvent(const DisplayEvent& event)
{
    if (m_end != End::Open || m_levels.empty())
        return;
    switch (event.type) {
    case EventType::KeyDown:
        onKey(event);
        break;
    case EventType::MouseMove:
    case EventType::MouseDown:
    case EventType::MouseUp:
        onMouse(event);
        break;
    case EventType::MouseWheel: {
        // The list under the pointer scrolls, else the innermost one; three entries a notch.
        int32_t level = levelCount() - 1;
        int32_t entry = -1;
        (void)hit(event.mouse.screen, level, entry);
        scrollBy(level, -3 * event.mouse.wheelY);
        break;
    }
    case EventType::CaptureLost:
    case EventType::ShutdownQuery:
        finish(End::CloseAll);
        break;
    case EventType::FocusLost:
        // Our own pop-ups may take the focus; only another program's window ends the menu.
        if (event.window == m_owner && !ownsFocus())
            finish(End::CloseAll);
        break;
    default:
        break;
    }
}

bool MenuTracker::ownsFocus() const
{
    const WindowId focus = m_display.focusedWindow();
    if (focus == 0 || focus == m_owner)
        return true;
    for (const Level& level : m_levels)
        if (level.window == focus)
            return true;
    return m_display.windowOwner(focus) == m_owner;
}

void MenuTracker::onKey(const DisplayEvent& event)
{
    const UKeyCode key = event.key.record;
    const int32_t top = levelCount() - 1;
    Level& level = m_levels.back();
    switch (key.keyIndex) {
    case UKeyCode::kUp:
        moveHighlight(-1);
        return;
    case UKeyCode::kDown:
        moveHighlight(1);
        return;
    case UKeyCode::kRight:
        if (level.highlighted >= 0 && level.menu->entries[size_t(level.highlighted)].submenu &&
            selectable(level.menu->entries[size_t(level.highlighted)])) {
            activate(top, level.highlighted);
        } else if (m_options.barMode) {
            finish(End::MoveRight);
        }
        return;
    case UKeyCode::kLeft:
        if (top > 0)
            popLevel();
        else if (m_options.barMode)
            finish(End::MoveLeft);
        return;
    case UKeyCode::kReturn:
    case UKeyCode::kEnter:
        if (level.highlighted >= 0)
            activate(top, level.highlighted);
        return;
    case UKeyCode::kEscape:
        if (top > 0)
            popLevel();
        else
            finish(End::Cancelled);
        return;
    case UKeyCode::kAltKey:
        finish(End::CloseAll);
        return;
    default:
        break;
    }
    if (key.keyIndex == UKeyCode::kF1 + 9 && key.modifiers == 0) {
        finish(End::CloseAll);
        return;
    }
    // A mnemonic: the typed character, or a letter or digit key.
    uint8_t c = key.character;
    if (c == 0 && key.keyIndex >= UKeyCode::kDigit0 && key.keyIndex < UKeyCode::kLetterA + 26)
        c = static_cast<uint8_t>(key.keyIndex - 80);
    if (c == 0 || (key.modifiers & (UKeyCode::kCtrl | UKeyCode::kMeta)) != 0)
        return;
    auto lower = [](uint32_t ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    for (size_t i = 0; i < level.menu->entries.size(); ++i) {
        const MenuEntry& entry = level.menu->entries[i];
        if (entry.mnemonic != 0 && lower(entry.mnemonic) == lower(c) && selectable(entry)) {
            activate(top, static_cast<int32_t>(i));
            return;
        }
    }
}

void MenuTracker::onMouse(const DisplayEvent& event)
{
    const Point screen = event.mouse.screen;
    if (screen.x != m_openedAt.x || screen.y != m_openedAt.y)
        m_moved = true;
    int32_t level = -1;
    int32_t entry = -1;
    const bool inside = hit(screen, level, entry);
    if (event.type == EventType::MouseMove) {
        if (!inside) {
            if (m_options.barMode && m_options.barArea.contains(screen) && !m_options.barTitle.contains(screen)) {
                m_sweepPoint = screen;
                finish(End::Sweep);
            }
            return;
        }
        const Level& l = m_levels[size_t(level)];
        if (entry >= 0 && l.menu->entries[size_t(entry)].separator)
            entry = -1;
        if (entry == l.highlighted)
            return;
        highlight(level, entry);
        // Deeper levels go, and a cascade opens, once the pointer rests.
        m_restLevel = level;
        m_restEntry = entry;
        m_restSince = event.time;
        return;
    }
    const bool secondary = event.mouse.button == MouseButton::Right;
    if (event.type == EventType::MouseDown) {
        if (!inside) {
            finish(m_options.barMode && m_options.barTitle.contains(screen) ? End::Cancelled : End::CloseAll);
            return;
        }
        m_pressedInside = true;
        if (entry >= 0 && m_levels[size_t(level)].menu->entries[size_t(entry)].submenu)
            activate(level, entry);
        return;
    }
    // MouseUp
    if (!inside || entry < 0)
        return;
    const MenuEntry& e = m_levels[size_t(level)].menu->entries[size_t(entry)];
    if (e.submenu || !selectable(e))
        return;
    if (secondary && !m_options.secondaryButton)
        return;
    if (event.mouse.button != MouseButton::Left && !secondary)
        return;
    // The release of the press that opened the menu chooses only after the pointer moved.
    if (m_pressedInside || m_moved)
        finish(End::Chosen, e.id);
}

void MenuTracker::tick(int64_t nowNs)
{
    if (m_end != End::Open || m_restLevel < 0 || m_restLevel >= levelCount())
        return;
    if (nowNs - m_restSince < int64_t(kMenuCascadeDelayMs) * 1000000)
        return;
    const int32_t level = m_restLevel;
    m_restLevel = -1;
    const Level& l = m_levels[size_t(level)];
    if (m_restEntry != l.highlighted)
        return;
    if (levelCount() > level + 1)
        while (levelCount() > level + 1)
            popLevel();
    if (l.highlighted >= 0 && l.menu->entries[size_t(l.highlighted)].submenu)
        openCascade(level);
}

int32_t MenuTracker::track(const MenuList& menu, Point at, const MenuTrackOptions& options)
{
    bool expected = false;
    if (menu.entries.empty() || !s_tracking.compare_exchange_strong(expected, true))
        return kMenuNone;
    struct Reset {
        ~Reset() { s_tracking.store(false); }
    } reset;
    if (!open(menu, at, options))
        return kMenuNone;
    (void)m_display.setCapture(m_levels.front().window);
    const TimerId timer = m_display.addTimer(0, 50);
    while (m_end == End::Open) {
        DisplayEvent event;
        if (!m_display.pollEvent(event)) {
            if (m_options.idle && m_options.idle())
                continue;
            if (m_display.isHeadless()) {
                // Nothing more will come: a script that ends early chooses nothing.
                finish(End::Cancelled);
                break;
            }
            if (!m_display.waitEvent(event, 50)) {
                tick(m_display.clock().nanoseconds());
                continue;
            }
        }
        if (event.type == EventType::Timer && event.timer == timer) {
            tick(m_display.clock().nanoseconds());
            continue;
        }
        if (event.type == EventType::Paint) {
            bool ours = false;
            for (Level& level : m_levels)
                if (level.window == event.window) {
                    paint(level);
                    ours = true;
                }
            if (!ours && m_options.forward)
                m_options.forward(event);
            continue;
        }
        if (isInputEvent(event.type) || event.type == EventType::CaptureLost || event.type == EventType::FocusLost ||
            event.type == EventType::ShutdownQuery) {
            // The shutdown question waits for the loop to see it again.
            if (event.type == EventType::ShutdownQuery)
                (void)m_display.injectEvent(event);
            handleEvent(event);
            continue;
        }
        if (m_options.forward)
            m_options.forward(event);
    }
    (void)m_display.removeTimer(timer);
    if (m_display.captureWindow() == (m_levels.empty() ? 0 : m_levels.front().window))
        m_display.releaseCapture();
    close();
    return m_end == End::Chosen ? m_chosen : kMenuNone;
}

} // namespace platform
