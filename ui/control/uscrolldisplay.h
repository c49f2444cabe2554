#pragma once

#include <cstdint>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ufont.h"
#include "ui/control/ucontrol.h"

class UBitmapFont;
class UIntValue;
class UScrollView;
class UTimer;

// What draws a scroll display's running text: the plain definition a transparent text display with
// the scheme's fonts.
class UScrollDisplayDef : public CmObject {
    CM_DECLARE_CLASS(UScrollDisplayDef, CmObject)
public:
    UScrollDisplayDef() = default;
    UScrollDisplayDef(const UScrollDisplayDef& other) = default;

    // A new view (the caller's reference).
    virtual UView* createDisplay(const URect& frame, UValue* value);
    // The width of the view's text in pixels; 0 for views this definition does not make.
    virtual int32_t measureDisplay(UView* view);
};

// Draws the running text with a bitmap font.
class UBitmapScrollDisplayDef : public UScrollDisplayDef {
    CM_DECLARE_CLASS(UBitmapScrollDisplayDef, UScrollDisplayDef)
public:
    UBitmapScrollDisplayDef() = default;
    explicit UBitmapScrollDisplayDef(UBitmapFont* font);
    UBitmapScrollDisplayDef(const UBitmapScrollDisplayDef& other);
    UBitmapScrollDisplayDef& operator=(const UBitmapScrollDisplayDef&) = delete;
    ~UBitmapScrollDisplayDef() override;

    UView* createDisplay(const URect& frame, UValue* value) override;
    int32_t measureDisplay(UView* view) override;

private:
    UBitmapFont* m_font = nullptr;   // one reference
};

// Shows its value's text as a marquee: the text runs right to left, followed after a gap by a copy
// of itself, so that the loop has no seam. A click stops or restarts it, a drag moves the text by
// hand. Speed 1 is the fast mode: a tenth of the interval, three times the step, one pass only.
// UI thread, on the window system's timer.
class UScrollDisplay : public UControl {
    CM_DECLARE_CLASS(UScrollDisplay, UControl)
public:
    UScrollDisplay();
    // Takes over the caller's reference to the definition (null: a plain one). Null values are
    // made (an empty text, a speed 0..1).
    UScrollDisplay(const URect& frame, UValue* value, uint64_t scrollOptions, UScrollDisplayDef* definition,
                   UValue* speedValue, const char* title);
    UScrollDisplay(const UScrollDisplay& other);
    UScrollDisplay& operator=(const UScrollDisplay&) = delete;
    ~UScrollDisplay() override;

    // `position` dragged from `pressX` to `mouseX`, wrapped into 0 .. period - 1.
    static int32_t wrapPosition(int32_t position, int32_t pressX, int32_t mouseX, int32_t period);

    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    void setSpeed(int32_t speed);
    void setFont(const UFont& font);
    void setBackground(const UBrush& brush);
    // Pixels per tick (at least 1), pixels between the text and its copy (at least 0), and the
    // timer period in milliseconds (at least 1); a running timer takes the new period.
    void setStep(int32_t step);
    int32_t getStep() const { return m_step; }
    void setGap(int32_t gap);
    void setInterval(int32_t interval);

    int32_t getPosition() const;
    void setPosition(int32_t position);
    int32_t getGap() const { return m_gap; }
    int32_t getInterval() const { return m_interval; }
    UView* getFirstDisplay() const { return m_first; }
    UView* getSecondDisplay() const { return m_second; }
    UScrollView* getScrollView() const { return m_scrollView; }
    UIntValue* getPositionValue() const { return m_positionValue; }
    bool hasTimer() const { return m_timer != nullptr; }

    void update(CmObject* sender, int32_t message) override;
    // "Timer": one step (answers 1); other messages 0.
    int32_t notify(FMessage& message) override;
    bool onMouseDown(platform::Point point) override;
    bool isInteractive() const override { return true; }

private:
    void build(uint64_t scrollOptions);
    void layout();
    void killTimer();
    void startTimer();
    bool fastMode() const;
    void enterFast();
    void dragLoop(platform::Point press);

    int32_t m_gap = 10;
    int32_t m_step = 1;
    int32_t m_interval = 150;
    bool m_running = false;
    UValue* m_speedValue = nullptr;        // one reference, observed
    UScrollView* m_scrollView = nullptr;   // the only subview
    UIntValue* m_positionValue = nullptr;  // one reference
    UView* m_first = nullptr;              // held by the container
    UView* m_second = nullptr;
    UView* m_container = nullptr;
    UTimer* m_timer = nullptr;             // the window system's
    UScrollDisplayDef* m_definition = nullptr;   // owned (one reference)
};
