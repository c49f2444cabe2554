#include "ui/control/utabview.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/control/utabstrip.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UTabView, 0)

namespace utabview_detail {

uint16_t paneFlagsOf(uint32_t style)
{
    uint16_t flags = 0;
    if (style & 0x10)
        flags |= 0x1;
    if (style & UTabView::kFollowValue)
        flags |= 0x8;
    return flags;
}

} // namespace utabview_detail

UTabView::UTabView() : UTabView(URect(), 0) {}

UTabView::UTabView(const URect& frame, uint32_t style)
    : UView(frame, nullptr), m_style(style), m_paneFlags(utabview_detail::paneFlagsOf(style))
{
    updateBounds();
}

UTabView::UTabView(const UTabView& other)
    : UView(other), m_style(other.m_style), m_paneFlags(other.m_paneFlags), m_tabWidth(other.m_tabWidth),
      m_fixedTabWidth(other.m_fixedTabWidth), m_tabRow(other.m_tabRow)
{
}

UTabView::~UTabView()
{
    // A subview that is also a pane is held twice: both references go.
    while (!subviews().empty()) {
        UView* view = subviews().back();
        if (!UView::removeView(view))
            break;
        if (const auto it = std::find(m_panes.begin(), m_panes.end(), view); it != m_panes.end()) {
            m_panes.erase(it);
            view->releaseReference();
        }
        view->releaseReference();
    }
    for (UView* pane : m_panes)
        pane->releaseReference();
    m_panes.clear();
    bindValue(nullptr);
}

UView* UTabView::getPane(int32_t index) const
{
    return index >= 0 && index < getPaneCount() ? m_panes[size_t(index)] : nullptr;
}

URect UTabView::getTabRect(int32_t index) const { return utabstrip::tabRect(m_tabRow, m_tabWidth, index); }

void UTabView::setActivePane(int32_t index)
{
    m_activeIndex = index;
    if (m_value)
        m_value->getInterface()->setValue(index);
}

void UTabView::bindValue(UValue* value)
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
    if (m_paneFlags & 0x8)
        setActivePane(value->getValue());
    else if (m_activeIndex >= 0)
        value->getInterface()->setValue(m_activeIndex);
    value->addReference();
    value->addDependent(this);
    m_value = value;
}

bool UTabView::addView(UView* pane)
{
    if (!pane || pane == this || std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end())
        return false;
    m_panes.push_back(pane);
    if (subviews().empty() && !(m_paneFlags & 0x8))
        setActivePane(0);
    layoutTabs();
    if (m_value && m_value->getMax() < getPaneCount() - 1)
        m_value->setMax(getPaneCount() - 1);
    return true;
}

bool UTabView::removeView(UView* pane)
{
    const auto it = std::find(m_panes.begin(), m_panes.end(), pane);
    if (it == m_panes.end())
        return false;
    m_panes.erase(it);
    invalidate();
    return true;
}

void UTabView::update(CmObject* sender, int32_t message)
{
    if (m_value && sender == m_value && m_value->getValue() != m_activeIndex) {
        setActivePane(m_value->getValue());
        invalidate();
        return;
    }
    UView::update(sender, message);
}

void UTabView::layoutTabs()
{
    if (!isWindowOpen())
        return;
    m_laidOut = true;
    const int32_t width = getBounds().getWidth();
    m_tabWidth = utabstrip::layoutWidth(getScheme(), m_panes, width, m_fixedTabWidth);
    m_tabRow = URect(0, 0, width, getScheme().getMetric(utabstrip::kMetricTabHeight));
}

void UTabView::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    // Views attached before their window opened are laid out when first seen.
    if (!m_laidOut)
        layoutTabs();
    utabstrip::draw(port, getScheme(), m_panes, m_tabRow, m_tabWidth, m_activeIndex, UScheme::kElementTopTabSelected,
                    UScheme::kElementTopTab);
}

bool UTabView::onMouseDown(platform::Point point)
{
    if (m_value && !m_value->isEnabled())
        return true;
    if (!m_laidOut)
        layoutTabs();
    const int32_t tab = utabstrip::tabAt(m_tabRow, m_tabWidth, getPaneCount(), {point.x, point.y});
    if (tab < 0)
        return false;
    setActivePane(tab);
    invalidate();
    return true;
}

void UTabView::attached(UView* to)
{
    if ((m_paneFlags & 0x8) && m_value)
        setActivePane(m_value->getValue());
    layoutTabs();
    if (UView* first = getFirstSubview()) {
        FMessage message("SetActivePane");
        message.setInt64Arg("Index", m_activeIndex);
        message.setInt64Arg("onAttach", 1);
        (void)first->notify(message);
    }
    UView::attached(to);
}
