#include "ui/control/uoffsetview.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/uvalue.h"
#include "ui/control/udescriptionviews.h"
#include "ui/draw/uidescription.h"

CM_REGISTER_CLASS(UOffsetView, 0)
CM_REGISTER_CLASS(UStretchView, 0)

namespace uoffsetview_detail {

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The word anywhere in the text with no letter or digit right before or after it.
bool hasWord(std::string_view text, std::string_view word)
{
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !isWordChar(text[at - 1])) && (end == text.size() || !isWordChar(text[end])))
            return true;
    }
    return false;
}

// The value as a fraction of its range's top: the value's minimum / maximum, 0 when that is no number.
float rangeMinimum(UValue* value)
{
    const float maximum = value->getMaxFloat();
    if (maximum == 0.0f)
        return 0.0f;
    const float m = value->getMinFloat() / maximum;
    return std::isfinite(m) ? std::clamp(m, 0.0f, 1.0f) : 0.0f;
}

bool startOffsetView()
{
    registerDescriptionView("uoffsetview", &makeOffsetViewFromDescription);
    return true;
}

bool startStretchView()
{
    registerDescriptionView("ustretchview", &makeStretchViewFromDescription);
    return true;
}

const FInitializer s_offsetViewInitializer(&startOffsetView, "UOffsetView");
const FInitializer s_stretchViewInitializer(&startStretchView, "UStretchView");

} // namespace uoffsetview_detail

// --- UOffsetView

UOffsetView::UOffsetView(const URect& frame, UValue* xValue, UValue* yValue, uint32_t style)
    : UControl(frame, nullptr, nullptr), m_style(style)
{
    bindAxes(xValue, yValue);
    layout();
}

UOffsetView::UOffsetView(const UOffsetView& other) : UControl(other), m_style(other.m_style)
{
    bindAxes(other.m_xValue, other.m_yValue);
}

UOffsetView::~UOffsetView()
{
    unbindAxes();
}

void UOffsetView::bindAxes(UValue* xValue, UValue* yValue)
{
    m_xValue = xValue;
    m_yValue = yValue;
    for (UValue* value : {m_xValue, m_yValue})
        if (value) {
            value->addReference();
            value->addDependent(this);
        }
}

void UOffsetView::unbindAxes()
{
    for (UValue** slot : {&m_xValue, &m_yValue})
        if (UValue* value = *slot) {
            *slot = nullptr;
            value->removeDependent(this);
            value->releaseReference();
        }
}

uint32_t UOffsetView::styleFromText(std::string_view text)
{
    uint32_t style = 0;
    if (uoffsetview_detail::hasWord(text, "invert-xvalue"))
        style |= kInvertX;
    if (uoffsetview_detail::hasWord(text, "invert-yvalue"))
        style |= kInvertY;
    return style;
}

float UOffsetView::position(UValue* value, uint32_t invertBit) const
{
    const float n = value->getNormalized();
    return (m_style & invertBit) ? 1.0f - n : n;
}

void UOffsetView::layout()
{
    if (subviews().empty())
        return;
    Orvantide::Rect all = subviews().front()->getFrame();
    for (const UView* view : subviews())
        (void)all.unite(view->getFrame());
    int32_t dx = 0, dy = 0;
    if (m_xValue)
        dx = static_cast<int32_t>((getFrame().getWidth() - all.getWidth()) * position(m_xValue, kInvertX) - all.left);
    if (m_yValue)
        dy = static_cast<int32_t>((getFrame().getHeight() - all.getHeight()) * position(m_yValue, kInvertY) - all.top);
    if (dx == 0 && dy == 0)
        return;
    const std::vector<UView*> views = subviews();
    for (UView* view : views) {
        URect moved = view->getFrame();
        moved.offset(dx, dy);
        (void)view->setFrame(moved, true);
    }
}

void UOffsetView::update(CmObject* sender, int32_t message)
{
    if (sender && (sender == m_xValue || sender == m_yValue)) {
        if (message == UValue::kMessageDestroyed) {
            (sender == m_xValue ? m_xValue : m_yValue) = nullptr;
        } else if (message == UValue::kMessageChanged) {
            layout();
        }
        return;
    }
    UControl::update(sender, message);
}

void UOffsetView::attached(UView* to)
{
    UControl::attached(to);
    layout();
}

void UOffsetView::removed(UView* from)
{
    UControl::removed(from);
    layout();
}

// --- UStretchView

UStretchView::UStretchView(const URect& frame, UValue* xValue, UValue* yValue, uint32_t style, float xMinimum,
                           float yMinimum)
    : UOffsetView(frame, nullptr, nullptr, style),
      m_xMinimum(std::isfinite(xMinimum) ? std::clamp(xMinimum, 0.0f, 1.0f) : 0.0f),
      m_yMinimum(std::isfinite(yMinimum) ? std::clamp(yMinimum, 0.0f, 1.0f) : 0.0f)
{
    bindAxes(xValue, yValue);
    // Laid out again once the view has its place.
    for (UValue* value : {m_xValue, m_yValue})
        if (value)
            value->deferChanged(UValue::kMessageChanged);
    layoutStretch();
}

