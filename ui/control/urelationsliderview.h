#pragma once

#include <cstdint>
#include <string>

#include "foundation/graphics/upoint.h"
#include "ui/view/uview.h"

class UIntValue;
class USlider;
class UTextDisplay;

// Edits a ratio between two sides with one slider: two labelled percentages (left = 100 * ratio,
// right = the rest) beside a slider over the right side's share. The ratio is the caller's double
// (0.0 to 1.0), written on every change of the slider; the view then tells its dependents (change 1).
// A copy builds its own parts over the same ratio. UI thread.
class URelationSliderView : public UView {
    CM_DECLARE_CLASS(URelationSliderView, UView)
public:
    static constexpr int32_t kWidth = 220;
    static constexpr int32_t kHeight = 65;
    static constexpr int32_t kSliderTag = 1000;

    URelationSliderView() = default;
    // Null left or right labels are left out; a null middle label is the translated "Relation".
    URelationSliderView(const UPoint& position, double* ratio, const char* leftLabel, const char* middleLabel,
                        const char* rightLabel);
    URelationSliderView(const URelationSliderView& other);
    URelationSliderView& operator=(const URelationSliderView&) = delete;
    ~URelationSliderView() override;

    USlider* getSlider() const { return m_slider; }
    UTextDisplay* getLeftDisplay() const { return m_leftDisplay; }
    UTextDisplay* getRightDisplay() const { return m_rightDisplay; }
    double* getRatio() const { return m_ratio; }

    // The slider's value (tag 1000) moved: ratio and displays follow.
    void update(CmObject* sender, int32_t message) override;

private:
    void build();

    double* m_ratio = nullptr;          // the caller's
    std::string m_labels[3];
    bool m_hasLabel[3] = {};
    USlider* m_slider = nullptr;        // subviews
    UTextDisplay* m_leftDisplay = nullptr;
    UTextDisplay* m_rightDisplay = nullptr;
    UIntValue* m_sliderValue = nullptr; // held by the slider
    UIntValue* m_leftValue = nullptr;   // held by the displays
    UIntValue* m_rightValue = nullptr;
};
