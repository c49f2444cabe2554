#include "ui/lists/upopupselector.h"

#include <algorithm>

#include "ui/control/ucontrol.h"
#include "ui/control/uscrollview.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"

namespace upopupselector_detail {

constexpr int32_t kMonitorInset = 8;

void collectScrollViews(const UView& view, std::vector<UScrollView*>& found)
{
    for (UView* sub : view.subviews()) {
        if (auto* scroll = castTo<UScrollView>(sub))
            found.push_back(scroll);
        collectScrollViews(*sub, found);
    }
}

} // namespace upopupselector_detail

// --- the selector

platform::Rect UPopupSelector::placeInside(platform::Point at, int32_t width, int32_t height, const platform::Rect& area)
{
    platform::Rect rect{at.x, at.y, width, height};
    if (rect.x + rect.width > area.x + area.width)
        rect.x = area.x + area.width - rect.width;
    if (rect.x < area.x)
        rect.x = area.x;
    if (rect.y + rect.height > area.y + area.height)
        rect.y = area.y + area.height - rect.height;
    if (rect.y < area.y)
        rect.y = area.y;
    return rect;
}

int32_t UPopupSelector::scrollInterval(int32_t distance)
{
    return std::max(105 - (std::max(distance, 0) / 10) * 15, 5);
}

uint8_t UPopupSelector::runPopup(platform::Point screen, int32_t& row, int32_t& column, uint32_t style)
{
    UController* controller = UController::instance();
    if (UPopupSelectorWindow::running() || !controller || !m_view)
        return 0;
    const int32_t width = m_view->getFrame().getWidth();
    const int32_t height = m_view->getFrame().getHeight();
    (void)m_view->setFrame(URect(0, 0, width, height), false);
    UDesktop& desktop = controller->desktop();
    platform::Rect area;
    if (!desktop.getMonitorRectAt(screen, area, upopupselector_detail::kMonitorInset)) {
        (void)desktop.getMonitorRect(desktop.getMonitorIndexAt(screen), area, false);
        area = {area.x + upopupselector_detail::kMonitorInset, area.y + upopupselector_detail::kMonitorInset,
                area.width - 2 * upopupselector_detail::kMonitorInset, area.height - 2 * upopupselector_detail::kMonitorInset};
    }
    const platform::Rect rect = placeInside(screen, width, height, area);

    uint8_t result = 0;
    auto* window = new UPopupSelectorWindow(this, style, m_view, rect, &row, &column, &result);
    UPopupSelectorWindow::setRunning(window);
    if (window->nativeWindow() && window->open()) {
        (void)controller->display().raiseWindow(window->nativeWindow());
        UPopupWindow::runModalPopup(window);
    }
    if (UPopupSelectorWindow::running() == window)
        UPopupSelectorWindow::setRunning(nullptr);
    if (window->nativeWindow())
        window->closeWindow();
    // The caller keeps its view.
    (void)window->removeSubview(m_view);
    window->release();
    return result;
}

// --- rows of a table

UMatrixPopupSelector::UMatrixPopupSelector(UMatrixView* view) : UPopupSelector(view), m_matrix(view) {}

bool UMatrixPopupSelector::hitTest(const Orvantide::Point& point, int32_t& row, int32_t& column)
{
    if (!m_matrix)
        return false;
    Orvantide::Point window = point;
    (void)m_matrix->localToWindow(window);
    int32_t id = -1;
    int32_t at = -1;
    if (!m_matrix->cellAtWindowPoint(window, id, at) || at < 0)
        return false;
    row = at;
    column = m_matrix->getColumnList() ? std::max(m_matrix->getColumnList()->getVisibleIndex(id), 0) : 0;
    return true;
}

void UMatrixPopupSelector::setHighlight(int32_t row, int32_t column, bool on)
{
    (void)column;
    if (!m_matrix)
        return;
    if (on)
        m_matrix->selectRow(row);
    else
        m_matrix->deselectRow(row);
}

bool UMatrixPopupSelector::getSelection(int32_t& row, int32_t& column)
{
    row = m_matrix ? m_matrix->getFirstSelectedRow() : -1;
    column = 0;
    return row >= 0;
}

// --- the window

UPopupSelectorWindow::UPopupSelectorWindow(UPopupSelector* selector, uint32_t style, UView* content,
                                           const platform::Rect& rect, int32_t* row, int32_t* column,
                                           uint8_t* result)
    : UPopupWindow(rect, style), m_selector(selector), m_content(content), m_row(row), m_column(column),
      m_result(result)
{
    if (content) {
        std::vector<UScrollView*> found;
        upopupselector_detail::collectScrollViews(*content, found);
        if (found.size() == 1)
            m_scrollView = found.front();
        else
            m_scrollView = castTo<UScrollView>(content);
    }
    setComObject(selector ? selector->getComObject() : nullptr);
    if (content) {
        content->addReference();
        (void)addView(content);
    }
    *m_result = 0;
    *m_row = -1;
    *m_column = -1;
    if (m_selector)
        (void)m_selector->getSelection(*m_row, *m_column);
}

