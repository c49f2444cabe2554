#pragma once

#include <optional>

#include "ui/window/uwindow.h"

class UView;

// Holds the drawing of a view's window while it lives (invalidating the view first when asked); at
// its end the window paints once, unless its drawing was held before. A view outside any window
// holds nothing. UI thread.
class WindowUpdateLock {
public:
    WindowUpdateLock(UView* view, bool invalidate);
    ~WindowUpdateLock() = default;
    WindowUpdateLock(const WindowUpdateLock&) = delete;
    WindowUpdateLock& operator=(const WindowUpdateLock&) = delete;

    bool holdsWindow() const { return m_lock.has_value(); }

private:
    std::optional<UWindowUpdateLock> m_lock;
};
