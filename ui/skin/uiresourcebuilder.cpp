#include "ui/skin/uiresourcebuilder.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ufont.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/draw/ubitmapsection.h"
#include "ui/draw/ufonttable.h"
#include "foundation/object/cmarray.h"
#include "foundation/xml/fxmlattribute.h"
#include "ui/skin/ucolorthemebitmap.h"
#include "ui/skin/uiattributevalue.h"
#include "ui/skin/uiresourcefiles.h"
#include "ui/view/uscheme.h"

namespace {

std::string_view resourceBuilderTrim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A 32-bit copy of the part of the source inside the rectangle (already clipped to it).
Orvantide::IPtr<UDIBitmap> resourceBuilderCut(UBitmap& source, const URect& rect)
{
    UDIBitmap* handle = source.getHandle();
    if (!handle || !handle->hasPixels())
        return {};
    auto cut = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(rect.getWidth(), rect.getHeight()), 32, nullptr));
    if (!cut->hasPixels())
        return {};
    Orvantide::IPtr<UDIBitmap> scratch;
    const platform::ConstPixelView from = bitmapPixels(*handle, scratch);
    const platform::PixelView to = bitmapPixelsForWriting(*cut);
    if (from.isEmpty() || to.isEmpty())
        return {};
    for (int32_t y = 0; y < to.height && rect.top + y < from.height; ++y)
        std::copy_n(from.row(rect.top + y) + rect.left, std::min(to.width, from.width - rect.left), to.row(y));
    cut->setAlphaLevel(handle->getAlphaLevel());
    return cut;
}

const UIWordRow kResourceBuilderFontStyles[] = {
    {"bold", 1}, {"italic", 2}, {"underline", 4}, {"strikeout", 8}, {nullptr, 0}};

} // namespace

bool UIResourceBuilder::hasDataWord(std::string_view data, std::string_view word)
{
    return !word.empty() && data.find(word) != std::string_view::npos;
}

Orvantide::IPtr<UDIBitmap> UIResourceBuilder::openBitmapFile(const UISkinFiles& files,
                                                            const UIBitmapResourceValues& values, bool applyMask)
{
    auto picture = files.openPicture(values.path);
    if (!picture)
        return {};
    picture->setAlphaLevel(values.alpha);
    if (applyMask && values.hasMask)
        picture->setTransparentColor(values.mask);
    return picture;
}

Orvantide::IPtr<UBitmap> UIResourceBuilder::createResourceObject(const UISkinFiles& files,
                                                                const UIBitmapResourceValues& values, bool applyMask,
                                                                const BitmapLookup& lookup)
{
    if (values.kind != kKindFilmStrip && values.kind != kKindDynamicBitmap && values.kind != kKindThemeBitmap &&
        values.kind != kKindSection)
        return openBitmapFile(files, values, true);

    // The source: the node's own file, else another bitmap resource of that name.
    const bool isSection = values.kind == kKindSection;
    Orvantide::IPtr<UBitmap> source;
    bool fromFile = false;
    if (files.exists(values.path)) {
        source = openBitmapFile(files, values, isSection ? applyMask : true);
        fromFile = true;
    } else if (lookup) {
        source = Orvantide::IPtr<UBitmap>::share(lookup(values.path));
    }
    if (!source)
        return {};

    switch (values.kind) {
    case kKindFilmStrip:
        return makeFilmStrip(source.get(), values.frameCount, values.frameAlign, values.interval, values.defaultFrame);
    case kKindDynamicBitmap:
        return Orvantide::IPtr<UBitmap>::adopt(new UDynamicBitmap(source.get(), values.style, values.centre));
    case kKindThemeBitmap:
        return makeThemeBitmap(source.get(), values.group);
    default:
        break;
    }
    const bool reference = !fromFile && hasDataWord(values.data, "reference");
    auto section = makeSection(source.get(), values.rect, reference);
    if (section && !hasDataWord(values.data, "reference")) {
        if (values.hasMask)
            section->setTransparentColor(values.mask);
        if (values.alpha != -1)
            if (auto* picture = dynamic_cast<UDIBitmap*>(section.get()))
                picture->setAlphaLevel(values.alpha);
    }
    return section;
}

Orvantide::IPtr<UBitmap> UIResourceBuilder::makeFilmStrip(UBitmap* source, int32_t frameCount, int32_t frameAlign,
                                                          int32_t interval, int32_t defaultFrame)
{
    if (!source)
        return {};
    const bool horizontal = frameAlign == 1;
    // Frames of no pixel would make a strip of empty pictures.
    const int32_t extent = horizontal ? source->getWidth() : source->getHeight();
    const int32_t frames = std::max(1, std::min(frameCount, std::max(extent, 1)));
    const int32_t period = interval > 0 ? interval : 100;
    return Orvantide::IPtr<UBitmap>::adopt(
        new UFilmStrip(source, frames, horizontal, static_cast<uint32_t>(period), defaultFrame));
}

Orvantide::IPtr<UBitmap> UIResourceBuilder::makeThemeBitmap(UBitmap* source, std::string_view group)
{
    auto* picture = dynamic_cast<UDIBitmap*>(source);
    if (!picture || !picture->hasPixels())
        return {};
    return Orvantide::IPtr<UBitmap>::adopt(new UColorThemeBitmap(picture, group));
}

