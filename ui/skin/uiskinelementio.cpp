#include "ui/skin/uiskinelementio.h"

#include <algorithm>
#include <cstdio>

#include "foundation/object/cmcontainer.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/xml/fxmlattribute.h"
#include "ui/draw/uidescription.h"

namespace skinelementio {

std::string attributeText(const UIAttributeList& list, const char* name)
{
    const char* value = list.getAttribute(name);
    return value ? value : "";
}

std::string translated(const UIAttributeList& list, const char* name)
{
    const char* value = list.getAttribute(name);
    if (!value)
        return {};
    if (*value && (UIDescription::getOptions() & UIDescription::kOptionTranslate))
        if (const char* local = FTranslationTable::instance().translate(value))
            return local;
    return value;
}

std::string untranslated(const std::string& text)
{
    if (!text.empty() && (UIDescription::getOptions() & UIDescription::kOptionTranslate))
        if (const char* source = FTranslationTable::instance().findKey(text.c_str()))
            return source;
    return text;
}

std::string storedPath(const UIAttributeList& list, const char* name)
{
    std::string path = attributeText(list, name);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool readFrame(const char* text, UPoint& position, int32_t& width, int32_t& height)
{
    if (!text)
        return false;
    int32_t values[4] = {};
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != ',')
                return false;
            ++p;
        }
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '*') {
            values[i] = INT32_MAX;
            ++p;
        } else if (!uivalue::readDecimal(p, values[i], &p)) {
            return false;
        }
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return false;
    position = UPoint(values[0], values[1]);
    width = values[2];
    height = values[3];
    return true;
}

bool readFrameRect(const char* text, URect& rect)
{
    UPoint position;
    int32_t width = 0;
    int32_t height = 0;
    if (!readFrame(text, position, width, height))
        return false;
    rect = URect(position.x, position.y, uivalue::saturate(int64_t(position.x) + width),
                 uivalue::saturate(int64_t(position.y) + height));
    return true;
}

std::optional<UColor> color(const UIAttributeList& list, const char* name)
{
    UColor colour;
    if (!list.getColorAttribute(name, colour))
        return std::nullopt;
    return colour;
}

void add(CmContainer& attributes, const char* name, std::string_view value)
{
    // A fresh plain list (as callers make them) would hold nothing alive: it starts counting.
    if (attributes.ownership() == CmContainer::kPlain && attributes.isEmpty())
        (void)attributes.setOwnership(CmContainer::kCounted);
    auto* attribute = new FXmlAttribute(name, std::string(value).c_str());
    const bool added = attributes.add(attribute);
    if (!added || attributes.ownership() == CmContainer::kCounted)
        attribute->release();
}

void addInt(CmContainer& attributes, const char* name, int32_t value)
{
    add(attributes, name, std::to_string(value));
}

void addPoint(CmContainer& attributes, const char* name, const UPoint& point)
{
    add(attributes, name, std::to_string(point.x) + "," + std::to_string(point.y));
}

void addFrame(CmContainer& attributes, const char* name, const URect& rect)
{
    char value[64];
    std::snprintf(value, sizeof value, "%d,%d,%d,%d", rect.left, rect.top, uivalue::saturatedDifference(rect.right, rect.left),
                  uivalue::saturatedDifference(rect.bottom, rect.top));
    add(attributes, name, value);
}

void addRect(CmContainer& attributes, const char* name, const URect& rect)
{
    char value[64];
    std::snprintf(value, sizeof value, "%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
    add(attributes, name, value);
}

void addColor(CmContainer& attributes, const char* name, const std::optional<UColor>& colour)
{
    std::string value;
    if (colour)
        UColor::toText(*colour, value);
    add(attributes, name, value);
}

std::string joined(std::string first, const std::string& second)
{
    if (!first.empty() && !second.empty())
        first += '|';
    return first + second;
}

std::string choiceAndWords(int64_t choice, const UIWordRow* choices, int32_t field, const UIWordRow* words)
{
    return joined(uiFormatChoice(choice, choices), uiFormatWords(field, words));
}

std::string justification(int32_t just, int32_t defaultJust)
{
    if (just == defaultJust)
        return {};
    if (just == 0)
        return "center";
    return uiFormatWords(just, kUIAlignmentWords);
}

} // namespace skinelementio
