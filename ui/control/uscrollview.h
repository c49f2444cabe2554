#pragma once

#include <cstdint>

#include "foundation/graphics/ubrush.h"
#include "ui/view/uview.h"

class FMessage;
class UControl;
class UScheme;
class UScrollView;
class UValue;

// The clip view of a scroll view: holds the content, paints the background around it and keeps
// the scroll view's bars in step when the content's frame changes.
class UScrollClient : public UView {
    CM_DECLARE_CLASS(UScrollClient, UView)
public:
    UScrollClient();
    explicit UScrollClient(const URect& frame);
    UScrollClient(const UScrollClient& other) = default;

    UScrollView* scrollView() const;
    void setBackground(const UBrush& brush) { m_background = brush; }
    UBrush getViewColor() const override { return m_background; }
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void resizeSubviews(const URect& oldBounds) override;
    bool setSubviewFrame(UView* subview, const URect& frame, bool redraw) override;
    int32_t notify(FMessage& message) override;

private:
    UBrush m_background;
};

// Shows part of a larger content view inside a clip view, with a scroll position per axis
// (UScrollValue, in units of `step` pixels), optional bars, a header above the clip view and
// accessory views beside the bars. Scrolling copies the pixels that stay visible and paints only
// the uncovered strip. The middle button drags the content; the wheel scrolls. UI thread.
class UScrollView : public UView {
    CM_DECLARE_CLASS(UScrollView, UView)
public:
    enum Options : uint64_t {
        kHorizontalBar = 0x0001,
        kVerticalBar = 0x0002,
        kHeader = 0x0008,
        kSunkenFrame = 0x0010,
        kEtchedFrame = 0x0020,
        kHeaderScrolls = 0x0040,
        kNoBackground = 0x0080,
        kBackgroundAroundContent = 0x0100,
        kOwnerVerticalRange = 0x0200,
        kOwnerHorizontalRange = 0x0400,
        kNeverCopy = 0x0800,
        kWheelHorizontal = 0x1000,
        kAccessories = 0x2000,
        kKeepEditView = 0x4000,
        kAutoHorizontalBar = 0x8000,
        kAutoVerticalBar = 0x10000,
    };
    // Narrower bars than this leave their accessory area to the bar.
    static constexpr int32_t kMinBarWithAccessories = 45;

    UScrollView();
    // headerHeight -1: the scheme's "columnheaderheight". Takes over the caller's reference to
    // the content (null: none yet).
    UScrollView(const URect& frame, uint64_t options, UView* content, int32_t headerHeight = -1);
    UScrollView(const UScrollView& other);
    ~UScrollView() override;

    uint64_t getOptions() const { return m_options; }
    UView* getContentView() const { return m_content; }
    UView* getHeaderView() const { return m_header; }
    UScrollClient* getClipView() const { return m_clip; }
    UControl* getHorizontalBar() const { return m_hBar; }
    UControl* getVerticalBar() const { return m_vBar; }
    UValue* getHorizontalValue() const { return m_hValue; }
    UValue* getVerticalValue() const { return m_vValue; }
    int32_t getVisibleWidth() const;
    int32_t getVisibleHeight() const;
    int32_t getHeaderHeight() const { return m_headerHeight; }

