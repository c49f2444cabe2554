#include "ui/control/urelationsliderview.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uintvalue.h"
#include "ui/control/uslider.h"
#include "ui/control/utextdisplay.h"
#include "ui/view/uframe.h"
#include "ui/view/ulabel.h"

CM_REGISTER_CLASS(URelationSliderView, 0)

namespace urelationslider_detail {

constexpr int32_t kFrameStyle = 3;
constexpr int32_t kLabelAlignLeft = 1;

// 100 * share, truncated; a ratio outside 0..1 (or not a number) is held to it.
int32_t percent(double share)
{
    if (!(share >= 0.0))
        share = 0.0;
    return static_cast<int32_t>(std::min(share, 1.0) * 100.0);
}

} // namespace urelationslider_detail

URelationSliderView::URelationSliderView(const UPoint& position, double* ratio, const char* leftLabel,
                                         const char* middleLabel, const char* rightLabel)
    : UView(URect(position.x, position.y, position.x + kWidth, position.y + kHeight), nullptr), m_ratio(ratio)
{
    const char* texts[3] = {leftLabel, middleLabel ? middleLabel : translateText("Relation"), rightLabel};
    for (int32_t i = 0; i < 3; ++i) {
        m_hasLabel[i] = texts[i] != nullptr;
        m_labels[i] = texts[i] ? texts[i] : "";
    }
    build();
}

URelationSliderView::URelationSliderView(const URelationSliderView& other)
    : UView(other), m_ratio(other.m_ratio)
{
    // The base copy takes no subviews: the copy makes parts of its own over the same ratio.
    for (int32_t i = 0; i < 3; ++i) {
        m_labels[i] = other.m_labels[i];
        m_hasLabel[i] = other.m_hasLabel[i];
    }
    build();
}

URelationSliderView::~URelationSliderView()
{
    if (m_sliderValue)
        m_sliderValue->setTarget(nullptr, kSliderTag, false);
}

void URelationSliderView::build()
{
    using urelationslider_detail::kLabelAlignLeft;
    const double ratio = m_ratio ? *m_ratio : 0.0;
    const auto add = [this](UView* view) {
        if (!addView(view))
            view->releaseReference();
    };
    add(new UFrame(URect(0, 0, kWidth, kHeight), urelationslider_detail::kFrameStyle));
    if (m_hasLabel[0])
        add(new ULabel(URect(10, 5, 60, 20), m_labels[0].c_str(), kLabelAlignLeft, ULabel::kFitWidth));

    m_leftValue = new UIntValue(0, 100);
    m_leftValue->setValue(urelationslider_detail::percent(ratio));
    m_leftDisplay = new UTextDisplay(URect(10, 30, 40, 50), 0, m_leftValue, nullptr, -1);
    m_leftValue->release();
    add(m_leftDisplay);

    if (m_hasLabel[2])
        add(new ULabel(URect(180, 5, 230, 20), m_labels[2].c_str(), kLabelAlignLeft, ULabel::kFitWidth));
    m_rightValue = new UIntValue(0, 100);
    m_rightValue->setValue(urelationslider_detail::percent(1.0 - ratio));
    m_rightDisplay = new UTextDisplay(URect(180, 30, 210, 50), 0, m_rightValue, nullptr, -1);
    m_rightValue->release();
    add(m_rightDisplay);

    add(new ULabel(URect(60, 5, 160, 20), m_labels[1].c_str(), kLabelAlignLeft, ULabel::kFitWidth));

    m_sliderValue = new UIntValue(0, 100);
    m_sliderValue->setValue(urelationslider_detail::percent(1.0 - ratio));
    m_sliderValue->setTarget(this, kSliderTag, false);
    m_slider = new USlider(URect(60, 30, 160, 50), USlider::kHorizontal | USlider::kBorder, m_sliderValue);
    m_sliderValue->release();
    add(m_slider);
}

void URelationSliderView::update(CmObject* sender, int32_t message)
{
    auto* value = castTo<UValue>(sender);
    if (!value || value->getTag() != kSliderTag || value != m_sliderValue) {
        UView::update(sender, message);
        return;
    }
    const int32_t s = std::clamp(value->getValue(), 0, 100);
    if (m_ratio)
        *m_ratio = (100 - s) / 100.0;
    m_leftValue->setValue(100 - s);
    m_rightValue->setValue(s);
    changed(1);
}
