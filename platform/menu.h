#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/draw.h"
#include "platform/events.h"

// The menu engine: pop-up menus drawn by the framework on pop-up windows owned by the frame, and
// the modal loop that tracks them. It knows nothing of schemes or menu objects: a menu is a list
// of plain entries, and a painter (filled in by the user-interface library) measures and draws
// each entry, so sizes, column breaks and pixels come from one place.
//
// Layout: entries stack in columns inside a frame of kMenuBorder pixels; a column ends before an
// entry marked as a break, or where the next entry would pass the work area's height. Placement:
// a menu opens at its point, a cascade to the right of its entry; either flips left or up where it
// would leave the monitor's work area, and is then kept inside it. A list with a scroll height
// stays one column that high at most (never taller than the work area) and scrolls: the
// highlighted entry is kept in view, the checked one is in view when it opens, and the wheel
// scrolls it.
//
// Tracking: one menu tracks at a time (a second track answers kMenuNone at once). Keys: Up and
// Down move, skipping separators and wrapping; Right opens a cascade (or, in a menu bar's
// pull-down, moves to the next menu), Left closes one (or moves to the previous menu); Return and
// keypad Enter choose or open; Escape closes one level (the top one ends with nothing); a
// mnemonic chooses its leaf or opens its cascade; Alt and F10 close every level. Mouse: hovering
// highlights and, after kMenuCascadeDelayMs of rest, opens a cascade; releasing a button over an
// enabled leaf chooses it (the secondary button only when asked for); a press outside every level
// closes them all and is used up, reaching no window beneath.
//
// UI thread, on the display's thread.
namespace platform {

constexpr int32_t kMenuNone = -1;
constexpr int32_t kMenuBorder = 2;
constexpr int32_t kMenuCascadeDelayMs = 400;

// Bits of the state word the painter gets.
enum : uint32_t {
    kMenuStateChecked = 0x01,
    kMenuStateDefault = 0x02,       // the default entry: bold
    kMenuStateNoHighlight = 0x04,
    kMenuStateDisabled = 0x08,      // grey
    kMenuStateHighlighted = 0x10,
};

struct MenuList;

struct MenuEntry {
    int32_t id = 0;             // answered when chosen; ids of one menu tree are unique
    std::string text;           // shown; "&x" marks the mnemonic, "&&" is a plain "&"
    uint16_t mnemonic = 0;      // the character that chooses it; 0 for none
    std::string keyText;        // shown at the right ("Ctrl+S")
    bool enabled = true;
    bool checked = false;
    bool isDefault = false;
    bool separator = false;
    bool columnBreak = false;   // starts a new column
    const MenuList* submenu = nullptr;   // not owned; a cascade
    const void* icon = nullptr;          // the painter's; not owned
    const void* source = nullptr;        // the painter's handle to what the entry shows
};

struct MenuList {
    std::vector<MenuEntry> entries;
    // Above 0: one scrolling column of at most this many pixels (the frame not counted).
    int32_t scrollHeight = 0;
};

// The text shown for an entry's text: marks taken out. `markIndex` is the byte offset of the
// marked character in `shown` (-1 when none); only the first single "&" marks.
std::string menuShownText(std::string_view text, int32_t* markIndex = nullptr);

class MenuPainter {
public:
    virtual ~MenuPainter() = default;
    // The entry's size inside a column (the column's width is its widest entry's).
    virtual Size measureEntry(const MenuEntry& entry) = 0;
    virtual void drawEntry(Surface& target, const MenuEntry& entry, const Rect& rect, uint32_t state) = 0;
    // The background and frame of a whole menu.
    virtual void drawFrame(Surface& target, const Rect& rect) = 0;
};

// Where each entry of one menu lies, in the menu's own coordinates.
struct MenuLayout {
    Size size;
    std::vector<Rect> rects;   // one per entry; a scrolling list's as if it were unscrolled
    int32_t columns = 0;
    bool scrolls = false;      // the entries are taller than the list shows
};

MenuLayout layoutMenu(const MenuList& menu, MenuPainter& painter, int32_t workAreaHeight);
// The screen rectangle of a menu of `size` opened at `at`, or as a cascade of the entry at
// `entry` (screen) when `cascade` is set, kept inside `workArea`.
Rect placeMenu(Size size, Point at, const Rect& entry, bool cascade, const Rect& workArea);

struct MenuTrackOptions {
    bool secondaryButton = false;   // opened by the secondary button, which may choose too
    // A pull-down of a menu bar: Left and Right at the top end the tracking with kMoveLeft and
    // kMoveRight; a pointer moving into `barArea` (screen) outside `barTitle` ends with kSweep.
    bool barMode = false;
    Rect barArea;
    Rect barTitle;
    // Called when no event waits: true when it supplied work (moved a clock, injected input).
    // Without it a headless display with nothing queued ends the tracking with nothing chosen.
    std::function<bool()> idle;
    // Events of other windows that must not wait (paints), handed on during the loop.
    std::function<void(const DisplayEvent&)> forward;
};

class MenuTracker {
public:
    enum class End : uint8_t { Open, Chosen, Cancelled, CloseAll, MoveLeft, MoveRight, Sweep };

