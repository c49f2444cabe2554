#pragma once

#include <cstdint>

#include "ui/window/uwindow.h"

// The window kind of documents and editors. It makes its window from its style (0x1 sizable, 0x4
// maximise box, 0x8 minimise box, 0x800 with 0x1 a size grip): in start mode 0 a window of the
// frame's MDI layer, otherwise a top-level native window. It keeps tool tips and, with an opacity,
// the opacity submenu, and joins the desktop's document plane. UI thread.
class UDocWindow : public UWindow {
    CM_DECLARE_CLASS(UDocWindow, UWindow)
public:
    UDocWindow() = default;
    // An empty or negative-sized frame becomes (50, 50) with a 450 × 350 client area.
    UDocWindow(const platform::Rect& frame, uint32_t style, const char* title = nullptr);
    ~UDocWindow() override;

    // Moves to the front of the document plane; nothing again for the last activated window.
    void activated() override;
    bool keyDown(const UKey& key) override;

    // The frame drawn around a document window's client area: left, top, right, bottom.
    struct Borders {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };
    static Borders getDocWindowBorders();

private:
    bool createNativeWindow();
};
