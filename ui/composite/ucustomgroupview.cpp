#include "ui/composite/ucustomgroupview.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/uiwizard.h"
#include "ui/window/uwindow.h"
#include "ui/window/windowupdatelock.h"

CM_REGISTER_ABSTRACT_CLASS(UCustomSettingsGroup, 0)
CM_REGISTER_ABSTRACT_CLASS(UCustomGroupView, 0)

namespace customgroupview_detail {

int32_t saturatedAdd(int32_t a, int32_t b)
{
    const int64_t sum = int64_t(a) + int64_t(b);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, UCustomGroupView::kUnlimited));
}

bool allZero(const UCustomGroupView::Limits& l)
{
    return l.minWidth == 0 && l.minHeight == 0 && l.maxWidth == 0 && l.maxHeight == 0;
}

} // namespace customgroupview_detail

UCustomSettingsGroup::UCustomSettingsGroup(const char* name, const char* parentName, uint32_t options,
                                           uint32_t attachment)
    : m_name(name ? name : ""), m_parentName(parentName ? parentName : ""), m_attachment(attachment),
      m_options(options)
{
}

UCustomGroupView::UCustomGroupView(UCustomSettingsGroup* group, bool resizable)
    : URowColumn(URect(0, 0, 0, 0), UViewLayouter::kStretchCross | UViewLayouter::kKeepSubviews |
                                        ((group && group->isColumn()) ? UViewLayouter::kColumn : UViewLayouter::kRow)),
      m_group(group), m_resizable(resizable)
{
    (void)m_entries.setOwnership(CmContainer::kCounted);
    if (m_group) {
        (void)m_group->addReference();
        m_group->setGroupView(this);
    }
}

UCustomGroupView::~UCustomGroupView()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    // Item views go with this view; their items must not point at them any longer.
    for (int32_t i = 0; i < m_entries.count(); ++i) {
        auto* item = static_cast<UExtCustomSettingsItem*>(m_entries.at(i));
        if (item->getView() && item->getView()->getParent() == this)
            item->setView(nullptr);
    }
    if (m_group) {
        if (m_group->getGroupView() == this)
            m_group->setGroupView(nullptr);
        (void)m_group->releaseReference();
    }
}

bool UCustomGroupView::addEntry(UExtCustomSettingsItem* item)
{
    return item && !m_entries.contains(item) && m_entries.add(item);
}

UExtCustomSettingsItem* UCustomGroupView::findEntry(const UView* view) const
{
    for (int32_t i = 0; view && i < m_entries.count(); ++i) {
        auto* item = static_cast<UExtCustomSettingsItem*>(m_entries.at(i));
        if (item->getView() == view)
            return item;
    }
    return nullptr;
}

int32_t UCustomGroupView::contentLength() const
{
    int32_t length = 0;
    for (UView* view : subviews())
        length += along(view->getFrame());
    return length;
}

int32_t UCustomGroupView::freeSpace() const
{
    return along(getFrame()) - contentLength();
}

void UCustomGroupView::insertItem(UExtCustomSettingsItem* item, int32_t position)
{
    if (!item)
        return;
    if (!m_entries.contains(item) && !m_entries.insertAt(position, item))
        (void)m_entries.add(item);
    UView* view = item->getView();
    if (!view)
        return;
    const bool stretch = (item->getFlags() & UCustomSettingsItem::kStretch) != 0;
    URect frame = view->getFrame();
    const int32_t b = along(frame);
    const int32_t c = freeSpace();
    auto setAlong = [&](int32_t length) {
        if (isColumn())
            frame.bottom = frame.top + length;
        else
            frame.right = frame.left + length;
    };
    // A group that cannot make room grows: its layouter sizes it to its content.
    if (c < b) {
        if (resizeStretchItem(-b) == 0 && c >= 1 && stretch)
            setAlong(c);
    } else if (c > b && stretch) {
        setAlong(c);
    }
    if (stretch && across(frame) < across(getFrame())) {
        if (isColumn())
            frame.right = frame.left + getFrame().getWidth();
        else
            frame.bottom = frame.top + getFrame().getHeight();
    }
    (void)view->setFrame(frame, false);
    if (!insertViewAt(view, position)) {
        item->setView(nullptr);
        (void)view->releaseReference();
    }
    updateSizeLimits();
}

void UCustomGroupView::removeItem(UExtCustomSettingsItem* item)
{
    if (!item)
        return;
    if (UView* view = item->getView()) {
        const int32_t a = along(view->getFrame());
        item->setView(nullptr);
        if (removeView(view))
            (void)view->releaseReference();
        (void)resizeStretchItem(a);
        layout();
        updateSizeLimits();
    }
    (void)m_entries.remove(item);
}

void UCustomGroupView::templateMinimum(const UExtCustomSettingsItem& item, int32_t& width, int32_t& height)
{
    UIWizard* wizard = UIWizard::instance();
    const char* name = item.getName().c_str();
    if (wizard && !wizard->hasTemplate(name) && !item.getAlternativeName().empty())
        name = item.getAlternativeName().c_str();
    UView* built = wizard ? wizard->createViewFromTemplate(name, nullptr) : nullptr;
    if (!built)
        return;   // no template: the member keeps its size
    width = built->getFrame().getWidth();
    height = built->getFrame().getHeight();
    (void)built->releaseReference();
}

