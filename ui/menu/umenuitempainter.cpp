#include "ui/menu/umenuitempainter.h"

#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

UScheme& UMenuItemPainter::scheme() const
{
    return m_scheme ? *m_scheme : UScheme::defaultScheme();
}

platform::Size UMenuItemPainter::measureEntry(const platform::MenuEntry& entry)
{
    platform::Size size;
    scheme().measureMenuItem(entry, size);
    return size;
}

void UMenuItemPainter::drawEntry(platform::Surface& target, const platform::MenuEntry& entry, const platform::Rect& rect,
                                 uint32_t state)
{
    UDrawPort port(target);
    scheme().drawMenuItem(entry, port, rect, state);
}

void UMenuItemPainter::drawFrame(platform::Surface& target, const platform::Rect& rect)
{
    UDrawPort port(target);
    port.setFill(scheme().getBrush(UScheme::kMenuBarBrush));
    port.fillRect(rect);
    scheme().drawThinFrame(port, rect, true);
}