UPopupSelectorWindow::~UPopupSelectorWindow()
{
    if (s_running == this)
        s_running = nullptr;
}

Orvantide::Point UPopupSelectorWindow::toContent(platform::Point point) const
{
    Orvantide::Point origin{0, 0};
    if (m_content)
        (void)m_content->localToWindow(origin);
    return {point.x - origin.x, point.y - origin.y};
}

bool UPopupSelectorWindow::insideContent(const Orvantide::Point& local) const
{
    return m_content && local.x >= 0 && local.y >= 0 && local.x < m_content->getWidth() &&
           local.y < m_content->getHeight();
}

bool UPopupSelectorWindow::onMouseMove(platform::Point point)
{
    const Orvantide::Point local = toContent(point);
    int32_t row = -1;
    int32_t column = -1;
    if (!m_selector || !insideContent(local) || !m_selector->hitTest(local, row, column)) {
        row = -1;
        column = -1;
    }
    if (row != *m_row || column != *m_column) {
        if (m_selector && *m_row >= 0 && *m_column >= 0)
            m_selector->setHighlight(*m_row, *m_column, false);
        *m_row = row;
        *m_column = column;
        if (m_selector && row >= 0 && column >= 0)
            m_selector->setHighlight(row, column, true);
    }
    return true;
}

bool UPopupSelectorWindow::updateCursor(platform::Point point)
{
    (void)onMouseMove(point);
    return true;
}

bool UPopupSelectorWindow::onMouseUp(platform::Point point)
{
    (void)point;
    return true;
}

bool UPopupSelectorWindow::onMouseLeave(platform::Point point)
{
    (void)point;
    return true;
}

bool UPopupSelectorWindow::keyUp(const UKey& key)
{
    (void)key;
    return true;
}

bool UPopupSelectorWindow::onMouseDown(platform::Point point)
{
    const Orvantide::Point local = toContent(point);
    if (!insideContent(local))
        return true;
    if (m_selector && m_selector->handleClick(local))
        return true;
    if (UView* hit = m_content->findViewAt(local, true); hit && hit != m_content && castTo<UControl>(hit))
        return m_content->onMouseDown({local.x, local.y});
    trackPress();
    return true;
}

void UPopupSelectorWindow::trackPress()
{
    auto keep = Orvantide::IPtr<UPopupSelectorWindow>::share(this);
    UViewHost* host = UView::host();
    UController* controller = UController::instance();
    if (!host)
        return;
    int64_t lastStep = host->ticks();
    Orvantide::Point mouse = host->mousePosition();
    while (host->mouseButtons() != 0) {
        mouse = host->mousePosition();
        const Orvantide::Point local = toContent({mouse.x, mouse.y});
        if (m_scrollView && m_content && (local.y < 0 || local.y > m_content->getHeight())) {
            const bool above = local.y < 0;
            const int32_t distance = above ? -local.y : local.y - m_content->getHeight();
            const int64_t now = host->ticks();
            if (now - lastStep > UPopupSelector::scrollInterval(distance)) {
                const int32_t step = m_scrollView->getVerticalStep() > 1
                                         ? 1
                                         : std::max(UScheme::currentScheme().getMetric(7), 1);
                m_scrollView->setVerticalPosition(m_scrollView->getVerticalPosition() + (above ? -step : step));
                lastStep = now;
            }
        }
        (void)onMouseMove({mouse.x, mouse.y});
        if (controller && controller->isEscapePressed()) {
            *m_result = 0;
            end();
            return;
        }
        if (!host->trackingStep())
            break;
    }
    if (insideContent(toContent({mouse.x, mouse.y})))
        finish(1);
}

bool UPopupSelectorWindow::passKeyDown(UView* view, const UKey& key)
{
    if (!view)
        return false;
    if (view->keyDown(key))
        return true;
    for (UView* sub : view->subviews())
        if (passKeyDown(sub, key))
            return true;
    return false;
}

bool UPopupSelectorWindow::keyDown(const UKey& key)
{
    if (key.keyIndex == UKeyCode::kEscape) {
        *m_result = 0;
        end();
        return true;
    }
    if (key.keyIndex == UKeyCode::kReturn) {
        int32_t row = -1;
        int32_t column = -1;
        if (m_selector && m_selector->getSelection(row, column)) {
            *m_row = row;
            *m_column = column;
            finish(1);
        }
        return true;
    }
    return passKeyDown(m_content, key);
}

void UPopupSelectorWindow::finish(uint8_t accept)
{
    *m_result = (*m_row < 0 && *m_column < 0) ? 0 : accept;
    end();
}

void UPopupSelectorWindow::end()
{
    if (s_running == this)
        s_running = nullptr;
    if (nativeWindow())
        closeWindow();
}

void UPopupSelectorWindow::deactivated()
{
    if (stateFlags() & kStateKeepOpen)
        return;
    end();
}
