#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw.h"

class UView;
class UWindow;

// The least tool-tip engine of a window: it keeps the window's tools (a view, its rectangle in
// window coordinates and its text) and whether tips are active, and is told of the mouse. It shows
// nothing yet; the controls issue completes it with the tip window. UI thread.
class UToolTips {
public:
    struct Tool {
        UView* view = nullptr;   // not held: views remove their tools before they go
        platform::Rect rect;     // window coordinates
        std::string text;
    };

    explicit UToolTips(UWindow& window) : m_window(window) {}

    // Only for views of this window; a view's second tool replaces its first. False when refused.
    bool addToolTip(UView* view, const char* text);
    bool removeToolTip(UView* view);
    void activateToolTips(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    const std::vector<Tool>& tools() const { return m_tools; }
    // The tool under a point of the window; null for none.
    const Tool* toolAt(platform::Point point) const;
    // A mouse event passed on: the tool the mouse is over now (null for none).
    void relayMouse(platform::Point point) { m_hot = toolAt(point) ? toolAt(point)->view : nullptr; }
    UView* hotView() const { return m_hot; }
    platform::Color backgroundColor() const;
    platform::Color textColor() const;

private:
    UWindow& m_window;
    std::vector<Tool> m_tools;
    UView* m_hot = nullptr;
    bool m_active = true;
};
