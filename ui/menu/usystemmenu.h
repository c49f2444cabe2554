#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/menu.h"

class UMenuItem;

// The menu engine's list built for one menu or the menu bar: entries in the order of the model's
// visible items, each carrying its item's command identifier. A column break goes before an item
// when the running height of the items since the last break passes the work area's height; the
// heights are the ones the scheme measures for the items, the same that the engine lays out.
// UI thread.
class USystemMenu {
public:
    explicit USystemMenu(bool menuBar = false);

    bool isMenuBar() const { return m_menuBar; }
    const platform::MenuList& list() const { return m_list; }
    int32_t count() const { return static_cast<int32_t>(m_list.entries.size()); }
    int32_t runningHeight() const { return m_running; }

    // False (nothing inserted) for a position outside 0..count.
    bool insertItem(UMenuItem& item, int32_t position);
    // Lowers the running height by the item's height, not below 0.
    bool removeItem(const UMenuItem& item);
    // Code 1 and 2: state; 0, 3 and 4: text; 5 refuses; others change nothing.
    bool updateItem(const UMenuItem& item, int32_t code);
    void setDefaultItem(int32_t position);
    int32_t positionOf(const UMenuItem& item) const;

    // The painter every menu draws with, and the work area's height, found once (from the
    // window system's display) when the first system menu is made.
    static platform::MenuPainter& painter();
    static int32_t workAreaHeight();
    // Forgets the measured metrics; the next system menu measures again.
    static void resetMetrics();

    // Tracks the list under the window system's display and frame; kMenuNone without one. Lists
    // that are no menu (a pop-up list) bring their own painter.
    static int32_t track(const platform::MenuList& list, platform::Point at, platform::MenuTrackOptions options,
                         platform::MenuPainter* listPainter = nullptr);
    // Tests script the tracking loop through this: it runs whenever no event waits.
    static void setTrackIdleHook(std::function<bool()> hook);
    // The tracker of the loop running now; null outside it.
    static platform::MenuTracker* activeTracker();

    // How the last tracking ended, and where a sweep along a menu bar left it.
    static platform::MenuTracker::End lastEnd();
    static platform::Point lastSweepPoint();

    // The engine's entry for an item, without column break.
    static platform::MenuEntry entryFor(const UMenuItem& item);

private:
    platform::MenuList m_list;
    std::vector<int32_t> m_heights;
    int32_t m_running = 0;
    bool m_menuBar;
};
