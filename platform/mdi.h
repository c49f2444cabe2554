#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw.h"
#include "platform/events.h"
#include "platform/window.h"

// Document windows inside the frame's client area (below its menu strip), drawn and managed by us
// the same way on every backend. Each window has its own back buffer at its client size; the
// layer composes them with their frames into the frame's back buffer, keeps their stacking,
// hit-tests the mouse, moves and sizes windows the user drags, minimises them to captions along
// the bottom, maximises one to fill the area exactly, tiles and cascades.
//
// Coordinates: "area" coordinates have (0, 0) at the area's top-left corner; rectangles of windows
// are client rectangles in area coordinates unless a name says frame. UI thread.
namespace platform {

class Font;

using MdiWindowId = uint64_t;   // never reused within a layer

// Bits of MdiStyle::flags.
enum : uint32_t {
    kMdiSizable = 0x1,
    kMdiMaximizeBox = 0x4,
    kMdiMinimizeBox = 0x8,
    kMdiSystemMenu = 0x10,   // the close button and the system-menu box
    kMdiGrip = 0x800,        // with kMdiSizable: a size grip in the client's lower right corner
};

enum class MdiPart : uint8_t {
    None,
    Client,
    Caption,
    SystemMenu,
    MinimizeButton,
    MaximizeButton,
    CloseButton,
    Grip,
    BorderLeft,
    BorderRight,
    BorderTop,
    BorderBottom,
    BorderTopLeft,
    BorderTopRight,
    BorderBottomLeft,
    BorderBottomRight,
};

// Cuts `cut` out of the rectangles: what stays is the parts of them outside it.
void subtractRect(std::vector<Rect>& rects, const Rect& cut);

struct MdiHit {
    MdiWindowId window = 0;
    MdiPart part = MdiPart::None;
    Point client;   // the point in the window's client coordinates
};

// Frame sizes around a client rectangle.
struct MdiBorders {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class MdiListener {
public:
    virtual ~MdiListener() = default;
    // `window` became the active window (0: none); `previous` was it. Never twice for one change.
    virtual void mdiActivated(MdiWindowId /*window*/, MdiWindowId /*previous*/) {}
    // The close button, the system menu's close or Ctrl+F4 asked to close the window; the
    // listener decides (destroyWindow).
    virtual void mdiCloseRequested(MdiWindowId /*window*/) {}
    // The client rectangle or the show state changed.
    virtual void mdiPlacementChanged(MdiWindowId /*window*/) {}
    // The system-menu box was pressed.
    virtual void mdiSystemMenu(MdiWindowId /*window*/, Point /*area*/) {}
};

class MdiLayer {
public:
    static constexpr int32_t kBorder = 4;
    static constexpr int32_t kCaption = 20;
    static constexpr int32_t kButton = 16;
    static constexpr int32_t kGrip = 16;
    static constexpr int32_t kMinimizedWidth = 160;
    static constexpr int32_t kMaxArranged = 128;
    static constexpr int32_t kKeepVisible = 50;
    static constexpr int32_t kCascadeStep = kBorder + kCaption;

    // `area` in the frame's client coordinates.
    explicit MdiLayer(Rect area, MdiListener* listener = nullptr);
    MdiLayer(const MdiLayer&) = delete;
    MdiLayer& operator=(const MdiLayer&) = delete;

    // The frame was resized or its menu strip changed; a maximised window fills the new area and
    // minimised captions move to its bottom.
    void setArea(Rect area);
    Rect area() const { return m_area; }
    // No back buffer grows beyond this (the screen's size); 16384 at start.
    void setMaximumClientSize(Size size);
    static MdiBorders borders();

    // A window at the client rectangle, shown, on top and active (or hidden: `shown` false). An
    // empty or negative-sized rectangle gives (50, 50) with 450 × 350. 0 when the size cannot be
    // had.
    MdiWindowId createWindow(Rect client, std::string_view title, uint32_t styleFlags, bool shown = true);
    void destroyWindow(MdiWindowId window);
    bool isWindow(MdiWindowId window) const;
    std::vector<MdiWindowId> windows() const;   // front first; shown ones only
    // A hidden window keeps its placement and back buffer but is neither drawn, hit, arranged nor
    // active; shown again it comes to the front, active.
    bool setShown(MdiWindowId window, bool shown);
    bool isShown(MdiWindowId window) const;

    bool setTitle(MdiWindowId window, std::string_view title);
    std::string title(MdiWindowId window) const;
    // The frame's title while a window is maximised: "<display name> - [<title>]", else the name.
    std::string frameTitle(std::string_view displayName) const;
    // The program's icon, shown in every window's system-menu box (scaled to it); an empty
    // surface shows the plain box. The whole area is damaged.
    void setIcon(const Surface& icon);
    const Surface& icon() const { return m_icon; }

