#include "ui/trees/utreepopupselector.h"

#include "ui/trees/gtreeview.h"

UTreePopupSelector::UTreePopupSelector(GTreeViewBase* view) : UPopupSelector(view), m_tree(view) {}

bool UTreePopupSelector::hitTest(const Orvantide::Point& point, int32_t& row, int32_t& column)
{
    GTreeRowLocator locator;
    if (!m_tree || !m_tree->hitTest(point, locator) || locator.row < 0)
        return false;
    row = locator.row;
    column = 0;
    return true;
}

void UTreePopupSelector::setHighlight(int32_t row, int32_t column, bool on)
{
    (void)column;
    GTreeViewerBase* viewer = m_tree ? m_tree->getViewer() : nullptr;
    if (!viewer)
        return;
    if (on)
        viewer->selectRow(GTreeRowLocator{nullptr, row, 0}, true);
    else
        viewer->setRowSelected(row, false);
}

bool UTreePopupSelector::getSelection(int32_t& row, int32_t& column)
{
    row = -1;
    column = 0;
    GTreeViewerBase* viewer = m_tree ? m_tree->getViewer() : nullptr;
    if (!viewer)
        return false;
    if (GTreeEntry* entry = viewer->getTreeSelection()->firstEntry())
        row = viewer->rowOfEntry(entry);
    return row >= 0;
}

bool UTreePopupSelector::handleClick(const Orvantide::Point& point)
{
    if (!m_tree || !m_tree->hitExpandBox(point))
        return false;
    (void)m_tree->onMouseDown({point.x, point.y});
    return true;
}
