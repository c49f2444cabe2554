#pragma once

#include <cstdint>

#include "ui/control/udialogcontrol.h"

class UScrollValue;

// The scroll bar: a value-bound control (a dialog control without a hosted view) drawn by the framework with its scheme: two arrow buttons,
// a track and a thumb whose length shows the visible share of the range. Every gesture reaches the
// value through handleScroll, one code per step:
//   0 line back, 1 line on, 2 page back, 3 page on, 4 thumb released at the track position,
//   5 thumb dragged to the track position, 6 to the minimum, 7 to the maximum, 8 gesture ended.
// The first code of a gesture makes the bar's controller the focus controller. Arrows and the
// track repeat while held: at once, again after 400 ms, then every 50 ms; the
// track pages until the thumb reaches the pointer. The thumb snaps back while the pointer is far
// from the bar. A value that is not a UScrollValue works as visible size 1, line step 1, page step
// 5. A range of 0 greys the bar and hides the thumb. UI thread; gesture loops run inside
// onMouseDown on the window system's tracking step.
class UScrollBar : public UDialogControl {
    CM_DECLARE_CLASS(UScrollBar, UDialogControl)
public:
    enum Code : int32_t {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
        kEndScroll = 8,
    };
    // Parts of the bar under a point.
    enum Part : int32_t { kNone = -1, kArrowBack = 0, kArrowOn = 1, kTrackBack = 2, kTrackOn = 3, kThumb = 4 };
    static constexpr int64_t kRepeatDelay = 400;
    static constexpr int64_t kRepeatInterval = 50;
    static constexpr int32_t kMinThumb = 8;

    // A horizontal bar with its own scroll value.
    UScrollBar();
    // Null value: the bar makes its own UScrollValue. The thickness becomes the scheme's
    // "scrollbarwidth": the right edge of a vertical bar, the bottom edge of a horizontal one.
    UScrollBar(const URect& frame, bool vertical, UValue* value = nullptr);
    UScrollBar(const UScrollBar& other) = default;

    bool isVertical() const { return m_vertical != 0; }

    // What the bar shows, as the range of the track: minimum, maximum (value maximum + visible - 1)
    // and page (the visible size, at least 1), and whether scrolling is possible at all.
    struct Info {
        int32_t min = 0;
        int32_t max = 0;
        int32_t page = 1;
        int32_t pos = 0;
        bool enabled = false;
    };
    Info getInfo() const;

    // Geometry in view coordinates; the thumb is empty while the bar is greyed.
    URect getArrowRect(bool back) const;
    URect getTrackRect() const;
    URect getThumbRect() const;
    Part partAt(const Orvantide::Point& point) const;
    // The position a thumb at that leading edge (pixels along the track) stands for.
    int32_t positionForThumb(int32_t thumbStart) const;

    // One scroll code: moves the value (clamped, set through its interface so its target hears).
    virtual void handleScroll(int32_t code);
    // The track position that codes 4 and 5 move to.
    void setTrackPosition(int32_t position) { m_trackPosition = position; }
    bool isScrolling() const { return m_scrolling; }
    // The part drawn pressed (kNone when none).
    Part pressedPart() const { return m_pressed; }

    // --- overrides
    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;
    // Paints at once into the window's buffer when it can, so that a moving thumb costs no paint
    // of the whole window.
    bool updateRect(const URect& rect) override;

private:
    struct Steps {
        int32_t line = 1;
        int32_t page = 5;
    };
    Steps steps() const;
    int32_t along(const Orvantide::Point& p) const { return m_vertical ? p.y : p.x; }
    int32_t across(const Orvantide::Point& p) const { return m_vertical ? p.x : p.y; }
    void setPressed(Part part);
    void repeatLoop(Part part);
    void thumbLoop(const Orvantide::Point& press);
    // Waits on the tracking step until `due` or the buttons are released; false when released.
    bool waitUntil(int64_t due);

    int16_t m_vertical = 0;
    bool m_scrolling = false;
    Part m_pressed = kNone;
    int32_t m_trackPosition = 0;
};