    // Client rectangle in area coordinates, clamped to the size limits; false for no window.
    bool setClientRect(MdiWindowId window, Rect client);
    Rect clientRect(MdiWindowId window) const;
    Rect frameRect(MdiWindowId window) const;
    // Moves the frame's top-left corner to `frameTopLeft`; at least 50 pixels of the frame stay in
    // the area, and the frame never starts above or left of it.
    bool moveTo(MdiWindowId window, Point frameTopLeft);
    bool setSizeLimits(MdiWindowId window, Size minimum, Size maximum);
    Surface* backBuffer(MdiWindowId window);

    ShowState state(MdiWindowId window) const;
    bool minimize(MdiWindowId window);
    bool maximize(MdiWindowId window);
    bool restore(MdiWindowId window);
    // The window that is maximised (0 when none).
    MdiWindowId maximizedWindow() const;

    // Brings the window to the front and makes it active (one mdiActivated when it was not).
    bool activate(MdiWindowId window);
    MdiWindowId activeWindow() const { return m_active; }
    // Ctrl+F6: the window behind the active one (the back one wraps to the front), activated.
    bool activateNext();

    // Tiling and cascading of the given windows (empty: all) less the excluded and minimised ones,
    // in their stacking order (the front one top left, or on top). More than 128 windows are left
    // alone. Answers the number of windows listed.
    int32_t tile(bool horizontal, std::vector<MdiWindowId> list = {}, const std::vector<MdiWindowId>& exclude = {});
    int32_t cascade(std::vector<MdiWindowId> list = {}, const std::vector<MdiWindowId>& exclude = {});

    // The topmost part under a point in area coordinates.
    MdiHit hitTest(Point area) const;
    // The rectangles of the maximised window's buttons (minimise, restore, close) at the end of
    // the menu strip `strip` (the frame's client coordinates); empty rectangles when none is
    // maximised.
    std::vector<Rect> maximizedButtons(Rect strip) const;

    // Mouse input in area coordinates. A press activates the window under it and starts moving
    // (caption), sizing (border, grip) or a button; moves and the release finish it. Answers the
    // hit, so that the caller can give client presses to the window's views.
    MdiHit mouseDown(Point area, MouseButton button);
    MdiHit mouseMove(Point area);
    MdiHit mouseUp(Point area, MouseButton button);
    bool isTracking() const { return m_track.mode != TrackMode::None; }
    // Ctrl+F4 and Ctrl+F6; true when the key was used. `keyCode` of platform/keys.h.
    bool handleKey(uint8_t keyCode, uint32_t modifiers);

    // Draws the background, then the windows from the back with their frames, into `target` at
    // the area's place; only inside `clip` (area coordinates) when given. `font` draws the titles.
    void compose(Surface& target, const Font* font = nullptr, const Rect* clip = nullptr) const;
    // What changed on screen since the last call (area coordinates; empty when nothing did):
    // compose that part and present it. Drawing into a window's back buffer is the caller's to
    // report.
    Rect takeDamage();
    void setBackground(Color color) { m_background = color; }

private:
    enum class TrackMode : uint8_t { None, Move, Size, Button };
    struct Window {
        MdiWindowId id = 0;
        std::string title;
        uint32_t style = 0;
        Rect client;     // area coordinates; for a minimised or maximised window its current place
        Rect restored;   // the normal placement
        ShowState state = ShowState::Normal;
        Size minimum{80, 20};
        Size maximum{10000, 10000};
        Surface buffer;
    };
    struct Track {
        TrackMode mode = TrackMode::None;
        MdiWindowId window = 0;
        MdiPart part = MdiPart::None;
        Point start;
        Rect startFrame;
    };

    Window* find(MdiWindowId window);
    const Window* find(MdiWindowId window) const;
    Rect frameOf(const Window& window) const;
    Rect captionOf(const Window& window) const;
    Rect buttonRect(const Window& window, MdiPart part) const;
    Size clampSize(const Window& window, Size size) const;
    bool place(Window& window, Rect client);
    void layoutMinimized();
    // The listed, not excluded, not minimised windows, the front one first.
    std::vector<MdiWindowId> inStackingOrder(const std::vector<MdiWindowId>& list,
                                             const std::vector<MdiWindowId>& exclude) const;
    void raise(MdiWindowId window);
    void setActive(MdiWindowId window);
    void notifyPlacement(MdiWindowId window);
    void damage(const Rect& rect);
    void drawWindow(Surface& target, const Window& window, const Rect& clip, const Font* font) const;
    void damageAll();
    void sizeFrom(Window& window, MdiPart part, Point delta, const Rect& startFrame);

    Rect m_area;
    MdiListener* m_listener;
    Surface m_icon;
    Size m_maxClient{Surface::kMaxSurfaceSide, Surface::kMaxSurfaceSide};
    std::vector<Window> m_windows;   // back first
    std::vector<Window> m_hidden;
    MdiWindowId m_next = 1;
    MdiWindowId m_active = 0;
    Track m_track;
    Rect m_damage;
    Color m_background = 0xff808080;
};

} // namespace platform