Orvantide::IPtr<UBitmap> UIResourceBuilder::makeSection(UBitmap* source, const URect& rect, bool keepReference)
{
    if (!source)
        return {};
    const URect clipped(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, source->getWidth()),
                        std::min(rect.bottom, source->getHeight()));
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom)
        return {};
    if (keepReference)
        return Orvantide::IPtr<UBitmap>::adopt(new UBitmapSection(source, clipped));
    return resourceBuilderCut(*source, clipped);
}

Orvantide::IPtr<UBitmapFont> UIResourceBuilder::makeBitmapFont(UBitmap* picture, std::string_view characters,
                                                               int32_t columns, int32_t givenWidth)
{
    if (!picture)
        return {};
    return Orvantide::IPtr<UBitmapFont>::adopt(
        createBitmapFont(picture, characters, std::max(columns, 1), givenWidth));
}

void UIResourceBuilder::applyCharWidths(UBitmapFont& font, std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto character = static_cast<uint8_t>(text[i++]);
        while (i < text.size() && text[i] != '=' && text[i] != ',' && text[i] != ';')
            ++i;
        if (i >= text.size())
            return;
        if (text[i] != '=') {   // a pair without "=" ends without effect
            ++i;
            continue;
        }
        ++i;
        std::string number;
        while (i < text.size() && text[i] != ',' && text[i] != ';') {
            if ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')
                number += text[i];
            ++i;
        }
        if (i >= text.size())
            return;   // the last pair takes effect only at its "," or ";"
        ++i;
        if (number.empty())
            continue;
        const double value = std::strtod(number.c_str(), nullptr);
        const bool share = number.find('.') != std::string::npos && value <= 1.0;
        const double width = share ? font.getCellWidth() * value : value;
        font.setAdvance(character, static_cast<int32_t>(std::min(width, 32767.0)));
    }
}

bool UIResourceBuilder::getDecorBrush(const char* backgroundColour, bool refreshColour, const UBrush* made,
                                      UBrush& brush)
{
    if (!refreshColour) {
        if (!made)
            return false;
        brush = *made;
        return true;
    }
    if (!backgroundColour)
        return true;
    const UScheme& look = UScheme::currentScheme();
    const int32_t item = UScheme::findColorItem(backgroundColour);
    UColor colour;
    if (item >= 0)
        brush = UBrush(udraw::fromPlatform(look.getColor(item)));
    else if (look.findSkinColor(backgroundColour, colour))
        brush = UBrush(colour);
    return true;
}

bool UIResourceBuilder::createFont(const UIFontResourceValues& values, UFont& font, const UFontTable& table)
{
    std::vector<std::string> faces;
    std::string_view rest = values.faces;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view face = resourceBuilderTrim(rest.substr(0, comma));
        if (!face.empty())
            faces.emplace_back(face);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }

    for (const std::string& face : faces)
        for (int32_t i = 0; i < table.countFaces(); ++i) {
            const UFontDesc* known = table.getFace(i);
            const char* knownName = known ? known->getFaceName() : nullptr;
            if (knownName && strcasecmp(knownName, face.c_str()) == 0) {
                font = *known;
                font.setSize(values.size);
                font.setStyle(values.style);
                font.setTextMode(values.mode);
                font.setColor(values.colour);
                return true;
            }
        }

    for (const std::string& face : faces) {
        const int32_t family = UFont::findFontFamily(face.c_str());
        if (family >= 0) {
            font = UFont(family, values.size, values.style, values.mode);
            font.setColor(values.colour);
            return true;
        }
    }

    const int32_t item = UScheme::findFontItem(values.name);
    if (item < 0)
        return false;
    font = UScheme::currentScheme().getFont(item);
    if (values.colour.differs(UColor::UColorFromTable(0)))
        font.setColor(values.colour);
    if (values.style != 0)
        font.setStyle(values.style);
    font.setTextMode(values.mode);
    return true;
}

UIFontResourceValues UIResourceBuilder::fontValuesFrom(const UIAttributeList& attributes)
{
    UIFontResourceValues values;
    if (const char* name = attributes.getAttribute("name"))
        values.name = name;
    if (const char* faces = attributes.getAttribute("face"))
        values.faces = faces;
    values.size = attributes.getIntAttribute("size", 12);
    values.style = static_cast<uint16_t>(uiParseWords(attributes.getAttribute("style"), kResourceBuilderFontStyles));
    const char* mode = attributes.getAttribute("mode");
    values.mode = mode && std::string_view(mode) == "opaque" ? 1 : 0;
    if (!attributes.getColorAttribute("color", values.colour))
        (void)UColor::parse("black", values.colour);
    return values;
}

UFont UIResourceBuilder::makeFallbackFont(std::string_view text, const UFontTable& table)
{
    auto pairs = UIAttributeList::makeOwnedList();
    UIAttributeList list(*pairs);
    while (!text.empty()) {
        const size_t bar = text.find('|');
        const std::string_view piece = text.substr(0, bar);
        const size_t colon = piece.find(':');
        const std::string key(piece.substr(0, colon));
        const std::string value(colon == std::string_view::npos ? std::string_view() : piece.substr(colon + 1));
        if (!key.empty() && !list.getAttribute(key.c_str()))
            list.setAttribute(key.c_str(), value.c_str());
        if (bar == std::string_view::npos)
            break;
        text.remove_prefix(bar + 1);
    }
    UFont font(0, 12, 0, 0);
    // Without a "name" no font of the look can match.
    (void)createFont(fontValuesFrom(list), font, table);
    return font;
}
