#pragma once

#include "platform/events.h"
#include "ui/window/udragpack.h"

class UController;

// The drag host over the window system: the display's mouse, keys and capture, the desktop's
// window finder, the drag cursors, and feedback drawn into the program's own windows' back
// buffers (never onto other programs). UI thread.
class UWindowDragHost : public UDragHost {
public:
    // Works on the running window system (UController::instance()).
    UWindowDragHost() = default;
    ~UWindowDragHost() override;

    Orvantide::Point mousePosition() const override;
    uint32_t mouseButtons() const override;
    uint32_t modifiers() const override;
    bool escapePressed() override;
    bool trackingStep() override;
    UView* windowAt(const Orvantide::Point& screen) override;
    Orvantide::Point windowOrigin(UView* window) override;
    void activateWindow(UView* window) override;
    void setDragCursor(int32_t cursor) override;
    void beginCapture() override;
    void endCapture() override;
    void invertFeedbackFrame(const platform::Rect& screen) override;
    platform::Rect drawFeedbackText(const std::vector<std::string>& lines, const Orvantide::Point& screen) override;
    void eraseFeedbackArea(const platform::Rect& screen) override;

private:
    static UController& controller();
    platform::WindowId m_captured = 0;
    int32_t m_cursor = kNone;
};

// A Drop event of the display: the files or text it carries are dropped at its point.
void dropFromDisplay(UController& controller, const platform::DisplayEvent& event);
