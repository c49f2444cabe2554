#include "ui/skin/uiattributevalue.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

#include "foundation/graphics/ucolor.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/fstring.h"
#include "foundation/xml/fxmlattribute.h"
#include "ui/view/uscheme.h"

namespace uivalue {

int32_t saturate(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t saturatedDifference(int32_t a, int32_t b)
{
    return saturate(int64_t(a) - int64_t(b));
}

bool readDecimal(const char* text, int32_t& value, const char** end)
{
    if (!text)
        return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    // Past this bound every further digit keeps the value saturated; the bound keeps 64 bits safe.
    constexpr int64_t kCap = int64_t(1) << 40;
    int64_t magnitude = 0;
    while (*p >= '0' && *p <= '9') {
        if (magnitude < kCap)
            magnitude = magnitude * 10 + (*p - '0');
        ++p;
    }
    value = saturate(negative ? -magnitude : magnitude);
    if (end)
        *end = p;
    return true;
}

namespace {

int uivalueHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool readHex(const char* text, int32_t& value)
{
    if (!text || uivalueHexDigit(*text) < 0)
        return false;
    uint64_t word = 0;
    for (const char* p = text; uivalueHexDigit(*p) >= 0; ++p) {
        word = (word << 4) | uint64_t(uivalueHexDigit(*p));
        if (word > 0xFFFFFFFFull) {
            word = 0xFFFFFFFFull;
            break;
        }
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(word));
    return true;
}

} // namespace uivalue

namespace {

bool uivalueIsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool uivalueHasWholeWord(const char* text, const char* word)
{
    if (!word || !*word)
        return false;
    const char* at = std::strstr(text, word);
    if (!at)
        return false;
    if (at != text && uivalueIsLetter(at[-1]))
        return false;
    return !uivalueIsLetter(at[std::strlen(word)]);
}

bool uivalueSameName(const char* a, const char* b)
{
    return Orvantide::String::isCaseSensitiveByDefault() ? std::strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

// Reads `count` numbers "%d,%d,..." in the way the skins were always read: white space may stand
// before each number, the commas must follow the digits directly.
bool uivalueReadList(const char* text, int32_t* values, int32_t count)
{
    const char* p = text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != ',')
                return false;
            ++p;
        }
        if (!uivalue::readDecimal(p, values[i], &p))
            return false;
    }
    return true;
}

bool uivalueReadStarList(const char* text, int32_t (&values)[4])
{
    std::string expanded;
    for (const char* p = text; *p; ++p) {
        if (*p == '*')
            expanded += "2147483647";
        else
            expanded += *p;
    }
    return uivalueReadList(expanded.c_str(), values, 4);
}

FXmlAttribute* uivalueFind(const CmContainer& list, const char* name)
{
    if (!name)
        return nullptr;
    const int32_t n = list.count();
    for (int32_t i = 0; i < n; ++i) {
        auto* attribute = static_cast<FXmlAttribute*>(list.at(i));
        if (attribute && uivalueSameName(attribute->getName(), name))
            return attribute;
    }
    return nullptr;
}

} // namespace

const UIWordRow kUIAlignmentWords[] = {
    {"left", 0x1}, {"right", 0x2}, {"top", 0x10}, {"bottom", 0x20}, {"wordwrap", 0x40}, {nullptr, 0}};
const UIWordRow kUIAttachWords[] = {{"left", 0x100}, {"top", 0x200}, {"right", 0x400}, {"bottom", 0x800}, {nullptr, 0}};
const UIWordRow kUITextStyleWords[] = {
    {"border", 0x1},         {"no-title", 0x2},      {"title-right", 0x4},  {"hide-inactive", 0x8},
    {"led", 0x20},           {"ledmixmap", 0x40},    {"fit-string", 0x80},  {"size-display", 0x10},
    {"transparent", 0x200},  {"showdefault", 0x400}, {"double-click", 0x800}, {"no-navigation", 0x100},
    {"nodraw", 0x2000},      {"autotooltip", 0x1000}, {nullptr, 0}};