uint32_t UStretchView::styleFromText(std::string_view text)
{
    uint32_t style = UOffsetView::styleFromText(text);
    static constexpr std::pair<std::string_view, uint32_t> kWords[] = {
        {"stretch-left", kStretchLeft},   {"stretch-top", kStretchTop},
        {"stretch-right", kStretchRight}, {"stretch-bottom", kStretchBottom},
        {"stretch-all", kStretchLeft | kStretchTop | kStretchRight | kStretchBottom},
    };
    for (const auto& [word, bits] : kWords)
        if (uoffsetview_detail::hasWord(text, word))
            style |= bits;
    return style;
}

float UStretchView::minimumFromPercent(std::string_view text)
{
    int32_t percent = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
    (void)end;
    if (error != std::errc())
        return 0.0f;
    return static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
}

void UStretchView::layoutStretch()
{
    UView* first = getFirstSubview();
    if (!first)
        return;
    URect f = first->getFrame();
    struct Axis {
        UValue* value;
        float minimum;
        uint32_t invert, lowEdge, highEdge;
        int32_t size;
        int32_t& low;
        int32_t& high;
    };
    Axis axes[2] = {
        {m_xValue, m_xMinimum, kInvertX, kStretchLeft, kStretchRight, getFrame().getWidth(), f.left, f.right},
        {m_yValue, m_yMinimum, kInvertY, kStretchTop, kStretchBottom, getFrame().getHeight(), f.top, f.bottom},
    };
    for (Axis& axis : axes) {
        if (!axis.value)
            continue;
        const float a = position(axis.value, axis.invert);
        const float m = axis.minimum != 0.0f ? axis.minimum : uoffsetview_detail::rangeMinimum(axis.value);
        const bool low = (m_style & axis.lowEdge) != 0, high = (m_style & axis.highEdge) != 0;
        if (low && high) {
            const int32_t half = axis.size / 2;
            const int32_t e = static_cast<int32_t>(m * half);
            axis.high = static_cast<int32_t>(half + (half - e) * a + e);
            axis.low = 2 * half - axis.high;
        } else if (low) {
            const int32_t r = axis.high;
            const int32_t e = static_cast<int32_t>(m * r);
            axis.low = static_cast<int32_t>(r - e - (r - e) * a);
        } else if (high) {
            const int32_t l = axis.low;
            const int32_t e = static_cast<int32_t>(m * (axis.size - l));
            axis.high = static_cast<int32_t>((axis.size - l - e) * a + l + e);
        }
    }
    (void)first->setFrame(f, true);
}

void UStretchView::update(CmObject* sender, int32_t message)
{
    if (sender && (sender == m_xValue || sender == m_yValue)) {
        if (message == UValue::kMessageDestroyed)
            (sender == m_xValue ? m_xValue : m_yValue) = nullptr;
        else if (message == UValue::kMessageChanged)
            layoutStretch();
        return;
    }
    UControl::update(sender, message);
}

void UStretchView::attached(UView* to)
{
    UControl::attached(to);
    layoutStretch();
}

void UStretchView::removed(UView* from)
{
    UControl::removed(from);
    layoutStretch();
}

// --- made from descriptions

namespace uoffsetview_detail {

struct DescribedAxes {
    UValue* x;
    UValue* y;
    ~DescribedAxes()
    {
        if (x)
            x->releaseReference();
        if (y)
            y->releaseReference();
    }
};

} // namespace uoffsetview_detail

UView* makeOffsetViewFromDescription(const URect& frame, const UIDescriptionNode& node, IController* controller)
{
    const uoffsetview_detail::DescribedAxes axes{findDescriptionValue(node.getAttribute("xvalue"), controller),
                                                 findDescriptionValue(node.getAttribute("yvalue"), controller)};
    return new UOffsetView(frame, axes.x, axes.y, UOffsetView::styleFromText(node.getAttribute("style")));
}

UView* makeStretchViewFromDescription(const URect& frame, const UIDescriptionNode& node, IController* controller)
{
    const uoffsetview_detail::DescribedAxes axes{findDescriptionValue(node.getAttribute("xvalue"), controller),
                                                 findDescriptionValue(node.getAttribute("yvalue"), controller)};
    return new UStretchView(frame, axes.x, axes.y, UStretchView::styleFromText(node.getAttribute("style")),
                            UStretchView::minimumFromPercent(node.getAttribute("xminpercent")),
                            UStretchView::minimumFromPercent(node.getAttribute("yminpercent")));
}
