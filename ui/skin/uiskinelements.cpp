// The typed fields of the description's structure, resource, scheme, definition, custom-settings
// and variable elements.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/graphics/ufont.h"
#include "foundation/object/cmarray.h"
#include "foundation/xml/fxmlattribute.h"
#include "ui/draw/ufonttable.h"
#include "ui/skin/uiresourcebuilder.h"
#include "ui/skin/uiskinelementio.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/view/uscheme.h"

using namespace skinelementio;

namespace uiskinelements_words {

const UIWordRow kFrameAlign[] = {{"vertical", 0}, {"horizontal", 1}, {nullptr, 0}};
const UIWordRow kRepeat[] = {{"hrepeat", 1}, {"vrepeat", 2}, {nullptr, 0}};
const UIWordRow kPresetFlags[] = {{"temporary", 1}, {nullptr, 0}};
const UIWordRow kAnimationMode[] = {{"once", 0},           {"repeat", 1},       {"forward", 0x10},
                                    {"backward", 0x20},    {"interrupt", 0x40}, {"done-draw-nothing", 0x200},
                                    {"done-draw-disable", 0x100}, {nullptr, 0}};
const UIWordRow kFontStyle[] = {{"bold", 1}, {"italic", 2}, {"underline", 4}, {"strikeout", 8}, {nullptr, 0}};
const UIWordRow kSettingsStyle[] = {{"grouping", 1}, {"reorder", 2},   {"sizewindow", 4},  {"extended", 8},
                                    {"nomenu", 0x10}, {"vertical", 0x20}, {"commands", 0x80}, {"default", 0x100},
                                    {"separators", 0x200}, {nullptr, 0}};
const UIWordRow kItemStyle[] = {{"fixed", 1}, {"hidden", 2}, {"variant", 8}, {"sizable", 0x10}, {"floating", 0x20}, {nullptr, 0}};
const UIWordRow kGroupStyle[] = {{"vertical", 1}, {nullptr, 0}};
const UIWordRow kForStyle[] = {{"failskip", 1}, {"failspace", 2}, {nullptr, 0}};

// A word of flags kept in 16 bits.
int16_t low16(int32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

// A 16-bit count saturates instead of wrapping into a negative one.
int16_t saturate16(int32_t value)
{
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace uiskinelements_words

using namespace uiskinelements_words;

// ---------------------------------------------------------------------------------------------
// Structure

void FIncludeNode::readAttributes(CmContainer& attributes)
{
    UIElement::readAttributes(attributes);
    const UIAttributeList list(attributes);
    setNodeName(storedPath(list, "file"));
    setNodeText(attributeText(list, "data"));
    m_condition = attributeText(list, "condition");
}

void FIncludeNode::writeAttributes(CmContainer& attributes) const
{
    add(attributes, "file", getNodeName());
    add(attributes, "data", getNodeText());
    add(attributes, "condition", m_condition);
}

// ---------------------------------------------------------------------------------------------
// Pictures

void FBitmapNode::readAttributes(CmContainer& attributes)
{
    FResNode::readAttributes(attributes);
    m_picture = nullptr;
    clearMask();
    const UIAttributeList list(attributes);
    if (auto mask = color(list, "mask"))
        setMask(*mask);
    m_alpha = saturate16(list.getIntAttribute("alpha", -1));
}

void FBitmapNode::writeAttributes(CmContainer& attributes) const
{
    FResNode::writeAttributes(attributes);
    addColor(attributes, "mask", m_hasMask ? std::optional<UColor>(m_mask) : std::nullopt);
    char alpha[16] = "";
    if (m_alpha != -1)
        std::snprintf(alpha, sizeof alpha, "#%02X", static_cast<unsigned>(static_cast<uint16_t>(m_alpha)));
    add(attributes, "alpha", alpha);
}

bool FBitmapNode::isTemporary() const
{
    return uiParseWords(getNodeText().c_str(), kPresetFlags) != 0;
}

void FFilmStripNode::readAttributes(CmContainer& attributes)
{
    FBitmapNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_frameCount = list.getIntAttribute("framecount", 0);
    m_defaultFrame = list.getIntAttribute("defaultframe", 0);
    m_frameAlign = static_cast<int32_t>(uiParseChoice(list.getAttribute("framealign"), kFrameAlign));
    m_interval = list.getIntAttribute("interval", 100);
    if (m_interval <= 0)
        m_interval = 100;
}

void FFilmStripNode::writeAttributes(CmContainer& attributes) const
{
    FBitmapNode::writeAttributes(attributes);
    addInt(attributes, "framecount", m_frameCount);
    addInt(attributes, "defaultframe", m_defaultFrame);
    add(attributes, "framealign", uiFormatChoice(m_frameAlign, kFrameAlign));
    addInt(attributes, "interval", m_interval);
}

void FDBitmapNode::readAttributes(CmContainer& attributes)
{
    FBitmapNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = static_cast<int32_t>(uiParseWords(list.getAttribute("style"), kRepeat));
    (void)readFrameRect(list.getAttribute("center"), m_center);
}

void FDBitmapNode::writeAttributes(CmContainer& attributes) const
{
    FBitmapNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kRepeat));
    addFrame(attributes, "center", m_center);
}

void FThemeBitmapNode::readAttributes(CmContainer& attributes)
{
    FBitmapNode::readAttributes(attributes);
    m_group = attributeText(UIAttributeList(attributes), "group");
}

void FThemeBitmapNode::writeAttributes(CmContainer& attributes) const
{
    FBitmapNode::writeAttributes(attributes);
    add(attributes, "group", m_group);
}

void FSectionNode::readAttributes(CmContainer& attributes)
{
    FBitmapNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    if (!list.getRectAttribute("rect", m_rect))
        (void)readFrameRect(list.getAttribute("size"), m_rect);
}

void FSectionNode::writeAttributes(CmContainer& attributes) const
{
    FBitmapNode::writeAttributes(attributes);
    addRect(attributes, "rect", m_rect);
}

bool FSectionNode::isValid() const
{
    return FBitmapNode::isValid() && m_rect.left < m_rect.right && m_rect.top < m_rect.bottom;
}

void FCursorNode::readAttributes(CmContainer& attributes)
{
    const std::string previous = getPath();
    FResNode::readAttributes(attributes);
    if (getPath() != previous)
        m_cursor = nullptr;
}

void FPresetNode::readAttributes(CmContainer& attributes)
{
    FResNode::readAttributes(attributes);
    m_flags = static_cast<int32_t>(uiParseWords(UIAttributeList(attributes).getAttribute("flags"), kPresetFlags));
}

void FPresetNode::writeAttributes(CmContainer& attributes) const
{
    FResNode::writeAttributes(attributes);
    add(attributes, "flags", uiFormatWords(m_flags, kPresetFlags));
}

void FAreaNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_bitmap = attributeText(list, "bitmap");
    (void)list.getPointAttribute("offset", m_offset);
    m_attach = uiParseAttach(list.getAttribute("attach"));
}

void FAreaNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    add(attributes, "bitmap", m_bitmap);
    addPoint(attributes, "offset", m_offset);
    add(attributes, "attach", uiFormatAttach(m_attach));
}

// ---------------------------------------------------------------------------------------------
// Animations and bitmap fonts

FAnimationNode::FAnimationNode() : FTagNode(kKind, nullptr) {}

FAnimationNode::~FAnimationNode() = default;

void FAnimationNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_mode = low16(static_cast<int32_t>(uiParseWords(list.getAttribute("mode"), kAnimationMode)));
    m_attributes = list.cloneAttributes();
}

void FAnimationNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    bool hasBitmap = false;
    bool hasMode = false;
    if (m_attributes)
        for (int32_t i = 0; i < m_attributes->count(); ++i) {
            const auto* attribute = static_cast<const FXmlAttribute*>(m_attributes->at(i));
            const char* name = attribute->getName();
            if (std::strcmp(name, "name") == 0 || std::strcmp(name, "data") == 0)
                continue;
            hasBitmap = hasBitmap || std::strcmp(name, "bitmap") == 0;
            hasMode = hasMode || std::strcmp(name, "mode") == 0;
            add(attributes, name, attribute->getValue());
        }
    if (!hasBitmap)
        add(attributes, "bitmap", "");
    if (!hasMode)
        add(attributes, "mode", "");
}

