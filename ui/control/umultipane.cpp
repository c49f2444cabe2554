#include "ui/control/umultipane.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/control/utabstrip.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"
#include "ui/window/windowupdatelock.h"

CM_REGISTER_CLASS(UMultiPane, 0)

namespace umultipane_detail {

constexpr int32_t kBrushWindowBack = 17;
constexpr int32_t kRowInsetLeft = 6;
constexpr int32_t kRowInsetRight = 12;

uint16_t paneFlagsOf(uint32_t style)
{
    uint16_t flags = 0;
    if (style & UMultiPane::kPlainSizeToFit)
        flags |= 0x1;
    if (style & UMultiPane::kNoTabs)
        flags |= 0x2;
    if (style & UMultiPane::kNoFrame)
        flags |= 0x4;
    if (style & UMultiPane::kFollowValue)
        flags |= 0x8;
    return flags;
}

} // namespace umultipane_detail

UMultiPane::UMultiPane() : UMultiPane(URect(), 0) {}

UMultiPane::UMultiPane(const URect& frame, uint32_t style)
    : UView(frame, nullptr), m_style(style), m_paneFlags(umultipane_detail::paneFlagsOf(style))
{
    setWantsFocus(true);
    updateBounds();
}

UMultiPane::UMultiPane(const UMultiPane& other)
    : UView(other), m_style(other.m_style), m_paneFlags(other.m_paneFlags), m_tabWidth(other.m_tabWidth),
      m_fixedTabWidth(other.m_fixedTabWidth), m_tabRow(other.m_tabRow)
{
}

UMultiPane::~UMultiPane()
{
    hideShownPane();
    for (UView* pane : m_panes)
        pane->releaseReference();
    m_panes.clear();
    bindValue(nullptr);
}

UView* UMultiPane::getPane(int32_t index) const
{
    return index >= 0 && index < getPaneCount() ? m_panes[size_t(index)] : nullptr;
}

URect UMultiPane::getTabRect(int32_t index) const { return utabstrip::tabRect(m_tabRow, m_tabWidth, index); }

int32_t UMultiPane::tabHeight() const { return getScheme().getMetric(utabstrip::kMetricTabHeight); }

// Every subview leaves; the panes keep their own references.
void UMultiPane::hideShownPane()
{
    while (!subviews().empty()) {
        UView* view = subviews().back();
        if (!UView::removeView(view))
            break;
        view->releaseReference();
    }
}

void UMultiPane::setActivePane(int32_t index)
{
    const WindowUpdateLock lock(this, false);
    hideShownPane();
    if (UView* pane = getPane(index)) {
        pane->addReference();
        if (UView::insertView(0, pane)) {
            FMessage message("SetActivePane");
            message.setObjectArg("View", pane);
            message.setInt64Arg("Index", index);
            (void)pane->notify(message);
        } else {
            pane->releaseReference();
        }
    }
    m_activeIndex = index;
    if (m_value)
        m_value->getInterface()->setValue(index);
}

void UMultiPane::bindValue(UValue* value)
{
    if (value == m_value)
        return;
    if (m_value) {
        m_value->removeDependent(this);
        m_value->releaseReference();
        m_value = nullptr;
    }
    if (!value)
        return;
    if (value->getMax() < getPaneCount() - 1)
        value->setMax(getPaneCount() - 1);
    if (m_activeIndex >= 0)
        value->getInterface()->setValue(m_activeIndex);
    value->addReference();
    value->addDependent(this);
    m_value = value;
}

bool UMultiPane::addView(UView* pane)
{
    if (!pane || pane == this || std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end())
        return false;
    m_panes.push_back(pane);
    if (m_activeIndex < 0 && !(m_style & kFollowValue))
        setActivePane(0);
    layoutTabs();
    if (m_value && m_value->getMax() < getPaneCount() - 1)
        m_value->setMax(getPaneCount() - 1);
    return true;
}

bool UMultiPane::removeView(UView* pane)
{
    const auto it = std::find(m_panes.begin(), m_panes.end(), pane);
    if (it == m_panes.end())
        return false;
    const auto index = static_cast<int32_t>(it - m_panes.begin());
    m_panes.erase(it);
    if (index == m_activeIndex) {
        hideShownPane();
        if (m_panes.empty()) {
            m_activeIndex = -1;
        } else {
            setActivePane(0);
        }
    } else if (index < m_activeIndex) {
        // The shown pane moved one place down; the index and the value follow it.
        setActivePane(m_activeIndex - 1);
    }
    layoutTabs();
    invalidateInParent();
    return true;
}

void UMultiPane::update(CmObject* sender, int32_t message)
{
    if (m_value && sender == m_value && m_value->getValue() != m_activeIndex) {
        setActivePane(m_value->getValue());
        invalidateInParent();
        return;
    }
    UView::update(sender, message);
}

bool UMultiPane::onFrameMouseDown(platform::Point point)
{
    if (m_value && !m_value->isEnabled())
        return true;
    const int32_t tab = utabstrip::tabAt(m_tabRow, m_tabWidth, getPaneCount(), {point.x, point.y});
    if (tab < 0)
        return false;
    setActivePane(tab);
    invalidateInParent();
    if (UView* window = getWindow(); window && host())
        (void)host()->paintWindow(window);
    return true;
}

