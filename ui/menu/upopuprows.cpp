#include "ui/menu/upopuprows.h"

#include <algorithm>

#include "ui/draw/udrawport.h"
#include "ui/menu/usystemmenu.h"
#include "ui/view/uscheme.h"

namespace upopuprows_detail {

constexpr const char* kSeparatorRow = "~-~";

// The menu engine shows the rows: every row is as wide as the list and one row high, whatever its
// text.
class PopupRowPainter : public platform::MenuPainter {
public:
    PopupRowPainter(const std::vector<std::string>& texts, const UPopupRowsLook& look, const UScheme& scheme,
                    int32_t width)
        : m_texts(texts), m_look(look), m_scheme(scheme), m_width(width)
    {
    }

    platform::Size measureEntry(const platform::MenuEntry&) override { return {m_width, m_look.rowHeight}; }
    void drawEntry(platform::Surface& target, const platform::MenuEntry& entry, const platform::Rect& rect,
                   uint32_t state) override
    {
        UDrawPort port(target);
        const int32_t row = entry.id - 1;
        if (row < 0 || row >= static_cast<int32_t>(m_texts.size()))
            return;
        drawStringRow(port, m_scheme, m_look.font, m_texts[size_t(row)], rect,
                      (state & platform::kMenuStateHighlighted) != 0, entry.checked || row == m_look.markedRow);
    }
    void drawFrame(platform::Surface& target, const platform::Rect& rect) override
    {
        UDrawPort port(target);
        port.setFill(m_scheme.getBrush(28));
        port.fillRect(rect);
        port.setPen(m_scheme.getPen(6));
        port.frameRect(rect);
    }

private:
    const std::vector<std::string>& m_texts;
    const UPopupRowsLook& m_look;
    const UScheme& m_scheme;
    int32_t m_width;
};

} // namespace upopuprows_detail

void drawStringRow(UDrawDevice& device, const UScheme& scheme, const UFont& listFont, const std::string& text,
                   const platform::Rect& rect, bool selected, bool emphasised)
{
    device.setFill(scheme.getBrush(selected ? 30 : 28));
    device.fillRect(rect);
    if (text == upopuprows_detail::kSeparatorRow) {
        const int32_t y = rect.y + rect.height / 2;
        device.setPen(scheme.getPen(selected ? 31 : 29));
        device.moveTo({rect.x, y});
        device.lineTo({rect.right() - 1, y});
        return;
    }
    UFont font(listFont);
    if (selected)
        font.setColor(udraw::fromPlatform(scheme.getColor(31)));
    if (emphasised)
        font.addStyle(UFont::kBold);
    font.setTextMode(0);
    device.setFont(font);
    const platform::Rect textRect{rect.x + 3, rect.y, std::max(rect.width - 3, 0), rect.height};
    device.drawStringInRect(text, textRect, UDrawDevice::kAlignLeft, 0);
}

int32_t popupStringRows(const std::vector<std::string>& texts, int32_t current, int32_t width, int32_t height,
                        platform::Point screen, const UPopupRowsLook& look)
{
    if (texts.empty())
        return -1;
    const int32_t count = static_cast<int32_t>(texts.size());
    const int32_t rowHeight = std::max(look.rowHeight, 1);
    platform::MenuList list;
    list.entries.reserve(texts.size());
    for (int32_t row = 0; row < count; ++row) {
        platform::MenuEntry entry;
        entry.id = row + 1;
        entry.separator = texts[size_t(row)] == upopuprows_detail::kSeparatorRow;
        entry.checked = row == current;
        list.entries.push_back(std::move(entry));
    }
    // A list of a fixed height shows whole rows and scrolls through the rest.
    if (height > 0)
        list.scrollHeight = std::max((height - 2 * platform::kMenuBorder) / rowHeight, 1) * rowHeight;
    UPopupRowsLook shown = look;
    shown.rowHeight = rowHeight;
    const UScheme& scheme = look.scheme ? *look.scheme : UScheme::currentScheme();
    upopuprows_detail::PopupRowPainter painter(texts, shown, scheme, std::max(width - 2 * platform::kMenuBorder, 1));
    const int32_t id = USystemMenu::track(list, screen, {}, &painter);
    const int32_t chosen = id == platform::kMenuNone ? -1 : id - 1;
    return chosen >= 0 && chosen < count ? chosen : -1;
}