bool FAnimationNode::getBitmapName(std::string& name) const
{
    name = m_attributes ? UIKeptAttributes(m_attributes.get()).getKeptText("bitmap") : "";
    return !name.empty();
}

void FBitmapFontNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_bitmap = attributeText(list, "bitmap");
    m_chars = attributeText(list, "chars");
    m_charWidth = attributeText(list, "charwidth");
    m_columns = saturate16(list.getIntAttribute("columns", 1));
    m_givenWidth = saturate16(list.getIntAttribute("givenwidth", 0));
    m_fallback = attributeText(list, "fallback");
}

void FBitmapFontNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    add(attributes, "bitmap", m_bitmap);
    add(attributes, "chars", m_chars);
    add(attributes, "charwidth", m_charWidth);
    addInt(attributes, "columns", m_columns);
    addInt(attributes, "givenwidth", m_givenWidth);
    add(attributes, "fallback", m_fallback);
}

void FBitmapFontNode::makeFallbackFont()
{
    if (m_fallback.empty()) {
        m_fallbackFont = nullptr;
        return;
    }
    const UFont made = UIResourceBuilder::makeFallbackFont(m_fallback, UFontTable::get());
    m_fallbackFont = Orvantide::IPtr<CmObject>::adopt(new UFont(made));
}

// ---------------------------------------------------------------------------------------------
// Scheme entries

void FColorNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    m_color = color(UIAttributeList(attributes), "value").value_or(UColor());
}

void FColorNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    addColor(attributes, "value", m_color);
}

void FSizeNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    if (const char* value = list.getAttribute("value")) {
        m_value = 0;
        (void)uivalue::readDecimal(value, m_value);
        return;
    }
    const int32_t metric = UScheme::findMetricItem(getNodeName());
    m_value = metric >= 0 ? UScheme::currentScheme().getMetric(metric) : 0;
}

void FSizeNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    addInt(attributes, "value", m_value);
}

FFontNode::FFontNode(const char* name) : FTagNode(kKind, name), m_color(UColor::UColorNamed("black", 0)) {}

void FFontNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_face = attributeText(list, "face");
    m_size = 12;
    if (const char* size = list.getAttribute("size"))
        if (!uivalue::readDecimal(size, m_size))
            m_size = 12;
    m_style = low16(static_cast<int32_t>(uiParseWords(list.getAttribute("style"), kFontStyle)));
    m_mode = attributeText(list, "mode") == "opaque" ? 1 : 0;
    m_color = color(list, "color").value_or(UColor::UColorNamed("black", 0));
}

void FFontNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    add(attributes, "face", m_face);
    addInt(attributes, "size", m_size);
    add(attributes, "style", uiFormatWords(m_style, kFontStyle));
    add(attributes, "mode", m_mode ? "opaque" : "");
    addColor(attributes, "color", m_color);
}

// ---------------------------------------------------------------------------------------------
// Definitions, custom settings, variables

void FDefineNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    m_value = UIAttributeList(attributes).getIntAttribute("value", 0);
}

void FDefineNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    addInt(attributes, "value", m_value);
}

void FCustomSettingsNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_title = attributeText(list, "title");
    m_style = static_cast<int32_t>(uiParseWords(list.getAttribute("style"), kSettingsStyle));
    m_category = attributeText(list, "category");
}

void FCustomSettingsNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    add(attributes, "title", m_title);
    add(attributes, "style", uiFormatWords(m_style, kSettingsStyle));
    add(attributes, "category", m_category);
}

void FCustomItemNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_title = translated(list, "title");
    m_style = static_cast<int32_t>(uiParseWords(list.getAttribute("style"), kItemStyle));
    m_group = attributeText(list, "group");
    m_condition = attributeText(list, "condition");
    m_command = attributeText(list, "command");
    m_alternative = attributeText(list, "alternative");
    m_shortcut = UKeyCode{};
    const std::string shortcut = attributeText(list, "shortcut");
    if (!shortcut.empty() && !m_shortcut.fromText(shortcut.c_str(), false))
        m_shortcut = UKeyCode{};
}

void FCustomItemNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    add(attributes, "title", m_title);
    add(attributes, "style", uiFormatWords(m_style, kItemStyle));
    add(attributes, "group", m_group);
    add(attributes, "condition", m_condition);
    add(attributes, "command", m_command);
    add(attributes, "alternative", m_alternative);
    add(attributes, "shortcut", m_shortcut.isEmpty() ? std::string() : m_shortcut.toText());
}

void FCustomGroupNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_parentGroup = attributeText(list, "parent");
    m_style = static_cast<int32_t>(uiParseWords(list.getAttribute("style"), kGroupStyle));
    m_attach = uiParseAttach(list.getAttribute("attach"));
}

void FCustomGroupNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    add(attributes, "parent", m_parentGroup);
    add(attributes, "style", uiFormatWords(m_style, kGroupStyle));
    add(attributes, "attach", uiFormatAttach(m_attach));
}

void FVariantNode::readAttributes(CmContainer& attributes)
{
    UIElement::readAttributes(attributes);
    // The reader takes a variant's condition from "name": a description written that way keeps it.
    const UIAttributeList list(attributes);
    setNodeName(attributeText(list, list.getAttribute("condition") ? "condition" : "name"));
}

void FVariantNode::writeAttributes(CmContainer& attributes) const
{
    add(attributes, "condition", getNodeName());
}

void FSetNode::readAttributes(CmContainer& attributes)
{
    UIElement::readAttributes(attributes);
    setNodeName(attributeText(UIAttributeList(attributes), "condition"));
}

void FSetNode::writeAttributes(CmContainer& attributes) const
{
    add(attributes, "condition", getNodeName());
}

void FForNode::readAttributes(CmContainer& attributes)
{
    UIElement::readAttributes(attributes);
    const UIAttributeList list(attributes);
    setNodeName(attributeText(list, "variable"));
    UPoint range(m_rangeFirst, m_rangeSecond);
    if (list.getPointAttribute("range", range))
        m_rangeFirst = range.x, m_rangeSecond = range.y;
    (void)list.getPointAttribute("offset", m_offset);
    m_step = list.getIntAttribute("step", 1);
    m_condition = attributeText(list, "condition");
    m_style = static_cast<int32_t>(uiParseWords(list.getAttribute("style"), kForStyle));
}

void FForNode::writeAttributes(CmContainer& attributes) const
{
    add(attributes, "variable", getNodeName());
    addPoint(attributes, "range", UPoint(m_rangeFirst, m_rangeSecond));
    addPoint(attributes, "offset", m_offset);
    addInt(attributes, "step", m_step);
    add(attributes, "condition", m_condition);
}

void FMutableNode::readAttributes(CmContainer& attributes)
{
    UIElement::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_variable = attributeText(list, "variable");
    m_setting = attributeText(list, "setting");
    m_condition = attributeText(list, "condition");
}

void FMutableNode::writeAttributes(CmContainer& attributes) const
{
    add(attributes, "variable", m_variable);
    add(attributes, "setting", m_setting);
    add(attributes, "condition", m_condition);
}