    // Takes over the caller's reference; the old content is released.
    void setContentView(UView* view);
    // Only with kHeader; takes over the caller's reference.
    bool setHeaderView(UView* view);
    void setHeaderHeight(int32_t height);
    // A reference is added; the old value is released.
    void setHorizontalValue(UValue* value);
    void setVerticalValue(UValue* value);
    void setHorizontalPosition(int32_t position);
    void setVerticalPosition(int32_t position);
    int32_t getHorizontalPosition() const;
    int32_t getVerticalPosition() const;
    // Direction 1 / -1 horizontal, 2 / -2 vertical.
    bool scrollByPage(int32_t direction);
    bool scrollByLine(int32_t direction);
    // Pixels per unit; <= 0: one pixel.
    void setScrollSteps(int32_t h, int32_t v);
    int32_t getHorizontalStep() const { return m_hStep; }
    int32_t getVerticalStep() const { return m_vStep; }
    // Wheel distance per notch in pixels; <= 0: a fifth of the visible extent.
    void setWheelDistances(int32_t h, int32_t v);
    // Accessory widths beside the bars; -1 none, smaller values keep the current one.
    void setHorizontalBarInsets(int32_t left, int32_t right);
    void setVerticalBarInsets(int32_t top, int32_t bottom);
    // True when a bar was created or removed.
    bool addOptions(uint64_t flags);
    bool removeOptions(uint64_t flags);
    void setBackground(const UBrush& brush);
    UBrush getBackground() const;
    bool contentContainsPoint(const Orvantide::Point& point) const;
    void updateScrollBars();
    void updateScrollValues();

    // Geometry in this view's coordinates.
    URect getClipRect() const;
    URect getHorizontalBarRect() const;
    URect getVerticalBarRect() const;

    // Paints `area` (view coordinates) of the view into its window's back buffer at once, without
    // a paint of the whole window; false when the window system offers no buffer. With `present`
    // the painted part is shown.
    static bool paintViewNow(UView& view, const URect& area, bool present = false);

    // A look whose bars are drawn otherwise (the skin's bitmap bar) installs a maker at start-up;
    // when there is none, or it makes nothing, the bar is a plain UScrollBar.
    using ScrollBarMaker = UControl* (*)(const URect& frame, bool vertical, UValue* value, const UScheme& scheme);
    static void setScrollBarMaker(ScrollBarMaker maker);
    // A new bar (the caller's reference) of the kind the look makes.
    static UControl* makeSchemeScrollBar(const URect& frame, bool vertical, UValue* value, const UScheme& scheme);

    // How many times scrolling copied pixels, and how many times it had to repaint the whole clip
    // view: what a window's paint count cannot tell apart.
    int32_t copyScrollCount() const { return m_copyScrolls; }
    int32_t fullRedrawCount() const { return m_fullRedraws; }

    // --- overrides
    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    void resizeSubviews(const URect& oldBounds) override;
    void updateBounds() override;
    bool getScrollAxis(bool vertical, UValue*& value, int32_t& step) const override;
    bool limitScrollStep(bool vertical, int32_t distance, int32_t& target) override;

protected:
    // The bar factory; a subclass may supply its own kind. The look's kind by default.
    virtual UControl* createScrollBar(const URect& frame, bool vertical, UValue* value);

private:
    void init(UView* content);
    void createBar(bool vertical);
    void removeBar(bool vertical);
    void frameBar(bool vertical);
    void frameClip();
    bool computeGripOverlap() const;
    void placeAccessories(bool vertical, URect& bar);
    void replaceValue(UValue*& slot, UValue* value);
    // Repaints `area` (clip coordinates) into the window's buffer at once; false without one.
    bool paintClipArea(const URect& area);
    void scrollPixels(int32_t dx, int32_t dy);

    uint64_t m_options = 0;
    // Recomputed with the horizontal bar's rectangle.
    mutable bool m_gripOverlap = false;
    UView* m_content = nullptr;
    UScrollClient* m_clip = nullptr;
    UView* m_header = nullptr;
    int32_t m_headerHeight = 0;
    URect m_barInsets{-1, -1, -1, -1};
    UControl* m_hBar = nullptr;
    UControl* m_vBar = nullptr;
    UValue* m_hValue = nullptr;
    UValue* m_vValue = nullptr;
    int32_t m_lastHPixel = 0;
    int32_t m_lastVPixel = 0;
    int32_t m_hStep = -1;
    int32_t m_vStep = -1;
    int32_t m_hWheel = -1;
    int32_t m_vWheel = -1;
    int32_t m_copyScrolls = 0;
    int32_t m_fullRedraws = 0;
};
