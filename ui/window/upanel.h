#pragma once

#include <cstdint>

#include "ui/window/uwindow.h"

// The floating tool window: a top-level panel window owned by the frame window, filed in the
// desktop's panel plane. Its frame is given relative to the document area's client origin (the
// frame's area below the menu strip), so panel positions stay put when the frame moves. Never
// maximised. Least form: the side-strip frame and the panel list's activation come later. UI thread.
class UPanel : public UWindow {
    CM_DECLARE_CLASS(UPanel, UWindow)
public:
    UPanel() = default;
    // An empty or null title becomes "Panel".
    UPanel(const platform::Rect& frame, uint32_t style, const char* title = nullptr);
    ~UPanel() override;
    UPanel(const UPanel&) = delete;
    UPanel& operator=(const UPanel&) = delete;

    // The screen position of the document area's client origin; (0, 0) without a frame window.
    static platform::Point documentAreaOrigin();

    void maximize(bool flag) override;

private:
    bool createNativeWindow(const platform::Rect& frame);
};
