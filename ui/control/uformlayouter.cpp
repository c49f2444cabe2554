#include "ui/control/uformlayouter.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "ui/control/useparator.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextedit.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uframe.h"
#include "ui/view/ulabel.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"

CM_REGISTER_CLASS(UFormLayouter, 0)

namespace uformlayouter_detail {
constexpr uint64_t kStringListStyle = 0x80010;
}

UFormLayouter::UFormLayouter(UView* view) : m_view(view)
{
    if (m_view)
        m_area = URect(m_view->getWidth(), m_view->getHeight());
    reset();
}

UFormLayouter::UFormLayouter(const URect& area) : m_area(area)
{
    reset();
}

UFormLayouter::UFormLayouter(const UFormLayouter& other)
    : CmObject(other), m_area(other.m_area), m_x(other.m_x), m_y(other.m_y), m_rowHeight(other.m_rowHeight),
      m_margin(other.m_margin), m_savedY(other.m_savedY), m_unused(other.m_unused), m_alignment(other.m_alignment),
      m_topDown(other.m_topDown), m_view(other.m_view)
{
}

UScheme& UFormLayouter::scheme() const
{
    return m_view ? m_view->getScheme() : UScheme::currentScheme();
}

int32_t UFormLayouter::metric(const char* name) const
{
    return scheme().getMetric(UScheme::findMetricItem(name));
}

// --- the cursor

void UFormLayouter::reset()
{
    m_margin = metric("margin");
    m_x = m_area.left + m_margin;
    m_y = m_area.top + m_margin;
    m_rowHeight = metric("datafieldheight");
    m_alignment = kLeftToRight;
    m_topDown = true;
}

void UFormLayouter::setAlignment(int16_t kind)
{
    switch (kind) {
    case kCentred:
    case kSpread:
        m_x = (m_area.right - m_area.left) / 2 + m_area.left;
        break;
    case kLeftToRight:
        m_x = m_area.left + m_margin;
        break;
    case kRightToLeft:
        m_x = m_area.right - m_margin;
        break;
    default:
        return;
    }
    m_alignment = kind;
}

void UFormLayouter::nextRow()
{
    m_y += m_margin + m_rowHeight;
    setAlignment(m_alignment);
}

void UFormLayouter::previousRow()
{
    m_y -= m_margin + m_rowHeight;
    setAlignment(m_alignment);
}

void UFormLayouter::halfRowDown()
{
    m_y += (m_margin + m_rowHeight) / 2;
    setAlignment(m_alignment);
}

void UFormLayouter::halfRowUp()
{
    m_y -= (m_margin + m_rowHeight) / 2;
    setAlignment(m_alignment);
}

void UFormLayouter::moveDown(int32_t distance)
{
    m_y += distance;
    setAlignment(m_alignment);
}

void UFormLayouter::moveUp(int32_t distance)
{
    m_y -= distance;
    setAlignment(m_alignment);
}

void UFormLayouter::bottomRow(int32_t height)
{
    m_savedY = m_y;
    m_y = m_area.bottom - m_margin - (height == -1 ? m_rowHeight : height);
    setAlignment(m_alignment);
    m_topDown = false;
}

void UFormLayouter::topRow()
{
    m_y = m_area.top + m_margin;
    setAlignment(m_alignment);
    m_topDown = true;
}

void UFormLayouter::contentRect(URect& out) const
{
    out.left = m_area.left + m_margin;
    out.right = m_area.right - m_margin;
    if (m_topDown) {
        out.top = m_y;
        out.bottom = m_area.bottom - m_margin;
    } else {
        out.top = m_savedY;
        out.bottom = m_y - m_margin;
    }
}

// --- placing

void UFormLayouter::placeRect(int32_t width, URect& out)
{
    switch (m_alignment) {
    case kLeftToRight:
        out.set(m_x, m_y, m_x + width, m_y + m_rowHeight);
        m_x += width + m_margin;
        break;
    case kRightToLeft:
        out.set(m_x - width, m_y, m_x, m_y + m_rowHeight);
        m_x -= width + m_margin;
        break;
    default:
        out.set(m_x - width / 2, m_y, m_x + width / 2, m_y + m_rowHeight);
        break;
    }
}

bool UFormLayouter::takeRest(URect& out)
{
    if (m_alignment == kLeftToRight) {
        out.set(m_x, m_y, m_area.right - m_margin, m_y + m_rowHeight);
        m_x = out.right;
        return true;
    }
    if (m_alignment == kRightToLeft) {
        out.set(m_area.left + m_margin, m_y, m_x, m_y + m_rowHeight);
        m_x = out.left;
        return true;
    }
    return false;
}

void UFormLayouter::placeRects(int32_t width, int32_t count, std::vector<URect>& out)
{
    out.clear();
    if (count <= 0)
        return;
    out.resize(size_t(count));
    if (m_alignment == kLeftToRight || m_alignment == kRightToLeft) {
        for (URect& r : out)
            placeRect(width, r);
        return;
    }
    int32_t left = 0;
    int32_t advance = 0;
    if (m_alignment == kSpread) {
        const int32_t gap = (m_area.right - width * count - m_area.left) / (count + 1);
        left = m_area.left + gap;
        advance = width + gap;
    } else {
        left = m_x - width * count / 2 - (count - 1) * m_margin / 2;
        advance = width + m_margin;
    }
    for (URect& r : out) {
        r.set(left, m_y, left + width, m_y + m_rowHeight);
        left += advance;
    }
}

