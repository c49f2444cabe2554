#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"
#include "ui/control/utextdisplay.h"
#include "ui/control/utexteditcell.h"

class UDrawDevice;
class UUpDownBox;
class UTextEdit;

// The numeric field: a text display that is typed into through its embedded cell and stepped with
// the mouse, the wheel and the keys, through the up and down arrows in a column at its right edge,
// and through an optional value bar under the text. What a click does is the program-wide mouse
// mode ("Mouse Mode" of "UValueBox"), which the application shell answers through a hook.
//
// Geometry, frame-relative: the content area is the display's, narrowed by the arrow column
// (kArrowWidth, kLedArrowWidth in the LED look) unless kNoArrows; with the value bar it gives up 2
// pixels at the top and 4 at the bottom, and the bar is the kValueBarHeight strip under it.
//
// Stepping works on whole units for small or whole-step ranges and on the normalized value for
// wide ones; see step(). A box smaller than its arrows or bar (down to an empty frame) keeps an
// empty content area and ignores what falls outside it. UI thread only; the press loops run inside
// the mouse-down call on the window system's tracking poll.
class UValueBox : public UTextDisplay {
    CM_DECLARE_CLASS(UValueBox, UTextDisplay)
public:
    enum ValueBoxFlags : uint32_t {
        kKeepFocusAfterEdit = 0x100,
        kNoArrows = 0x8000,
        kPopupBelow = 0x10000,
        kPopupRight = 0x20000,
        kNoAltPopup = 0x40000,
        kValueBar = 0x80000,
        kBarFromCentre = 0x100000,
        kCloseWindowAfterEdit = 0x200000,
        kCloseWindowAfterStep = 0x400000,
        kPopupMask = kPopupBelow | kPopupRight,
    };
    // The mouse modes, also the values of the "Mouse Mode" preference.
    enum MouseMode : int32_t { kModeTextInput = 0, kModeClickSteps = 1, kModeDragSteps = 2 };

    static constexpr int32_t kArrowWidth = 10;
    static constexpr int32_t kLedArrowWidth = 7;
    static constexpr int32_t kValueBarHeight = 7;
    static constexpr int32_t kHandleWidth = 3;
    // Repeats of a held arrow, and of a held click in mouse mode 1 (ms).
    static constexpr int64_t kArrowFirstRepeat = 200;
    static constexpr int64_t kArrowRepeat = 50;
    static constexpr int64_t kClickFirstRepeat = 300;
    static constexpr int64_t kClickSecondRepeat = 100;
    static constexpr int64_t kClickRepeat = 30;
    // Pixels of vertical movement per step in mouse mode 2.
    static constexpr int32_t kDragPixelsPerStep = 3;

    UValueBox();
    // A null value binds a new integer value 0..100.
    UValueBox(const URect& frame, uint32_t displayFlags, UValue* value, const char* title, int32_t fieldWidth = -1);
    // Its own integer value over the range, set to initial without anybody hearing of it.
    UValueBox(const URect& frame, uint32_t displayFlags, int32_t initial, int32_t minimum, int32_t maximum,
              const char* title, int32_t fieldWidth = -1);
    UValueBox(const UValueBox& other);
    ~UValueBox() override;

    // --- the box's own operations
    // n steps (negative: down), bracketed by the value's edit gesture when it asks for one; with
    // kCloseWindowAfterStep the window is asked to close afterwards.
    void step(int32_t count);
    // The pop-up slider for the value: below the field (horizontal) or to its right (vertical).
    void openPopupSlider(bool toTheRight);
    bool hasValueBar() const { return (getDisplayFlags() & kValueBar) != 0; }
    bool hasArrows() const { return (getDisplayFlags() & kNoArrows) == 0; }
    int32_t arrowWidth() const { return isLed() ? kLedArrowWidth : kArrowWidth; }
    // Frame-relative: the arrow column (empty without arrows) and the value bar (empty without it).
    URect getArrowRect() const;
    URect getValueBarRect() const;
    // The handle's left edge in the bar for a normalized value (frame-relative).
    int32_t valueBarHandleLeft(float normalized) const;
    UTextEditCell& cell() { return m_cell; }
    const UTextEditCell& cell() const { return m_cell; }
    bool isEditing() const { return m_cell.isEditing(); }

    // The program-wide "Mouse Mode" as the application shell answers it; without a hook (or with an
    // answer outside 0..2) text input. Read at each click.
    using MouseModeHook = int32_t (*)();
    static void setMouseModeHook(MouseModeHook hook) { s_mouseMode = hook; }
    static int32_t mouseModePreference();
    // Opens the pop-up slider for a control's value at a screen point, orientation 1 (vertical) or
    // 8 (horizontal); the pop-up window system installs it. No hook: nothing opens.
    using PopupHook = void (*)(UControl* control, UValue* value, const Orvantide::Point& screen, int32_t orientation);
    static void setPopupHook(PopupHook hook) { s_popup = hook; }