int32_t UCustomGroupView::resizeStretchItem(int32_t delta)
{
    if (delta == 0)
        return 0;
    for (UView* member : subviews()) {
        UExtCustomSettingsItem* item = findEntry(member);
        if (!item || !(item->getFlags() & UCustomSettingsItem::kStretch))
            continue;
        URect frame = member->getFrame();
        if (delta < 0) {
            int32_t minWidth = frame.getWidth();
            int32_t minHeight = frame.getHeight();
            templateMinimum(*item, minWidth, minHeight);
            if (along(frame) + delta < (isColumn() ? minHeight : minWidth))
                continue;
        }
        if (isColumn())
            frame.bottom += delta;
        else
            frame.right += delta;
        (void)member->setFrame(frame, true);
        return delta;
    }
    return 0;
}

UCustomGroupView::Limits UCustomGroupView::memberSizeLimits(UView& member) const
{
    if (auto* group = castTo<UCustomGroupView>(&member))
        return group->computeSizeLimits();
    const URect frame = member.getFrame();
    Limits limits{frame.getWidth(), frame.getHeight(), frame.getWidth(), frame.getHeight()};
    UExtCustomSettingsItem* item = findEntry(&member);
    if (!item || !(item->getFlags() & UCustomSettingsItem::kStretch))
        return limits;
    int32_t minWidth = limits.minWidth;
    int32_t minHeight = limits.minHeight;
    templateMinimum(*item, minWidth, minHeight);
    limits.minWidth = std::min(limits.minWidth, minWidth);
    limits.minHeight = std::min(limits.minHeight, minHeight);
    if (member.getAutosizeFlags() & UView::kAttachRight)
        limits.maxWidth = kUnlimited;
    if (member.getAutosizeFlags() & UView::kAttachBottom)
        limits.maxHeight = kUnlimited;
    return limits;
}

UCustomGroupView::Limits UCustomGroupView::computeSizeLimits() const
{
    Limits limits;
    if (subviews().empty())
        return limits;
    const bool column = isColumn();
    // Along the axis the members add up. Across it the group can be no smaller than its largest
    // member (a fixed one would be clipped) and no larger than the tightest one allows.
    int32_t alongMin = 0;
    int32_t alongMax = 0;
    int32_t acrossMin = 0;
    int32_t acrossMax = kUnlimited;
    for (UView* member : subviews()) {
        const Limits m = memberSizeLimits(*member);
        if (customgroupview_detail::allZero(m))
            continue;
        const int32_t mAlongMin = column ? m.minHeight : m.minWidth;
        const int32_t mAlongMax = column ? m.maxHeight : m.maxWidth;
        alongMin = customgroupview_detail::saturatedAdd(alongMin, mAlongMin);
        alongMax = std::max({alongMax, alongMin, mAlongMax});
        acrossMin = std::max(acrossMin, column ? m.minWidth : m.minHeight);
        acrossMax = std::min(acrossMax, column ? m.maxWidth : m.maxHeight);
    }
    acrossMax = std::max(acrossMax, acrossMin);
    if (column)
        limits = Limits{acrossMin, alongMin, acrossMax, alongMax};
    else
        limits = Limits{alongMin, acrossMin, alongMax, acrossMax};
    return limits;
}

void UCustomGroupView::updateSizeLimits()
{
    UCustomGroupView* outermost = this;
    while (auto* parent = castTo<UCustomGroupView>(outermost->getParent()))
        outermost = parent;
    auto* window = castTo<UWindow>(outermost->getWindow());
    if (!window)
        return;
    Limits limits = outermost->computeSizeLimits();
    const bool unbounded = limits.maxWidth == kUnlimited && limits.maxHeight == kUnlimited;
    const bool couldMaximize = window->canMaximize();
    if (!unbounded && couldMaximize) {
        // A maximised window would keep a size the content can no longer fill.
        UView* holder = outermost->getParent();
        const URect kept = holder ? holder->getFrame() : URect();
        window->setSizeLimits(platform::Rect{0, 0, kUnlimited, kUnlimited});
        if (window->isMaximized())
            window->maximize(false);
        if (holder)
            (void)holder->setFrame(kept, false);
    }
    window->setMaximizable(unbounded);
    using customgroupview_detail::saturatedAdd;
    // The room the window has around the group counts on every limit.
    const int32_t extraWidth = window->getFrame().getWidth() - outermost->getFrame().getWidth();
    const int32_t extraHeight = window->getFrame().getHeight() - outermost->getFrame().getHeight();
    const int32_t minWidth = saturatedAdd(limits.minWidth, extraWidth);
    const int32_t minHeight = saturatedAdd(limits.minHeight, extraHeight);
    const int32_t maxWidth = saturatedAdd(limits.maxWidth, extraWidth);
    const int32_t maxHeight = saturatedAdd(limits.maxHeight, extraHeight);
    {
        UWindowUpdateLock hold(*window);
        window->setSizeLimits(platform::Rect{minWidth, minHeight, maxWidth, maxHeight});
    }
    // Only when the content just became bounded: otherwise every change would shrink the window.
    if (couldMaximize && !unbounded)
        window->setSize(platform::Size{minWidth, minHeight});
}

