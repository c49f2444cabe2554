#pragma once

#include <cstdint>
#include <string_view>

#include "ui/control/ucontrol.h"

class IController;
class UIDescriptionNode;
class UValue;

// Moves its whole content inside itself by a horizontal and a vertical value (0: content at the
// left or top, 1: at the right or bottom). Its own control value is not used. Follows the values
// live: every change notice (message 1), attach and removal lays the content out again.
// Holds one reference to each value and observes it. UI thread.
class UOffsetView : public UControl {
    CM_DECLARE_CLASS(UOffsetView, UControl)
public:
    static constexpr uint32_t kInvertX = 0x1;
    static constexpr uint32_t kInvertY = 0x2;

    UOffsetView() = default;
    UOffsetView(const URect& frame, UValue* xValue, UValue* yValue, uint32_t style);
    UOffsetView(const UOffsetView& other);
    UOffsetView& operator=(const UOffsetView&) = delete;
    ~UOffsetView() override;

    // The style words of a description ("invert-xvalue", "invert-yvalue"), each a whole word.
    static uint32_t styleFromText(std::string_view text);

    UValue* getXValue() const { return m_xValue; }
    UValue* getYValue() const { return m_yValue; }
    uint32_t getStyle() const { return m_style; }

    void layout();
    void update(CmObject* sender, int32_t message) override;
    void attached(UView* to) override;
    void removed(UView* from) override;

protected:
    void bindAxes(UValue* xValue, UValue* yValue);
    void unbindAxes();
    // The normalised position of the value, inverted by the style bit.
    float position(UValue* value, uint32_t invertBit) const;

    UValue* m_xValue = nullptr;
    UValue* m_yValue = nullptr;
    uint32_t m_style = 0;
};

// Resizes its first subview by a horizontal and a vertical value, from the left or top edge, the
// right or bottom edge, or both about the centre, down to a minimum fraction of the largest size.
class UStretchView : public UOffsetView {
    CM_DECLARE_CLASS(UStretchView, UOffsetView)
public:
    static constexpr uint32_t kStretchLeft = 0x10;
    static constexpr uint32_t kStretchTop = 0x20;
    static constexpr uint32_t kStretchRight = 0x40;
    static constexpr uint32_t kStretchBottom = 0x80;

    UStretchView() = default;
    // Minimums are fractions 0..1 (held to that range); 0 takes the value's minimum / maximum.
    UStretchView(const URect& frame, UValue* xValue, UValue* yValue, uint32_t style, float xMinimum, float yMinimum);
    UStretchView(const UStretchView& other) = default;
    UStretchView& operator=(const UStretchView&) = delete;
    ~UStretchView() override = default;

    // The offset words plus "stretch-left", "stretch-top", "stretch-right", "stretch-bottom" and
    // "stretch-all".
    static uint32_t styleFromText(std::string_view text);
    // A decimal percentage ("xminpercent") as a fraction 0..1; empty or unreadable text gives 0.
    static float minimumFromPercent(std::string_view text);

    float getXMinimum() const { return m_xMinimum; }
    float getYMinimum() const { return m_yMinimum; }

    void layoutStretch();
    void update(CmObject* sender, int32_t message) override;
    void attached(UView* to) override;
    void removed(UView* from) override;

private:
    float m_xMinimum = 0.0f;
    float m_yMinimum = 0.0f;
};

// What a description gives these views: the frame, the attributes "xvalue", "yvalue", "style" and
// (stretch only) "xminpercent", "yminpercent"; values are found by name, named values first
// ("ctrl:", "glob:"), then through the controller. The "UOffsetView" and "UStretchView" start-up
// steps register these makers under "uoffsetview" and "ustretchview" (udescriptionviews.h).
UView* makeOffsetViewFromDescription(const URect& frame, const UIDescriptionNode& node, IController* controller);
UView* makeStretchViewFromDescription(const URect& frame, const UIDescriptionNode& node, IController* controller);
