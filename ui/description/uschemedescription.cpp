#include "ui/description/uschemedescription.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/ufont.h"
#include "ui/draw/uidescription.h"
#include "ui/view/uscheme.h"

namespace uschemedescription_detail {

// A whole decimal number within 32 bits; anything else reads as nothing.
bool readSchemeInteger(const std::string& text, int32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0' || read < INT32_MIN || read > INT32_MAX)
        return false;
    value = static_cast<int32_t>(read);
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

uint16_t readFontStyle(std::string_view words)
{
    uint16_t style = 0;
    while (!words.empty()) {
        const size_t cut = words.find_first_of(" ,|");
        const std::string_view word = words.substr(0, cut);
        if (word == "bold")
            style |= UFont::kBold;
        else if (word == "italic")
            style |= UFont::kItalic;
        else if (word == "underline")
            style |= UFont::kUnderline;
        else if (word == "strikeout")
            style |= UFont::kStrikeOut;
        words = cut == std::string_view::npos ? std::string_view() : words.substr(cut + 1);
    }
    return style;
}

UColor readSchemeColor(const std::string& text, const UColor& fallback)
{
    UColor color;
    return UColor::parse(text.c_str(), color) ? color : fallback;
}

UFont readSchemeFont(const UIDescriptionNode& entry)
{
    UFont font;
    const std::string& faces = entry.getAttribute("face");
    const std::string_view face = trimmed(std::string_view(faces).substr(0, faces.find(',')));
    if (!face.empty())
        font.setFace(0, std::string(face).c_str());
    int32_t size = 0;
    font.setSize(readSchemeInteger(entry.getAttribute("size"), size) && size > 0 ? size : 12);
    font.setStyle(readFontStyle(entry.getAttribute("style")));
    font.setTextMode(entry.getAttribute("mode") == "opaque" ? UFont::kOpaque : 0);
    // Without a colour the text is "black", entry 0 of the standard colours.
    font.setColor(readSchemeColor(entry.getAttribute("color"), UColor::UColorFromTable(0)));
    return font;
}

} // namespace uschemedescription_detail

void readSchemeDescription(UScheme& scheme, const UIDescriptionNode& section)
{
    using namespace uschemedescription_detail;
    // Colour items go through the colour-theme path, which also marks the scheme as loaded.
    std::vector<std::pair<std::string, UColor>> items;
    for (int32_t i = 0; i < section.countChildren(); ++i) {
        const UIDescriptionNode& entry = *section.getChild(i);
        const std::string& kind = entry.getName();
        const std::string& name = entry.getAttribute("name");
        if (name.empty())
            continue;
        if (kind == "color") {
            const UColor color = readSchemeColor(entry.getAttribute("value"), UColor());
            if (UScheme::findColorItem(name) >= 0)
                items.emplace_back("scheme." + name, color);
            else
                scheme.setSkinColor(name.c_str(), color);
        } else if (kind == "size") {
            const int32_t item = UScheme::findMetricItem(name);
            int32_t value = 0;
            if (item >= 0 && readSchemeInteger(entry.getAttribute("value"), value))
                scheme.setMetric(item, value);
        } else if (kind == "font") {
            const int32_t item = UScheme::findFontItem(name);
            if (item >= 0)
                scheme.setFont(item, readSchemeFont(entry));
        }
    }
    scheme.applyColorTheme(items);
}
