#include "ui/menu/usystemmenu.h"

#include <algorithm>
#include <limits>

#include "files/image/ubitmap.h"
#include "ui/menu/imenuhost.h"
#include "ui/menu/umenu.h"
#include "ui/menu/umenuitempainter.h"

namespace {

struct USystemMenuMetrics {
    bool measured = false;
    int32_t workAreaHeight = std::numeric_limits<int32_t>::max();
};

USystemMenuMetrics& systemMenuMetrics()
{
    static USystemMenuMetrics metrics;
    return metrics;
}

void measureSystemMenuMetrics()
{
    USystemMenuMetrics& metrics = systemMenuMetrics();
    if (metrics.measured)
        return;
    metrics.measured = true;
    metrics.workAreaHeight = std::numeric_limits<int32_t>::max();
    if (IMenuHost* host = IMenuHost::installed()) {
        const auto monitors = host->display().monitors();
        if (!monitors.empty())
            metrics.workAreaHeight = std::max(monitors.front().workArea.height, 1);
    }
}

std::function<bool()>& systemMenuIdleHook()
{
    static std::function<bool()> hook;
    return hook;
}

struct USystemMenuLastTrack {
    platform::MenuTracker::End end = platform::MenuTracker::End::Cancelled;
    platform::Point sweep;
};

USystemMenuLastTrack& systemMenuLastTrack()
{
    static USystemMenuLastTrack last;
    return last;
}

platform::MenuTracker*& systemMenuActiveTracker()
{
    static platform::MenuTracker* tracker = nullptr;
    return tracker;
}

} // namespace

USystemMenu::USystemMenu(bool menuBar) : m_menuBar(menuBar)
{
    measureSystemMenuMetrics();
}

platform::MenuPainter& USystemMenu::painter()
{
    static UMenuItemPainter s_painter;
    return s_painter;
}

int32_t USystemMenu::workAreaHeight()
{
    measureSystemMenuMetrics();
    return systemMenuMetrics().workAreaHeight;
}

void USystemMenu::resetMetrics()
{
    systemMenuMetrics().measured = false;
}

platform::MenuEntry USystemMenu::entryFor(const UMenuItem& item)
{
    platform::MenuEntry entry;
    entry.id = item.getCommandId();
    entry.separator = item.isSeparator();
    entry.enabled = item.isEnabled();
    entry.checked = item.isChecked();
    entry.source = &item;
    entry.icon = item.getIcon();
    if (!entry.separator) {
        const std::string display = item.getDisplayText();
        const size_t tab = display.find('\t');
        entry.text = display.substr(0, tab);
        if (tab != std::string::npos)
            entry.keyText = display.substr(tab + 1);
        int32_t mark = -1;
        const std::string shown = platform::menuShownText(entry.text, &mark);
        entry.mnemonic = mark >= 0 ? static_cast<uint8_t>(shown[size_t(mark)]) : 0;
    }
    if (UMenu* sub = const_cast<UMenuItem&>(item).getSubmenu(); sub && sub->getSystemMenu())
        entry.submenu = &sub->getSystemMenu()->list();
    return entry;
}

bool USystemMenu::insertItem(UMenuItem& item, int32_t position)
{
    if (position < 0 || position > count())
        return false;
    platform::MenuEntry entry = entryFor(item);
    const int32_t height = painter().measureEntry(entry).height;
    if (!m_menuBar && m_running + height > workAreaHeight() && m_running > 0) {
        entry.columnBreak = true;
        m_running = 0;
    }
    m_list.entries.insert(m_list.entries.begin() + position, std::move(entry));
    m_heights.insert(m_heights.begin() + position, height);
    m_running += height;
    return true;
}

int32_t USystemMenu::positionOf(const UMenuItem& item) const
{
    for (size_t i = 0; i < m_list.entries.size(); ++i)
        if (m_list.entries[i].id == item.getCommandId())
            return static_cast<int32_t>(i);
    return -1;
}

bool USystemMenu::removeItem(const UMenuItem& item)
{
    const int32_t at = positionOf(item);
    if (at < 0)
        return false;
    m_running = std::max(m_running - m_heights[size_t(at)], 0);
    m_list.entries.erase(m_list.entries.begin() + at);
    m_heights.erase(m_heights.begin() + at);
    return true;
}

bool USystemMenu::updateItem(const UMenuItem& item, int32_t code)
{
    const int32_t at = positionOf(item);
    if (at < 0 || code == 5)
        return false;
    platform::MenuEntry& entry = m_list.entries[size_t(at)];
    const platform::MenuEntry fresh = entryFor(item);
    switch (code) {
    case UMenuItem::kEnabledChanged:
    case UMenuItem::kCheckedChanged:
        entry.enabled = fresh.enabled;
        entry.checked = fresh.checked;
        break;
    case UMenuItem::kTitleChanged:
    case UMenuItem::kMnemonicChanged:
    case UMenuItem::kKeyChanged:
        entry.text = fresh.text;
        entry.keyText = fresh.keyText;
        entry.mnemonic = fresh.mnemonic;
        break;
    default:
        break;
    }
    return true;
}

void USystemMenu::setDefaultItem(int32_t position)
{
    for (size_t i = 0; i < m_list.entries.size(); ++i)
        m_list.entries[i].isDefault = static_cast<int32_t>(i) == position;
}

int32_t USystemMenu::track(const platform::MenuList& list, platform::Point at, platform::MenuTrackOptions options,
                           platform::MenuPainter* listPainter)
{
    IMenuHost* controller = IMenuHost::installed();
    systemMenuLastTrack().end = platform::MenuTracker::End::Cancelled;
    if (!controller)
        return platform::kMenuNone;
    if (!options.idle && systemMenuIdleHook())
        options.idle = systemMenuIdleHook();
    if (!options.forward)
        options.forward = [controller](const platform::DisplayEvent& event) {
            if (event.type == platform::EventType::Paint && event.window == controller->getFrameWindow())
                controller->paintFrame();
        };
    platform::MenuTracker tracker(controller->display(), listPainter ? *listPainter : painter(),
                                  controller->getFrameWindow());
    platform::MenuTracker* previous = systemMenuActiveTracker();
    systemMenuActiveTracker() = &tracker;
    const int32_t chosen = tracker.track(list, at, options);
    systemMenuActiveTracker() = previous;
    systemMenuLastTrack().end = tracker.end();
    systemMenuLastTrack().sweep = tracker.sweepPoint();
    return chosen;
}

void USystemMenu::setTrackIdleHook(std::function<bool()> hook)
{
    systemMenuIdleHook() = std::move(hook);
}

platform::MenuTracker* USystemMenu::activeTracker()
{
    return systemMenuActiveTracker();
}

platform::MenuTracker::End USystemMenu::lastEnd()
{
    return systemMenuLastTrack().end;
}

platform::Point USystemMenu::lastSweepPoint()
{
    return systemMenuLastTrack().sweep;
}