const UIWordRow kUIEditStyleWords[] = {{"immediate", 0x8000}, {"always-notify", 0x10000}, {nullptr, 0}};
const UIWordRow kUIOptionMenuStyleWords[] = {
    {"transparent", 0x200}, {"nodropdown", 0x8000}, {"commandmenu", 0x20000},
    {"popdown", 0x10000},   {"menubreak", 0x80000}, {"popupselect", 0x100000},
    {"rollover", 0x200000}, {"invisible", 0x400000}, {"hidefirst", 0x800000}, {nullptr, 0}};

uint32_t uiParseWords(const char* text, const UIWordRow* table)
{
    if (!text || !*text || !table)
        return 0;
    uint32_t result = 0;
    for (const UIWordRow* row = table; row->word; ++row)
        if (uivalueHasWholeWord(text, row->word))
            result |= static_cast<uint32_t>(static_cast<uint64_t>(row->value));
    return result;
}

int64_t uiParseChoice(const char* text, const UIWordRow* table)
{
    if (!text || !*text || !table)
        return 0;
    for (const UIWordRow* row = table; row->word; ++row)
        if (uivalueHasWholeWord(text, row->word))
            return row->value;
    return 0;
}

std::string uiFormatWords(int32_t field, const UIWordRow* table)
{
    std::string out;
    const int64_t wide = field;
    for (const UIWordRow* row = table; row && row->word; ++row) {
        if (row->value == 0 || (row->value & wide) == 0)
            continue;
        if (!out.empty())
            out += '|';
        out += row->word;
    }
    return out;
}

std::string uiFormatChoice(int64_t value, const UIWordRow* table)
{
    for (const UIWordRow* row = table; row && row->word; ++row)
        if (row->value == value)
            return row->word;
    return {};
}

int32_t uiParseAlignment(const char* text, int32_t defaultValue)
{
    if (!text)
        return defaultValue;
    if (std::strcmp(text, "center") == 0)
        return 0;
    const uint32_t words = uiParseWords(text, kUIAlignmentWords);
    return words ? static_cast<int32_t>(words) : defaultValue;
}

int32_t uiParseAttach(const char* text)
{
    if (!text)
        return 0;
    if (std::strcmp(text, "all") == 0)
        return 0xF00;
    return static_cast<int32_t>(uiParseWords(text, kUIAttachWords));
}

std::string uiFormatAttach(int32_t attach)
{
    if (attach == 0xF00)
        return "all";
    return uiFormatWords(attach, kUIAttachWords);
}

uint32_t uiParseOptionMenuStyle(const char* text)
{
    uint32_t style = uiParseWords(text, kUIOptionMenuStyleWords);
    if (!text || (!std::strstr(text, "popdown") && !std::strstr(text, "nopopdown")))
        style |= 0x10000;
    return style;
}

Orvantide::IPtr<CmArray> UIAttributeList::makeOwnedList()
{
    auto list = Orvantide::IPtr<CmArray>::adopt(new CmArray(0, 10));
    list->setOwnership(CmContainer::kOwned);
    return list;
}

const char* UIAttributeList::getAttribute(const char* name) const
{
    const FXmlAttribute* attribute = uivalueFind(m_list, name);
    return attribute ? attribute->getValue() : nullptr;
}

int32_t UIAttributeList::getIntAttribute(const char* name, int32_t defaultValue) const
{
    const char* value = getAttribute(name);
    if (!value)
        return defaultValue;
    int32_t result = defaultValue;
    const bool read = value[0] == '#' ? uivalue::readHex(value + 1, result) : uivalue::readDecimal(value, result);
    return read ? result : defaultValue;
}

bool UIAttributeList::getPointAttribute(const char* name, UPoint& point) const
{
    const char* value = getAttribute(name);
    int32_t numbers[2];
    if (!value || !uivalueReadList(value, numbers, 2))
        return false;
    point = UPoint(numbers[0], numbers[1]);
    return true;
}

