#include "ui/draw/udrawport.h"

void UDrawPort::fillRect(const platform::Rect& rect, platform::Color color)
{
    const platform::Rect onSurface{rect.x + m_origin.x, rect.y + m_origin.y, rect.width, rect.height};
    const platform::Rect target = onSurface.intersected(m_clip);
    if (!target.isEmpty())
        platform::fillRect(m_surface, target, color);
}

void UDrawPort::frameRect(const platform::Rect& rect, platform::Color color)
{
    if (rect.isEmpty())
        return;
    fillRect({rect.x, rect.y, rect.width, 1}, color);
    fillRect({rect.x, rect.bottom() - 1, rect.width, 1}, color);
    fillRect({rect.x, rect.y, 1, rect.height}, color);
    fillRect({rect.right() - 1, rect.y, 1, rect.height}, color);
}