    // --- overrides
    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    bool onFrameMouseDown(platform::Point point) override;
    bool keyDown(const UKey& key) override;
    bool keyUp(const UKey& key) override;
    bool updateCursor(platform::Point point) override;
    bool wantsFocusOnClick(platform::Point point) const override;
    void focusGained() override;
    void focusLost() override;
    void windowMoved() override;
    void removed(UView* from) override;
    void attached(UView* to) override;
    // Only with a title. The bar's height is added to the height without it, so that repeated
    // calls settle on one size.
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;
    void updateBounds() override;
    void setValueObject(UValue* value) override;
    void setDisplayFlags(uint32_t flags) override;
    bool isInteractive() const override { return true; }

protected:
    // The arrows in state 0 (none pressed), 1 (up) or 2 (down); frame-relative.
    void drawArrows(UDrawDevice& port, int32_t state);
    void drawValueBar(UDrawDevice& port);

private:
    void setUpBox();
    // The value's edit gesture around a run of steps.
    void openStepBracket();
    void closeStepBracket();
    // The steps of step() without the bracket.
    void applySteps(int32_t count);
    // One of the value's own steps, reversed for values in numeric-parameter mode when asked.
    void valueStep(bool up, bool reverseForMode);
    bool isValueReversed() const;
    void trackArrows(int32_t pressedHalf);
    void repeatClickSteps(int32_t direction);
    void dragSteps();
    void middleButtonSteps(int32_t clickY);
    void beginTextEditing();
    // Paints a frame-relative part of the box at once (through the parent), or invalidates it.
    void redrawFramePart(const URect& part);

    static inline MouseModeHook s_mouseMode = nullptr;
    static inline PopupHook s_popup = nullptr;
    UTextEditCell m_cell;
    int32_t m_arrowState = 0;
    // What sizeToFit added for the bar to the frame's height (0 or kValueBarHeight).
    int32_t m_barGrowth = 0;
    bool m_pressBeganEditing = false;
};

// A fraction in a text field between two up/down boxes, the numerator's (tag 6) at the left and
// the denominator's (tag 7, range 1..10000) at the right. The fraction is the box's value when it
// is a URationalValue, or the target of a value proxy that is one.
class URationalValueBox : public UTextDisplay {
    CM_DECLARE_CLASS(URationalValueBox, UTextDisplay)
public:
    static constexpr int32_t kNumeratorTag = 6;
    static constexpr int32_t kDenominatorTag = 7;
    static constexpr int32_t kMaxPart = 10000;

    URationalValueBox();
    // A null value binds a new URationalValue.
    URationalValueBox(const URect& frame, uint32_t displayFlags, const char* title, UValue* value);
    URationalValueBox(const URationalValueBox& other);

    UTextEdit* getTextEdit() const { return m_text; }
    UUpDownBox* getNumeratorControl() const { return m_numerator; }
    UUpDownBox* getDenominatorControl() const { return m_denominator; }
    UValue* getNumeratorValue() const;
    UValue* getDenominatorValue() const;
    void setNumeratorValue(UValue* value);
    void setDenominatorValue(UValue* value);

    void setFont(const UFont& font) override;
    void setAlignment(int32_t alignment) override;
    void setBrush(const UBrush& brush) override;
    void setDisplayFlags(uint32_t flags) override;
    void update(CmObject* sender, int32_t message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    // The text edit draws the field and its label.
    void drawBefore(UDrawPort& port, const URect& rect) override
    {
        (void)port;
        (void)rect;
    }
    bool updateRect(const URect& rect) override
    {
        (void)rect;
        return true;
    }
    bool isInteractive() const override { return true; }

private:
    void setUpRational();
    // Copies the fraction into the two controls.
    void showFraction();

    UTextEdit* m_text = nullptr;         // subviews, held by the view tree
    UUpDownBox* m_numerator = nullptr;
    UUpDownBox* m_denominator = nullptr;
};

// A bare value field that UI descriptions build: it shows the value's text in its own brush and
// takes the keys without acting on them.
class USegmentedValueBox : public UTextDisplay {
    CM_DECLARE_CLASS(USegmentedValueBox, UTextDisplay)
public:
    USegmentedValueBox();
    USegmentedValueBox(const URect& frame, uint32_t displayFlags, const char* title, UValue* value);
    USegmentedValueBox(const USegmentedValueBox& other) = default;

    const std::string& getValueText() const { return m_valueText; }

    void update(CmObject* sender, int32_t message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawText(UDrawDevice& port, const URect& rect) override
    {
        (void)port;
        (void)rect;
    }
    bool updateRect(const URect& rect) override { return UView::updateRect(rect); }
    bool onMouseDown(platform::Point point) override { return UView::onMouseDown(point); }
    bool keyDown(const UKey& key) override
    {
        (void)key;
        return true;
    }
    void focusGained() override {}
    void focusLost() override { invalidate(); }

private:
    void setUpSegmented();

    std::string m_valueText;
};