bool UIAttributeList::getRectAttribute(const char* name, URect& rect) const
{
    const char* value = getAttribute(name);
    int32_t numbers[4];
    if (!value || !uivalueReadStarList(value, numbers))
        return false;
    rect = URect(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

bool UIAttributeList::getSizeAttribute(const char* name, UPoint& position, int32_t& width, int32_t& height) const
{
    const char* value = getAttribute(name);
    int32_t numbers[4];
    if (!value || !uivalueReadStarList(value, numbers))
        return false;
    position = UPoint(numbers[0], numbers[1]);
    width = numbers[2];
    height = numbers[3];
    return true;
}

bool UIAttributeList::getColorAttribute(const char* name, UColor& colour) const
{
    const char* value = getAttribute(name);
    if (!value)
        return false;
    if (UColor::parse(value, colour))
        return true;
    const UScheme& look = UScheme::currentScheme();
    const int32_t item = UScheme::findColorItem(value);
    if (item >= 0) {
        colour = udraw::fromPlatform(look.getColor(item));
        return true;
    }
    return look.findSkinColor(value, colour);
}

bool UIAttributeList::setAttribute(const char* name, const char* value)
{
    if (FXmlAttribute* attribute = uivalueFind(m_list, name)) {
        attribute->setValue(value);
        return true;
    }
    // A plain list (the parser's) holds no references, so nothing could keep a new attribute alive:
    // only an empty one is turned into an owning list.
    if (m_list.ownership() == CmContainer::kPlain && (!m_list.isEmpty() || !m_list.setOwnership(CmContainer::kOwned)))
        return false;
    auto* attribute = new FXmlAttribute(name, value);
    const bool added = m_list.add(attribute);
    if (!added || m_list.ownership() == CmContainer::kCounted)
        attribute->release();
    return added;
}

void UIAttributeList::appendAttribute(const char* name, const char* text, char separator)
{
    const char* current = getAttribute(name);
    std::string value = current ? current : "";
    const std::string addition = text ? text : "";
    if (!value.empty() && !addition.empty() && separator != 0)
        value += separator;
    value += addition;
    setAttribute(name, value.c_str());
}

void UIAttributeList::setRectAttribute(const char* name, const URect& rect)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
    setAttribute(name, text);
}

void UIAttributeList::setSizeAttribute(const char* name, const UPoint& position, int32_t width, int32_t height)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", position.x, position.y, width, height);
    setAttribute(name, text);
}

void UIAttributeList::setColorAttribute(const char* name, const UColor& colour)
{
    std::string text;
    UColor::toText(colour, text);
    setAttribute(name, text.c_str());
}

int32_t UIAttributeList::getAttributeCount() const
{
    return m_list.count();
}

const char* UIAttributeList::getAttributeName(int32_t index) const
{
    const auto* attribute = static_cast<const FXmlAttribute*>(m_list.at(index));
    return attribute ? attribute->getName() : "";
}

Orvantide::IPtr<CmArray> UIAttributeList::cloneAttributes() const
{
    auto copy = makeOwnedList();
    const int32_t n = m_list.count();
    for (int32_t i = 0; i < n; ++i)
        if (const auto* attribute = static_cast<const FXmlAttribute*>(m_list.at(i)))
            copy->add(new FXmlAttribute(*attribute));
    return copy;
}

const char* UIKeptAttributes::getKeptText(const char* name) const
{
    if (!m_kept)
        return "";
    const FXmlAttribute* attribute = uivalueFind(*m_kept, name);
    return attribute ? attribute->getValue() : "";
}

bool UIKeptAttributes::getKeptString(const char* name, std::string& out) const
{
    out = getKeptText(name);
    return !out.empty();
}

bool UIKeptAttributes::getKeptInt(const char* name, int32_t& out) const
{
    const char* text = getKeptText(name);
    if (!*text)
        return false;
    if (!uivalue::readDecimal(text, out))
        out = 0;
    return true;
}

bool UIKeptAttributes::getKeptAlignment(int32_t& out) const
{
    const char* text = getKeptText("just");
    if (!*text)
        return false;
    out = uiParseAlignment(text, 0);
    return true;
}

bool UIKeptAttributes::getKeptStyle(int32_t& out) const
{
    const char* text = getKeptText("style");
    out = static_cast<int32_t>(uiParseWords(text, kUITextStyleWords));
    return *text != 0;
}

bool UIKeptAttributes::getKeptStyleAndNotify(int32_t& out) const
{
    const char* text = getKeptText("style");
    out = static_cast<int32_t>(uiParseWords(text, kUITextStyleWords) | uiParseWords(text, kUIEditStyleWords));
    return *text != 0;
}