    MenuTracker(Display& display, MenuPainter& painter, WindowId owner);
    ~MenuTracker();
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    // The modal loop under capture: opens `menu` at `at` (screen), answers the chosen id or
    // kMenuNone. kMenuNone at once when another menu is tracking or the menu is empty.
    int32_t track(const MenuList& menu, Point at, const MenuTrackOptions& options = {});

    // The pieces of the loop, for callers that script it event by event.
    bool open(const MenuList& menu, Point at, const MenuTrackOptions& options = {});
    void handleEvent(const DisplayEvent& event);
    // Opens a cascade whose entry was rested on for long enough (display clock, nanoseconds).
    void tick(int64_t nowNs);
    void close();

    End end() const { return m_end; }
    int32_t chosen() const { return m_chosen; }
    Point sweepPoint() const { return m_sweepPoint; }
    int32_t levelCount() const { return static_cast<int32_t>(m_levels.size()); }
    const MenuList* levelMenu(int32_t level) const;
    WindowId levelWindow(int32_t level) const;
    Rect levelRect(int32_t level) const;        // screen
    int32_t highlighted(int32_t level) const;   // -1 none
    // The entry's rectangle in screen coordinates; empty while a scrolling list hides it.
    Rect entryRect(int32_t level, int32_t entry) const;
    // The first entry a scrolling list shows (0 for other menus).
    int32_t firstShown(int32_t level) const;
    // Scrolls a level by whole entries (positive: towards the end), kept within the list.
    void scrollBy(int32_t level, int32_t entries);

    // True while any tracker of the process runs its loop.
    static bool isTracking() { return s_tracking.load(std::memory_order_relaxed); }

private:
    struct Level {
        const MenuList* menu = nullptr;
        WindowId window = 0;
        Rect rect;   // screen
        MenuLayout layout;
        int32_t highlighted = -1;
        int32_t first = 0;   // the first entry shown by a scrolling list
    };

    bool pushLevel(const MenuList& menu, Point at, const Rect& entry, bool cascade);
    void popLevel();
    void paint(Level& level);
    void highlight(int32_t level, int32_t entry);
    // The entry's rectangle in its level's window; empty while scrolled out of view.
    Rect shownRect(const Level& level, size_t entry) const;
    // Scrolls so that the entry is shown; true when the list moved.
    bool reveal(Level& level, int32_t entry);
    int32_t lastFirst(const Level& level) const;
    Rect workAreaAt(Point screen) const;
    bool selectable(const MenuEntry& entry) const { return !entry.separator && entry.enabled; }
    void moveHighlight(int32_t step);
    void openCascade(int32_t level);
    void activate(int32_t level, int32_t entry);
    void finish(End end, int32_t id = kMenuNone);
    // Level and entry under a screen point; false when outside every level.
    bool hit(Point screen, int32_t& level, int32_t& entry) const;
    void onKey(const DisplayEvent& event);
    bool ownsFocus() const;
    void onMouse(const DisplayEvent& event);

    Display& m_display;
    MenuPainter& m_painter;
    WindowId m_owner;
    MenuTrackOptions m_options;
    std::vector<Level> m_levels;
    End m_end = End::Cancelled;
    int32_t m_chosen = kMenuNone;
    Point m_sweepPoint;
    Point m_openedAt;
    bool m_pressedInside = false;
    bool m_moved = false;
    int32_t m_restLevel = -1;   // the entry waiting to open its cascade
    int32_t m_restEntry = -1;
    int64_t m_restSince = 0;

    static std::atomic<bool> s_tracking;
};

} // namespace platform
