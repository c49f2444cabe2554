#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display.h"
#include "platform/mdi.h"
#include "platform/text.h"

class UWindow;

// The frame window's client area in start mode 0: document windows live in it as windows of the
// platform MDI layer, below the menu strip. It maps layer windows to framework windows, feeds the
// layer the frame's mouse input (client presses go on to the window under them), tells windows
// what the layer did to them, keeps the frame's title ("<display name> - [<title>]" while one is
// maximised) and composes the windows into the frame's back buffer. UI thread.
class UMdiClient : public platform::MdiListener {
public:
    UMdiClient(platform::Display& display, platform::WindowId frame, int32_t stripHeight);
    ~UMdiClient() override;
    UMdiClient(const UMdiClient&) = delete;
    UMdiClient& operator=(const UMdiClient&) = delete;

    platform::MdiLayer& layer() { return m_layer; }
    platform::WindowId frameWindow() const { return m_frame; }
    // The area below the strip (frame client coordinates).
    platform::Rect area() const { return m_layer.area(); }
    // Follows the frame's size and the strip's height.
    void updateArea(int32_t stripHeight);

    // A hidden layer window for `window` at its client rectangle (area coordinates); 0 when the
    // size cannot be had.
    platform::MdiWindowId add(UWindow& window, const platform::Rect& client, uint32_t style, const std::string& title);
    void remove(platform::MdiWindowId id);
    UWindow* windowOf(platform::MdiWindowId id) const;
    // The parts of `rect` (area coordinates) inside the window's client area that no window in
    // front of it covers; nothing for a hidden or minimised window.
    std::vector<platform::Rect> visiblePart(platform::MdiWindowId id, const platform::Rect& rect) const;

    // Mouse input and size changes of the frame; true when used here.
    bool handleFrameEvent(const platform::DisplayEvent& event);
    // Draws the windows (and a maximised window's buttons at the end of the strip) into the
    // frame's back buffer.
    void drawInto(platform::Surface& frame);
    // Composes what changed, plus `dirty` (area coordinates), and presents it.
    void update(const platform::Rect& dirty = {});

    // Layer style bits of a framework window style.
    static uint32_t layerStyle(uint32_t windowStyle);

    void mdiActivated(platform::MdiWindowId window, platform::MdiWindowId previous) override;
    void mdiCloseRequested(platform::MdiWindowId window) override;
    void mdiPlacementChanged(platform::MdiWindowId window) override;

private:
    bool frameAlive() const;
    void updateFrameTitle();
    void forwardMouse(UWindow& window, const platform::DisplayEvent& event, platform::Point client);
    bool stripButtonPress(platform::Point point);

    platform::Display& m_display;
    platform::WindowId m_frame;
    platform::MdiLayer m_layer;
    std::unordered_map<platform::MdiWindowId, UWindow*> m_windows;
    std::string m_baseTitle;
    platform::Font m_font;
    // The window that took a client press, so that moves and the release follow it outside.
    platform::MdiWindowId m_pressed = 0;
    int32_t m_strip = 0;
    bool m_stripButtonsShown = false;
};
