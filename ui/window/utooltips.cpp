#include "ui/window/utooltips.h"

#include <algorithm>

#include "ui/view/uscheme.h"
#include "ui/window/uwindow.h"

bool UToolTips::addToolTip(UView* view, const char* text)
{
    if (!view || view == &m_window || !m_window.contains(view) || !m_window.nativeWindow())
        return false;
    const platform::Point offset = view->rootOffset();
    Tool tool{view, {offset.x, offset.y, view->frame().width, view->frame().height}, text ? text : ""};
    auto it = std::find_if(m_tools.begin(), m_tools.end(), [view](const Tool& t) { return t.view == view; });
    if (it != m_tools.end())
        *it = std::move(tool);
    else
        m_tools.push_back(std::move(tool));
    return true;
}

bool UToolTips::removeToolTip(UView* view)
{
    if (m_hot == view)
        m_hot = nullptr;
    return std::erase_if(m_tools, [view](const Tool& t) { return t.view == view; }) > 0;
}

const UToolTips::Tool* UToolTips::toolAt(platform::Point point) const
{
    for (auto it = m_tools.rbegin(); it != m_tools.rend(); ++it)
        if (it->rect.contains(point))
            return &*it;
    return nullptr;
}

platform::Color UToolTips::backgroundColor() const
{
    return UScheme::defaultScheme().brushColor(UScheme::kToolTipBackground);
}

platform::Color UToolTips::textColor() const
{
    return UScheme::defaultScheme().brushColor(UScheme::kToolTipText);
}