bool UMultiPane::keyDown(const UKey& key)
{
    const int32_t count = getPaneCount();
    const bool next = key.modifiers == UKeyCode::kCtrl;
    const bool previous = key.modifiers == (UKeyCode::kCtrl | UKeyCode::kShift);
    if (key.keyIndex != UKeyCode::kTab || (!next && !previous) || count == 0)
        return UView::keyDown(key);
    const int64_t step = next ? 1 : -1;
    setActivePane(static_cast<int32_t>(((m_activeIndex + step) % count + count) % count));
    invalidateInParent();
    return true;
}

void UMultiPane::updateBounds()
{
    URect bounds(getFrame().getWidth(), getFrame().getHeight());
    if (m_style & kTabsTop)
        bounds.top = std::min(bounds.bottom, bounds.top + tabHeight());
    else if (m_style & kTabsBottom)
        bounds.bottom = std::max(bounds.top, bounds.bottom - tabHeight());
    setContent(bounds);
}

void UMultiPane::layoutTabs()
{
    if (m_style & kNoTabs)
        return;
    const int32_t width = getFrame().getWidth();
    const int32_t height = getFrame().getHeight();
    m_tabWidth = utabstrip::layoutWidth(getScheme(), m_panes, width, m_fixedTabWidth);
    const int32_t left = (m_style & kNoFrame) ? 0 : umultipane_detail::kRowInsetLeft;
    const int32_t right = (m_style & kNoFrame) ? width : width - umultipane_detail::kRowInsetRight;
    if (m_style & kTabsTop)
        m_tabRow = URect(left, 0, right, tabHeight());
    else
        m_tabRow = URect(left, height - tabHeight(), right, height);
}

void UMultiPane::resizeSubviews(const URect& oldBounds)
{
    const int32_t widthBefore = m_tabWidth;
    layoutTabs();
    updateBounds();
    if (m_tabWidth != widthBefore)
        invalidateInParent();
    // Hidden panes follow the same attachment rule as the shown one.
    const int32_t dx = getBounds().getWidth() - oldBounds.getWidth();
    const int32_t dy = getBounds().getHeight() - oldBounds.getHeight();
    if (!(getFlags() & kFixedSubviews)) {
        for (UView* pane : m_panes) {
            const uint32_t f = pane->getFlags();
            if (pane->getParent() == this || !(f & kAutosizeMask))
                continue;
            URect r = pane->getFrame();
            if (f & kAttachRight) {
                r.right += dx;
                if (!(f & kAttachLeft))
                    r.left += dx;
            }
            if (f & kAttachBottom) {
                r.bottom += dy;
                if (!(f & kAttachTop))
                    r.top += dy;
            }
            if (r.differs(pane->getFrame()))
                (void)pane->setFrame(r, false);
        }
    }
    UView::resizeSubviews(oldBounds);
}

void UMultiPane::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    if (m_style & kPlainSizeToFit) {
        UView::sizeToFit(rightMargin, bottomMargin);
        return;
    }
    int32_t right = m_tabRow.right;
    int32_t bottom = 0;
    for (const UView* pane : m_panes) {
        right = std::max(right, pane->getFrame().right);
        bottom = std::max(bottom, pane->getFrame().bottom);
    }
    const URect& frame = getFrame();
    URect fitted = frame;
    if (rightMargin >= 0)
        fitted.right = frame.left + (frame.getWidth() - getBounds().getWidth()) + right + rightMargin;
    if (bottomMargin >= 0)
        fitted.bottom = frame.top + (frame.getHeight() - getBounds().getHeight()) + bottom + bottomMargin;
    if (!fitted.differs(frame))
        return;
    if (getParent())
        (void)getParent()->setSubviewFrame(this, fitted, isShown());
    else
        (void)setFrame(fitted, false);
}

void UMultiPane::attached(UView* to)
{
    bool switched = false;
    if ((m_style & kFollowValue) && m_value && m_value->getValue() != m_activeIndex) {
        // Showing the pane attaches it already.
        setActivePane(m_value->getValue());
        switched = true;
    }
    layoutTabs();
    m_attachedOnce = true;
    if (UView* shown = getPane(m_activeIndex); shown && shown->getParent() == this) {
        FMessage message("SetActivePane");
        message.setInt64Arg("Index", m_activeIndex);
        message.setInt64Arg("onAttach", 1);
        (void)shown->notify(message);
    }
    if (!switched)
        UView::attached(to);
}

void UMultiPane::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    UScheme& scheme = getScheme();
    const int32_t width = getFrame().getWidth();
    const int32_t height = getFrame().getHeight();
    const int32_t tabs = tabHeight();
    const bool top = (m_style & kTabsTop) != 0;
    platform::Rect paneArea{0, 0, width, height};
    if (top) {
        paneArea.y += tabs;
        paneArea.height -= tabs;
    } else if (m_style & kTabsBottom) {
        paneArea.height -= tabs;
    }
    if (!(m_style & kNoFrame))
        (void)scheme.drawElement(port, paneArea, top ? UScheme::kElementPlainGroupFrame : UScheme::kElementPlainGroupFrame2,
                                 nullptr);
    if (m_style & kNoTabs)
        return;
    URect row = m_tabRow;
    const int32_t overlap = scheme.getMetric(utabstrip::kMetricTabOverlap);
    if (top)
        row.bottom += overlap;
    else
        row.top -= overlap;
    utabstrip::draw(port, scheme, m_panes, row, m_tabWidth, m_activeIndex,
                    top ? UScheme::kElementTopTabSelected : UScheme::kElementBottomTabSelected,
                    top ? UScheme::kElementTopTab : UScheme::kElementBottomTab);
}

UBrush UMultiPane::getViewColor() const { return getScheme().getBrush(umultipane_detail::kBrushWindowBack); }
