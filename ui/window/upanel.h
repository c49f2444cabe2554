#pragma once

#include <cstdint>

#include "ui/window/uwindow.h"

// The floating tool window: a top-level panel window owned by the frame window, filed in the
// desktop's panel plane, whose front panel is the active one. Its frame is given relative to the
// document area's client origin (the frame's area below the menu strip), so panel positions stay
// put when the frame moves. Never maximised. A panel whose style word is negative has no caption
// and a strip on each side, painted by the panel: its views' area is the window narrowed by two
// strip widths. Drops of the program's own drags and of other programs' files reach its views as
// in any window; its tips show while it is inactive too. UI thread.
class UPanel : public UWindow {
    CM_DECLARE_CLASS(UPanel, UWindow)
public:
    static constexpr uint32_t kStyleSideStrips = 0x80000000;
    // Strip width of other panels.
    static constexpr int32_t kPlainStripWidth = 20;

    UPanel() = default;
    // An empty or null title becomes "Panel".
    UPanel(const platform::Rect& frame, uint32_t style, const char* title = nullptr);
    ~UPanel() override;
    UPanel(const UPanel&) = delete;
    UPanel& operator=(const UPanel&) = delete;

    // The screen position of the document area's client origin; (0, 0) without a frame window.
    static platform::Point documentAreaOrigin();

    void maximize(bool flag) override;
    // Brings the panel to the front of the panel plane, then the window's own activation (its
    // remembered focus view takes the focus).
    void activated() override;
    // Mouse positions of a side-strip panel are moved into its views' area; a native maximise is
    // undone.
    void handleEvent(const platform::DisplayEvent& event) override;
    // The strips, then the views in the area between them.
    void drawContents(UDrawPort& port, const platform::Rect& update) override;
    void updateBounds() override;

    bool hasSideStrips() const { return (getWindowFlags() & kStyleSideStrips) != 0; }
    // Half the caption height, the sizing frame and the border of the window layer's frames for a
    // side-strip panel; kPlainStripWidth for others.
    int32_t getSideStripWidth() const;

private:
    bool createNativeWindow(const platform::Rect& frame);
};