bool UCustomGroupView::isMember(UView* view) const
{
    return view && (castTo<UCustomGroupView>(view) || findEntry(view));
}

bool UCustomGroupView::findBoundary(platform::Point point, UView*& first, UView*& second) const
{
    first = second = nullptr;
    const URect box(point.x - 5, point.y - 5, point.x + 5, point.y + 5);
    int32_t found = 0;
    for (UView* view : subviews()) {
        const URect& frame = view->getFrame();
        if (frame.isEmpty() || !frame.overlaps(box))
            continue;
        if (++found > 2 || !isMember(view))
            return false;
        (found == 1 ? first : second) = view;
    }
    if (found != 2)
        return false;
    const bool swap = isColumn() ? second->getFrame().top < first->getFrame().top
                                 : second->getFrame().left < first->getFrame().left;
    if (swap)
        std::swap(first, second);
    return true;
}

bool UCustomGroupView::showBoundaryCursor(platform::Point point)
{
    UView* first = nullptr;
    UView* second = nullptr;
    const bool found = findBoundary(point, first, second);
    if (found) {
        // Without the skin's cursor the arrow stays.
        UCursor* cursor = UCursor::get(isColumn() ? kColumnBoundaryCursor : kRowBoundaryCursor);
        setCursor(cursor);
        if (cursor)
            (void)cursor->releaseReference();
        m_boundaryCursor = true;
    } else if (m_boundaryCursor) {
        setCursor(nullptr);
        m_boundaryCursor = false;
    }
    return found;
}

bool UCustomGroupView::onMouseDown(platform::Point point)
{
    UView* first = nullptr;
    UView* second = nullptr;
    if (!m_resizable || !UView::host() || !findBoundary(point, first, second))
        return URowColumn::onMouseDown(point);
    (void)showBoundaryCursor(point);
    dragBoundary(point, *first, *second);
    return true;
}

void UCustomGroupView::dragBoundary(platform::Point grip, UView& first, UView& second)
{
    UViewHost& host = *UView::host();
    const bool column = isColumn();
    const URect firstStart = first.getFrame();
    const URect secondStart = second.getFrame();
    const Limits firstLimits = memberSizeLimits(first);
    const Limits secondLimits = memberSizeLimits(second);
    // The boundary moves only as far as both members stay within their limits along the axis.
    const int64_t firstLength = along(firstStart);
    const int64_t secondLength = along(secondStart);
    const int64_t firstMin = column ? firstLimits.minHeight : firstLimits.minWidth;
    const int64_t firstMax = column ? firstLimits.maxHeight : firstLimits.maxWidth;
    const int64_t secondMin = column ? secondLimits.minHeight : secondLimits.minWidth;
    const int64_t secondMax = column ? secondLimits.maxHeight : secondLimits.maxWidth;
    const int64_t lowest = std::max(firstMin - firstLength, secondLength - secondMax);
    const int64_t highest = std::min(firstMax - firstLength, secondLength - secondMin);
    while (host.mouseButtons() != 0 && host.trackingStep()) {
        Orvantide::Point mouse;
        (void)getMousePosition(mouse);
        int64_t moved = column ? int64_t(mouse.y) - grip.y : int64_t(mouse.x) - grip.x;
        moved = lowest > highest ? 0 : std::clamp(moved, lowest, highest);
        URect a = firstStart;
        URect b = secondStart;
        if (column) {
            a.bottom += static_cast<int32_t>(moved);
            b.top += static_cast<int32_t>(moved);
        } else {
            a.right += static_cast<int32_t>(moved);
            b.left += static_cast<int32_t>(moved);
        }
        if (a == first.getFrame() && b == second.getFrame())
            continue;
        {
            WindowUpdateLock hold(this, false);
            (void)first.setFrame(a, true);
            (void)second.setFrame(b, true);
        }
    }
}

bool UCustomGroupView::onMouseMove(platform::Point point)
{
    if (!m_resizable)
        return URowColumn::onMouseMove(point);
    (void)showBoundaryCursor(point);
    return false;
}

bool UCustomGroupView::updateCursor(platform::Point point)
{
    if (!m_resizable)
        return URowColumn::updateCursor(point);
    return showBoundaryCursor(point);
}

bool UCustomGroupView::onMouseLeave(platform::Point point)
{
    if (m_boundaryCursor) {
        setCursor(nullptr);
        m_boundaryCursor = false;
    }
    return URowColumn::onMouseLeave(point);
}

int32_t UCustomGroupView::notify(FMessage& message)
{
    if (message.hasName("updateSizeLimits")) {
        updateSizeLimits();
        return 1;
    }
    return 0;
}