void UFormLayouter::placeFullRect(int32_t height, URect& out)
{
    out.set(m_area.left + m_margin, m_y, m_area.right - m_margin, m_y + height);
    m_y += height + m_margin;
}

// --- adding controls

bool UFormLayouter::adopt(UView* control, int32_t attachment)
{
    if (!m_view) {
        control->releaseReference();
        return false;
    }
    if (attachment & 0xffff)
        control->setAutosizeFlags(int16_t(attachment & 0xffff));
    return m_view->addView(control);
}

ULabel* UFormLayouter::addLabel(int32_t width, const char* text, int32_t attachment)
{
    m_rowHeight = metric("datafieldheight");
    URect r;
    placeRect(width, r);
    const int32_t align = m_alignment == kLeftToRight || m_alignment == kRightToLeft ? 1 : 0;
    auto* label = new ULabel(r, text, align, ULabel::kFitWidth);
    return adopt(label, attachment) ? label : nullptr;
}

ULabel* UFormLayouter::addFittedLabel(const char* text, int32_t attachment)
{
    const UFont font = scheme().getFont(UScheme::findFontItem("label"));
    const platform::FontDescription spec = font.getFaceName() ? font.createFont() : platform::FontDescription{};
    int32_t width = text && *text ? UFontEngine::standard().measure(spec, text) : 0;
    if (width <= 0)
        width = m_area.getWidth();
    return addLabel(width, text, attachment);
}

UTextButton* UFormLayouter::addButton(int32_t width, const char* title, int32_t attachment, int32_t options)
{
    m_rowHeight = metric("buttonheight");
    URect r;
    placeRect(width, r);
    auto* button = new UTextButton(r, options, nullptr, title);
    return adopt(button, attachment) ? button : nullptr;
}

UTextButton* UFormLayouter::addStandardButton(const char* title, int32_t attachment, int32_t options)
{
    return addButton(metric("buttonwidth"), title, attachment, options);
}

UTextEdit* UFormLayouter::addTextEdit(int32_t width, int32_t fieldWidth, const char* title, const char* text,
                                      int32_t attachment)
{
    constexpr uint32_t kBordered = 1;
    m_rowHeight = metric("datafieldheight");
    URect r;
    placeRect(width, r);
    auto* edit = new UTextEdit(r, kBordered, title, fieldWidth, text ? text : "");
    const bool added = adopt(edit, attachment);
    nextRow();
    return added ? edit : nullptr;
}

UTextEdit* UFormLayouter::addFullTextEdit(int32_t fieldWidth, const char* title, const char* text, int32_t attachment)
{
    return addTextEdit(fullWidth(), fieldWidth, title, text, attachment);
}

UFrame* UFormLayouter::addFrame(int32_t width, int32_t height, int32_t style, const char* title)
{
    URect r;
    placeRect(width, r);
    r.bottom = r.top + height;
    auto* frame = new UFrame(r, style, title);
    const bool added = adopt(frame, 0);
    m_y += height + m_margin;
    setAlignment(m_alignment);
    return added ? frame : nullptr;
}

UFrame* UFormLayouter::addFullFrame(int32_t height, int32_t style, const char* title)
{
    URect r;
    placeFullRect(height, r);
    auto* frame = new UFrame(r, style, title);
    const bool added = adopt(frame, 0);
    setAlignment(m_alignment);
    return added ? frame : nullptr;
}

UView* UFormLayouter::addStringList(int32_t width, int32_t height)
{
    if (!s_stringListFactory)
        return nullptr;
    URect r;
    placeRect(width, r);
    r.bottom = r.top + height;
    UView* list = s_stringListFactory(r, uformlayouter_detail::kStringListStyle);
    if (!list)
        return nullptr;
    const bool added = adopt(list, 0);
    m_y += height + m_margin;
    return added ? list : nullptr;
}

UView* UFormLayouter::addFullStringList(int32_t height)
{
    if (!s_stringListFactory)
        return nullptr;
    URect r;
    placeFullRect(height, r);
    UView* list = s_stringListFactory(r, uformlayouter_detail::kStringListStyle);
    return list && adopt(list, 0) ? list : nullptr;
}

USeparator* UFormLayouter::addSeparator()
{
    m_y += m_margin / 2;
    auto* separator = new USeparator(URect(m_area.left, m_y, m_area.right, m_y + m_margin / 2));
    const bool added = adopt(separator, 0);
    m_y += m_margin + m_margin / 2;
    setAlignment(m_alignment);
    return added ? separator : nullptr;
}

int32_t UFormLayouter::equalizeWidths(const std::vector<UView*>& views, UView* target, int32_t minimumWidth)
{
    int32_t width = minimumWidth;
    for (const UView* view : views)
        if (view)
            width = std::max(width, view->getFrame().getWidth());
    int32_t rightmost = 0;
    bool any = false;
    for (UView* view : views) {
        if (!view)
            continue;
        URect frame = view->getFrame();
        if (frame.getWidth() != width) {
            frame.right = frame.left + width;
            (void)view->setFrame(frame, true);
        }
        rightmost = any ? std::max(rightmost, frame.right) : frame.right;
        any = true;
        if (target)
            (void)target->addView(view);
    }
    return rightmost;
}
