// The typed fields of the layout, view and control elements of templates.

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/object/cmarray.h"
#include "foundation/xml/fxmlattribute.h"
#include "ui/draw/ufonttable.h"
#include "ui/skin/uiresourcebuilder.h"
#include "ui/skin/uiskinelementio.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/skin/uisizeexpression.h"
#include "ui/view/uscheme.h"

using namespace skinelementio;

namespace uiskinviewelements_words {

const UIWordRow kValueBoxStyle[] = {{"no-updown", 0x8000},     {"popup-slider", 0x10000},   {"popup-verti-slider", 0x20000},
                                    {"horiz-valuebar", 0x80000}, {"bilinear", 0x100000},    {"no-slider", 0x40000},
                                    {"close-on-return-escape", 0x200000}, {"close-after-change", 0x400000}, {nullptr, 0}};
const UIWordRow kRotation[] = {{"rotate-90", 0x8000}, {"rotate-180", 0x10000}, {"rotate-270", 0x20000}, {"rotate-360", 0x40000}, {nullptr, 0}};
const UIWordRow kUpDownStyle[] = {{"updown", 0x1}, {"leftright", 0x2}, {"up", 0x4},           {"down", 0x8},
                                  {"left", 0x10},  {"right", 0x20},    {"transparent", 0x40}, {"repeat", 0x80}, {nullptr, 0}};
const UIWordRow kSwitchKind[] = {{"push", 0x0},        {"onoff", 0x1},  {"on", 0x2},     {"off", 0x3},    {"multiple", 0x8},
                                 {"menu", 0x5},        {"commandmenu", 0x6}, {"repeat", 0x7}, {"button", 0x4}, {"notify", 0x9},
                                 {nullptr, 0}};
const UIWordRow kSwitchFlags[] = {{"immediate", 0x100},    {"rollover", 0x400}, {"nodraw", 0x800},    {"modifiedclick", 0x1000},
                                  {"clickthrough", 0x2000}, {"shaped", 0x4000}, {"scheme", 0x8000},   {"action", 0x10000},
                                  {"toggle", 0x20000},     {"edit", 0x2000},   {nullptr, 0}};
const UIWordRow kCheckBoxKind[] = {{"cross", 0x1}, {nullptr, 0}};
const UIWordRow kCheckBoxFlags[] = {{"radio", 0x2}, {"usefont", 0x4}, {"push", 0x8}, {nullptr, 0}};
const UIWordRow kRadioAlignment[] = {{"vert", 0x1}, {"horiz", 0x2}, {nullptr, 0}};
const UIWordRow kRadioStyle[] = {{"respectValue", 0x1}, {nullptr, 0}};
const UIWordRow kScrollDirection[] = {{"horizontal", 0x0}, {"vertical", 0x1}, {nullptr, 0}};
const UIWordRow kSliderDirection[] = {{"horizontal", 0x8},        {"vertical", 0x1},
                                      {"vertical-small", 0x2},    {"horizontal-small", 0x10},
                                      {"vertical-small-reversed", 0x4}, {"horizontal-small-reversed", 0x20}, {nullptr, 0}};
const UIWordRow kSliderStyle[] = {
    {"no-reverse", 0x40},         {"jump", 0x80},           {"touch", 0x100},          {"ramp", 0x200},
    {"border", 0x400},            {"popup", 0x800},         {"volume", 0x1000},        {"mousetransparent", 0x2000},
    {"verticalsmallreverse", 0x4}, {"horizontalsmallreverse", 0x20}, {"lightstriplinear", 0x8000},
    {"lightstriplinearmax", 0x10000}, {"lightstripbilinear", 0x20000}, {"scale", 0x40000}, {"tiled", 0x80000},
    {"segments", 0x100000},       {"showvalue", 0x200000},  {"split", 0x400000},       {"split-centered", 0x800000},
    {"split-reversed", 0x1000000}, {nullptr, 0}};
const UIWordRow kKnobMode[] = {{"circular", 0x0}, {"relativ-circular", 0x1}, {"linear", 0x2}, {nullptr, 0}};
const UIWordRow kKnobStyle[] = {{"popup-slider", 0x200}, {"rotate-handle", 0x1000}, {"alphaDial", 0x400}, {"showvalue", 0x2000}, {nullptr, 0}};
const UIWordRow kBitmapScaleStyle[] = {{"horizontal", 0x0}, {"vertical", 0x1}, {"manipulate", 0x2}, {nullptr, 0}};
const UIWordRow kBitmapDisplayStyle[] = {{"inactive-dimmed", 0x1}, {"inactive-nodraw", 0x2}, {nullptr, 0}};
const UIWordRow kImageStyle[] = {{"scale", 0x1},       {"hrepeat", 0x2},      {"vrepeat", 0x4},      {"animate", 0x8},
                                 {"custom", 0x10},     {"tiledmargin", 0x20}, {"tiledborder", 0x40}, {"keepaspect", 0x100},
                                 {nullptr, 0}};
const UIWordRow kLabelStyle[] = {{"autowidth", 0x1}, {nullptr, 0}};
const UIWordRow kExpandableStyle[] = {{"exchange", 0x2}, {"title", 0x1}, {"static-expand", 0x8}, {"title-expand", 0x10}, {"start-expand", 0x4}, {nullptr, 0}};
const UIWordRow kExtensibleSide[] = {{"left", 0x20}, {"right", 0x40}, {"top", 0x8}, {"bottom", 0x10}, {nullptr, 0}};
const UIWordRow kExtensibleStyle[] = {{"separator", 0x1}, {"inv", 0x2},        {"resize", 0x4},
                                      {"full-sep", 0x80}, {"reset-sep", 0x100}, {"remember-ext", 0x200}, {nullptr, 0}};
const UIWordRow kRowColStyle[] = {{"vertical", 0x2}, {"horizontal", 0x1}, {"noautosize", 0x8},  {"wordwrap", 0x10},
                                  {"clip", 0x20},    {"clipfirst", 0x40}, {"equalsize", 0x100}, {"table", 0x400}, {nullptr, 0}};
const UIWordRow kAlignStyle[] = {{"hcenter", 0x1}, {"vcenter", 0x2}, {"right", 0x4}, {"bottom", 0x8}, {"hadjust", 0x10}, {"vadjust", 0x20}, {nullptr, 0}};
const UIWordRow kAlternativeStyle[] = {{"resizeToChild", 0x1}, {"resizeParents", 0x2}, {"alwaysActive", 0x4}, {"limitLast", 0x8}, {nullptr, 0}};
const UIWordRow kHoverPadStyle[] = {{"hesitate", 0x1}, {"modified", 0x2}, {nullptr, 0}};
const UIWordRow kListStyle[] = {{"hscroll", 0x1}, {"vscroll", 0x2}, {"title", 0x8}, {"border", 0x10}, {"transparent", 0x80}, {"noscreencopy", 0x800}, {nullptr, 0}};
const UIWordRow kListSelection[] = {{"vlines", 0x20000},       {"hlines", 0x40000},      {"select", 0x80000},
                                    {"exclusive", 0x100000},   {"selectAlways", 0x200000}, {"close", 0x4000000},
                                    {"extLastCol", 0x100000000}, {"keyselection", 0x8000000}, {nullptr, 0}};
const UIWordRow kProgressStyle[] = {{"border", 0x1}, {"nodigits", 0x2}, {"animated", 0x4}, {nullptr, 0}};
const UIWordRow kDecorKind[] = {{"workarea", 0},         {"dialogframe", 2},     {"groupframe", 3},     {"solidrect", -1},
                                {"solidroundrect", -2},  {"framerect", -3},      {"invisible", -4},     {"mousedowntrue", -5},
                                {"wheelmovetrue", -6},   {"separator", 0x11},    {"toptab-inactive", 0xE}, {nullptr, 0}};
const UIWordRow kDecorMode[] = {{"refresh-color", 0x1}, {nullptr, 0}};
const UIWordRow kMultiPaneStyle[] = {{"tabsTop", 0x1},     {"tabsBottom", 0x2}, {"hideTabs", 0x4},
                                     {"hideFrame", 0x8},   {"skipResize", 0x10}, {"respectValue", 0x20}, {nullptr, 0}};
const UIWordRow kTextEditorStyle[] = {{"border", 0x1}, {"wordwrap", 0x2}, {"sync-on-detach", 0x4}, {"sync-on-focus", 0x8}, {nullptr, 0}};
const UIWordRow kPathSelectorStyle[] = {{"lable-top", 0x1},         {"allow-open-packages", 0x8}, {"hide-inactive", 0x2},
                                        {"path-must-exists", 0x4},  {"files-only", 0x10},         {"dirs-only", 0x20}, {nullptr, 0}};
const UIWordRow kSeparatedStyle[] = {{"horizontal", 0x0}, {"vertical", 0x1},  {"tl-max", 0x2},   {"br-max", 0x4},
                                     {"keep-tl", 0x8},    {"keep-br", 0x10},  {"attach-tl", 0x20}, {"update", 0x40},
                                     {"simple", 0x100},   {"multiple", 0x80}, {"no-touch", 0x400}, {"reset-dclick", 0x800},
                                     {nullptr, 0}};
const UIWordRow kTemplateButtons[] = {{"ok", 0x1}, {"cancel", 0x2}, {nullptr, 0}};
const UIWordRow kWindowKind[] = {{"windowstyle", 0xFF}, {"panelstyle", 0xD2}, {"dialogstyle", 0x400F2}, {"skinstyle", 0x10008200}, {nullptr, 0}};
const UIWordRow kWindowFlags[] = {{"noframe", 0x10000000},   {"noerase", 0x200},      {"nooffscreen", 0x10000},
                                  {"title", 0x40},           {"menu", 0x20},          {"sizable", 0x1},
                                  {"remembersize", 0x1000},  {"rememberpos", 0x2000}, {"rememberviews", 0x4000},
                                  {"closewindow", 0x20000},  {"sizegrip", 0x800},     {"transparent", 0x40000000},
                                  {"clientmovable", 0x8000}, {"minimize", 0x8},       {"maximize", 0x4}, {nullptr, 0}};
const UIWordRow kColumnOptions[] = {{"move", 0x1}, {"size", 0x2}, {"translate", 0x4}, {"sort", 0x8}, {"hideable", 0x10}, {nullptr, 0}};
const UIWordRow kColumnKind[] = {{"text", 0x1}, {"counter", 0x2}, {"checkbox", 0x4}, {"checkmark", 0x8}, {"bitmap", 0x10}, {nullptr, 0}};
const UIWordRow kColumnFlags[] = {{"edit", 0x10000}, {"doubleclick", 0x20000}, {nullptr, 0}};

int32_t words(const UIAttributeList& list, const char* name, const UIWordRow* table)
{
    return static_cast<int32_t>(uiParseWords(list.getAttribute(name), table));
}

int32_t choice(const UIAttributeList& list, const char* name, const UIWordRow* table)
{
    return static_cast<int32_t>(uiParseChoice(list.getAttribute(name), table));
}

int32_t integer(const UIAttributeList& list, const char* name, int32_t defaultValue)
{
    int32_t value = defaultValue;
    if (const char* text = list.getAttribute(name))
        if (!uivalue::readDecimal(text, value))
            value = defaultValue;
    return value;
}

// A spacing of four numbers fills the two pairs; anything else waits as an expression.
void readSpacing(const UIAttributeList& list, UPoint& first, UPoint& second, std::string& expression)
{
    const char* spacing = list.getAttribute("spacing");
    int32_t width = 0;
    int32_t height = 0;
    expression.clear();
    if (readFrame(spacing, first, width, height))
        second = UPoint(width, height);
    else if (spacing && *spacing)
        expression = spacing;
}

// Evaluated like a size expression of the node; the text is cleared either way.
void resolveSpacing(FViewNode& node, UPoint& first, UPoint& second, std::string& expression)
{
    if (expression.empty())
        return;
    URect rect;
    if (evaluateSizeExpression(node, expression.c_str(), rect, 0)) {
        first = UPoint(rect.left, rect.top);
        second = UPoint(uivalue::saturatedDifference(rect.right, rect.left), uivalue::saturatedDifference(rect.bottom, rect.top));
    }
    expression.clear();
}

std::string spacingText(const UPoint& first, const UPoint& second)
{
    return std::to_string(first.x) + "," + std::to_string(first.y) + "," + std::to_string(second.x) + "," +
           std::to_string(second.y);
}

} // namespace uiskinviewelements_words

using namespace uiskinviewelements_words;

// ---------------------------------------------------------------------------------------------
// Bounds and fonts of view nodes

URect FViewNode::getContentBounds() const
{
    const URect frame = getFrame();
    if (frame.left < frame.right && frame.top < frame.bottom)
        return frame;
    std::vector<FTagNode*> views;
    collectViewNodes(views);
    if (views.empty())
        return frame;
    URect bounds = static_cast<const FViewNode*>(views.front())->getContentBounds();
    for (size_t i = 1; i < views.size(); ++i)
        (void)bounds.unite(static_cast<const FViewNode*>(views[i])->getContentBounds());
    return bounds;
}

bool FTagNode::findFont(UFont& font) const
{
    const FFontNode* element = nullptr;
    for (const FTagNode* at = getParent(); at && !element; at = at->getParent())
        element = dynamic_cast<const FFontNode*>(at);
    if (!element)
        return false;
    UIFontResourceValues values;
    values.name = element->getNodeName();
    values.faces = element->getFace();
    values.size = element->getFontSize();
    values.style = static_cast<uint16_t>(element->getFontStyle());
    values.mode = static_cast<int16_t>(element->getFontMode());
    values.colour = element->getFontColor();
    return UIResourceBuilder::createFont(values, font, UFontTable::get());
}

// ---------------------------------------------------------------------------------------------
// Layout

void FFrameNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    const int32_t margin = UScheme::currentScheme().getMetric(0);
    m_width = integer(list, "width", 0);
    m_height = integer(list, "height", 0);
    m_margin = integer(list, "margin", margin);
    m_spacing = integer(list, "spacing", margin);
    m_attach = uiParseAttach(list.getAttribute("attach"));
    // A frame's direction is its kind: the two direction words do nothing here.
    m_style = words(list, "style", kRowColStyle) & ~0x3;
    m_title = translated(list, "title");
}

void FFrameNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    addInt(attributes, "width", m_width);
    addInt(attributes, "height", m_height);
    addInt(attributes, "margin", m_margin);
    addInt(attributes, "spacing", m_spacing);
    add(attributes, "attach", uiFormatAttach(m_attach));
    add(attributes, "style", uiFormatWords(m_style, kRowColStyle));
    add(attributes, "title", m_title);
}

void FColumnsNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kColumnOptions);
    m_autosave = attributeText(list, "autosave");
}

void FColumnsNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kColumnOptions));
    add(attributes, "autosave", m_autosave);
}

void FColumnNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_title = translated(list, "title");
    m_just = uiParseAlignment(list.getAttribute("just"), 1);
    m_width = integer(list, "width", 0);
    m_minWidth = integer(list, "minwidth", 0);
    m_tip = translated(list, "tip");
    m_style = choice(list, "style", kColumnKind) | words(list, "style", kColumnFlags);
    m_disable = words(list, "disable", kColumnOptions);
    if (m_style & kBitmapColumn)
        setNodeText(attributeText(list, "bitmap"));
}

void FColumnNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    add(attributes, "title", m_title);
    add(attributes, "just", justification(m_just, 1));
    addInt(attributes, "width", m_width);
    addInt(attributes, "minwidth", m_minWidth);
    add(attributes, "tip", m_tip);
    add(attributes, "style", choiceAndWords(m_style & 0xFFFF, kColumnKind, m_style, kColumnFlags));
    add(attributes, "bitmap", (m_style & kBitmapColumn) ? getNodeText() : std::string());
    add(attributes, "disable", uiFormatWords(m_disable, kColumnOptions));
}

// ---------------------------------------------------------------------------------------------
// Containers

void FTemplateNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_background = attributeText(list, "background");
    m_shapeName = attributeText(list, "shape");
    m_scheme = attributeText(list, "scheme");
    m_buttons = static_cast<int8_t>(words(list, "buttons", kTemplateButtons));
    m_windowKind = choice(list, "style", kWindowKind);
    m_style = m_windowKind | words(list, "style", kWindowFlags);
    m_backgroundStyle = words(list, "background-style", kImageStyle);
    (void)list.getRectAttribute("sizelimit", m_sizeLimit);
    m_help = attributeText(list, "help");
}

void FTemplateNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "background", m_background);
    add(attributes, "shape", m_shapeName);
    add(attributes, "scheme", m_scheme);
    add(attributes, "buttons", uiFormatWords(m_buttons, kTemplateButtons));
    add(attributes, "style", choiceAndWords(m_windowKind, kWindowKind, m_style, kWindowFlags));
    add(attributes, "background-style", uiFormatWords(m_backgroundStyle, kImageStyle));
    addRect(attributes, "sizelimit", m_sizeLimit);
    add(attributes, "help", m_help);
}

FControlNode::FControlNode() : FViewNode(kKind, nullptr) {}

FControlNode::~FControlNode() = default;

void FControlNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_attributes = UIAttributeList(attributes).cloneAttributes();
}

void FControlNode::writeAttributes(CmContainer& attributes) const
{
    auto common = UIAttributeList::makeOwnedList();
    FViewNode::writeAttributes(*common);
    const UIAttributeList ownList(*common);
    if (m_attributes)
        for (int32_t i = 0; i < m_attributes->count(); ++i) {
            const auto* attribute = static_cast<const FXmlAttribute*>(m_attributes->at(i));
            if (!ownList.getAttribute(attribute->getName()))
                add(attributes, attribute->getName(), attribute->getValue());
        }
    for (int32_t i = 0; i < common->count(); ++i) {
        const auto* attribute = static_cast<const FXmlAttribute*>(common->at(i));
        add(attributes, attribute->getName(), attribute->getValue());
    }
}

bool FControlNode::getClassName(std::string& name) const
{
    return UIKeptAttributes(m_attributes.get()).getKeptString("class", name);
}

bool FControlNode::isValid() const
{
    std::string name;
    return getClassName(name);
}

void FAlignNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_style = words(UIAttributeList(attributes), "style", kAlignStyle);
    if (m_style == 0)
        m_style = 0x3;
}

void FAlignNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kAlignStyle));
}

void FAlternativeNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_style = words(UIAttributeList(attributes), "style", kAlternativeStyle);
}

void FAlternativeNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kAlternativeStyle));
}

void FSeparatedNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kSeparatedStyle);
    m_bitmap = attributeText(list, "bitmap");
    m_minTopLeft = integer(list, "min-topleft", 35);
    m_minBottomRight = integer(list, "min-bottomright", 35);
}

void FSeparatedNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kSeparatedStyle));
    add(attributes, "bitmap", m_bitmap);
    addInt(attributes, "min-topleft", m_minTopLeft);
    addInt(attributes, "min-bottomright", m_minBottomRight);
}

void FExpandableNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kExpandableStyle);
    m_expandTemplate = attributeText(list, "expandtemplate");
    m_id = attributeText(list, "id");
}

void FExpandableNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kExpandableStyle));
    add(attributes, "expandtemplate", m_expandTemplate);
    add(attributes, "id", m_id);
}

void FMultiPaneNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kMultiPaneStyle);
    m_tabWidth = integer(list, "tabwidth", -1);
}

void FMultiPaneNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kMultiPaneStyle));
    addInt(attributes, "tabwidth", m_tabWidth);
}

void FRowColNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kRowColStyle);
    readSpacing(list, m_spacingFirst, m_spacingSecond, m_spacingText);
    m_cellSize = integer(list, (m_style & kVertical) ? "rowheight" : "colwidth", -1);
}

void FRowColNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kRowColStyle));
    add(attributes, "spacing", spacingText(m_spacingFirst, m_spacingSecond));
    addInt(attributes, (m_style & kVertical) ? "rowheight" : "colwidth", m_cellSize);
}

void FRowColNode::resolve()
{
    resolveSpacing(*this, m_spacingFirst, m_spacingSecond, m_spacingText);
    FViewNode::resolve();
}

void FCustomViewNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    readSpacing(UIAttributeList(attributes), m_spacingFirst, m_spacingSecond, m_spacingText);
}

void FCustomViewNode::resolve()
{
    resolveSpacing(*this, m_spacingFirst, m_spacingSecond, m_spacingText);
    FViewNode::resolve();
}

void FExtensibleNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = choice(list, "style", kExtensibleSide) | words(list, "style", kExtensibleStyle);
    m_base = attributeText(list, "base");
    m_extension = attributeText(list, "extension");
}

void FExtensibleNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", choiceAndWords(m_style & 0x78, kExtensibleSide, m_style, kExtensibleStyle));
    add(attributes, "base", m_base);
    add(attributes, "extension", m_extension);
}

void FDecorNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = choice(list, "style", kDecorKind);
    m_mode = choice(list, "mode", kDecorMode);
    m_backgroundText = attributeText(list, "bgcolor");
    m_background = color(list, "bgcolor");
}

void FDecorNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatChoice(m_style, kDecorKind));
    add(attributes, "bgcolor", m_backgroundText);
}

// ---------------------------------------------------------------------------------------------
// Buttons, switches and pads

void FHelpButtonNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_locator = attributeText(UIAttributeList(attributes), "locator");
}

void FHelpButtonNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "locator", m_locator);
}

const std::array<const char*, 6> FSwitchNode::kEventNames = {"onMouseover", "onMouseout",  "onMousedown",
                                                             "onMouseup",   "onSwitchon", "onSwitchoff"};

void FSwitchNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    const char* style = list.getAttribute("style");
    m_style = style ? choice(list, "style", kSwitchKind) | words(list, "style", kSwitchFlags) : 0x1;
    m_just = uiParseAlignment(list.getAttribute("just"), 0);
    m_bitmap = attributeText(list, "bitmap");
    m_icon = attributeText(list, "icon");
    m_blink = attributeText(list, "blink");
    (void)list.getPointAttribute("offset", m_offset);
    for (size_t i = 0; i < m_events.size(); ++i)
        m_events[i] = attributeText(list, kEventNames[i]);
}

void FSwitchNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", choiceAndWords(m_style & 0xFF, kSwitchKind, m_style, kSwitchFlags));
    add(attributes, "just", justification(m_just, 0));
    add(attributes, "bitmap", m_bitmap);
    add(attributes, "icon", m_icon);
    add(attributes, "blink", m_blink);
    addPoint(attributes, "offset", m_offset);
    for (size_t i = 0; i < m_events.size(); ++i)
        add(attributes, kEventNames[i], m_events[i]);
}

bool FSwitchNode::hasEventScripts() const
{
    return std::any_of(m_events.begin(), m_events.end(), [](const std::string& text) { return !text.empty(); });
}

void FCheckBoxNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = choice(list, "style", kCheckBoxKind) | words(list, "style", kCheckBoxFlags);
    m_bitmap = attributeText(list, "bitmap");
}

void FCheckBoxNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", choiceAndWords(m_style & 0x1, kCheckBoxKind, m_style, kCheckBoxFlags));
    add(attributes, "bitmap", m_bitmap);
}

void FRadioGroupNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_alignment = choice(list, "align", kRadioAlignment);
    m_style = words(list, "style", kRadioStyle);
    m_bitmaps = attributeText(list, "bitmaps");
    m_spacing = integer(list, "spacing", 0);
}

void FRadioGroupNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "align", uiFormatChoice(m_alignment, kRadioAlignment));
    add(attributes, "style", uiFormatWords(m_style, kRadioStyle));
    add(attributes, "bitmaps", m_bitmaps);
    addInt(attributes, "spacing", m_spacing);
}

void FHoverPadNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_style = words(UIAttributeList(attributes), "style", kHoverPadStyle);
}

void FHoverPadNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kHoverPadStyle));
}

// ---------------------------------------------------------------------------------------------
// Value controls and displays

void FScrollBarNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_direction = choice(list, "style", kScrollDirection);
    m_bitmaps = attributeText(list, "bitmaps");
}

void FScrollBarNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatChoice(m_direction, kScrollDirection));
    add(attributes, "bitmaps", m_bitmaps);
}

void FSliderNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kSliderDirection) | words(list, "style", kSliderStyle);
    m_handle = attributeText(list, "handle");
    m_background = attributeText(list, "background");
    m_bitmap = attributeText(list, "bitmap");
    (void)list.getPointAttribute("offset", m_offset);
    m_stripColor = color(list, "stripcolor");
}

void FSliderNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", joined(uiFormatWords(m_style, kSliderDirection), uiFormatWords(m_style & ~0x3F, kSliderStyle)));
    add(attributes, "handle", m_handle);
    add(attributes, "background", m_background);
    add(attributes, "bitmap", m_bitmap);
    addPoint(attributes, "offset", m_offset);
    addColor(attributes, "stripcolor", m_stripColor);
}

void FKnobNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    if (list.getAttribute("knobmode"))
        s_knobMode = choice(list, "knobmode", kKnobMode);
    m_bitmap = attributeText(list, "bitmap");
    if (m_bitmap.empty()) {
        m_handle = attributeText(list, "handle");
        m_background = attributeText(list, "background");
        (void)list.getPointAttribute("offset", m_offset);
    }
    m_style = words(list, "style", kKnobStyle);
}

void FKnobNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "bitmap", m_bitmap);
    add(attributes, "handle", m_handle);
    add(attributes, "background", m_background);
    addPoint(attributes, "offset", m_offset);
    add(attributes, "style", uiFormatWords(m_style, kKnobStyle));
}

void FBitmapScaleNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_maximum = attributeText(list, "maximum");
    m_style = words(list, "style", kBitmapScaleStyle);
    m_bitmap = attributeText(list, "bitmap");
    m_segmentSize = integer(list, "segmentsize", 1);
    m_background = attributeText(list, "background");
    (void)list.getPointAttribute("offset", m_offset);
}

void FBitmapScaleNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "maximum", m_maximum);
    add(attributes, "style", uiFormatWords(m_style, kBitmapScaleStyle));
    add(attributes, "bitmap", m_bitmap);
    addInt(attributes, "segmentsize", m_segmentSize);
    add(attributes, "background", m_background);
    addPoint(attributes, "offset", m_offset);
}

void FBitmapDisplayNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_bitmap = attributeText(list, "bitmap");
    m_style = words(list, "style", kBitmapDisplayStyle);
}

void FBitmapDisplayNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "bitmap", m_bitmap);
    add(attributes, "style", uiFormatWords(m_style, kBitmapDisplayStyle));
}

void FProgressBarNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_style = words(UIAttributeList(attributes), "style", kProgressStyle);
}

void FProgressBarNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kProgressStyle));
}

void FScrollDisplayNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_bitmapFont = attributeText(list, "bitmapfont");
    m_step = list.getIntAttribute("step", 1);
    m_distance = list.getIntAttribute("distance", 0);
    m_modeValue = attributeText(list, "modeval");
    m_rate = list.getIntAttribute("rate", 0);
}

void FScrollDisplayNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "bitmapfont", m_bitmapFont);
    addInt(attributes, "step", m_step);
    addInt(attributes, "distance", m_distance);
    add(attributes, "modeval", m_modeValue);
    addInt(attributes, "rate", m_rate);
}

// ---------------------------------------------------------------------------------------------
// Text family

void FTextNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kUITextStyleWords);
    if (const UIWordRow* own = ownStyleWords())
        m_style |= words(list, "style", own);
    m_just = uiParseAlignment(list.getAttribute("just"), getDefaultJust());
    m_background = color(list, "bgcolor");
    m_displayWidth = integer(list, "displaywidth", -1);
    m_units = attributeText(list, "units");
}

void FTextNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", joined(uiFormatWords(m_style, kUITextStyleWords), ownStyleText()));
    add(attributes, "just", justification(m_just, getDefaultJust()));
    addColor(attributes, "bgcolor", m_background);
    addInt(attributes, "displaywidth", m_displayWidth);
    add(attributes, "units", m_units);
}

std::string FTextNode::ownStyleText() const
{
    const UIWordRow* own = ownStyleWords();
    return own ? uiFormatWords(m_style, own) : std::string();
}

const UIWordRow* FEditNode::ownStyleWords() const
{
    return kUIEditStyleWords;
}

const UIWordRow* FValueBoxNode::ownStyleWords() const
{
    return kValueBoxStyle;
}

const UIWordRow* FOptMenuNode::ownStyleWords() const
{
    return kUIOptionMenuStyleWords;
}

void FOptMenuNode::readAttributes(CmContainer& attributes)
{
    FTextNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    addStyle(static_cast<int32_t>(uiParseOptionMenuStyle(list.getAttribute("style"))));
    m_popup = URect();
    (void)readFrameRect(list.getAttribute("popup-size"), m_popup);
}

std::string FOptMenuNode::ownStyleText() const
{
    // Without the word a menu reads back as popping down.
    const std::string words = FTextNode::ownStyleText();
    return (getStyle() & kPopdown) ? words : joined(words, "nopopdown");
}

void FOptMenuNode::writeAttributes(CmContainer& attributes) const
{
    FTextNode::writeAttributes(attributes);
    addFrame(attributes, "popup-size", m_popup);
}

void FBitmapTextNode::readAttributes(CmContainer& attributes)
{
    FTextNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    addStyle(choice(list, "style", kRotation));
    m_bitmapFont = attributeText(list, "bitmapfont");
}

void FBitmapTextNode::writeAttributes(CmContainer& attributes) const
{
    FTextNode::writeAttributes(attributes);
    add(attributes, "bitmapfont", m_bitmapFont);
}

std::string FBitmapTextNode::ownStyleText() const
{
    return uiFormatChoice(getStyle() & 0x78000, kRotation);
}

// ---------------------------------------------------------------------------------------------
// Other views

void FImageNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_bitmap = attributeText(list, "bitmap");
    m_style = words(list, "style", kImageStyle);
}

void FImageNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "bitmap", m_bitmap);
    add(attributes, "style", uiFormatWords(m_style, kImageStyle));
}

void FLabelNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_just = uiParseAlignment(list.getAttribute("just"), 1);
    m_style = words(list, "style", kLabelStyle);
}

void FLabelNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "just", justification(m_just, 1));
    add(attributes, "style", uiFormatWords(m_style, kLabelStyle));
}

void FTextViewNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_just = uiParseAlignment(UIAttributeList(attributes).getAttribute("just"), 1);
}

void FTextViewNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "just", justification(m_just, 1));
}

void FListBoxNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kListStyle) | words(list, "style", kListSelection);
}

void FListBoxNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", joined(uiFormatWords(m_style, kListStyle), uiFormatWords(m_style, kListSelection)));
}

void FUpDownBoxNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_style = words(UIAttributeList(attributes), "style", kUpDownStyle);
}

void FUpDownBoxNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kUpDownStyle));
}

void FGraphicsNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_script = attributeText(UIAttributeList(attributes), "script");
}

void FGraphicsNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "script", m_script);
}

void FLinkNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    m_href = translated(UIAttributeList(attributes), "href");
}

void FLinkNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "href", m_href);
}

void FTextEditorNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kTextEditorStyle);
    m_background = color(list, "bgcolor");
}

void FTextEditorNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kTextEditorStyle));
    addColor(attributes, "bgcolor", m_background);
}

void FPathSelectorNode::readAttributes(CmContainer& attributes)
{
    FViewNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    m_style = words(list, "style", kPathSelectorStyle);
    m_background = color(list, "bgcolor");
}

void FPathSelectorNode::writeAttributes(CmContainer& attributes) const
{
    FViewNode::writeAttributes(attributes);
    add(attributes, "style", uiFormatWords(m_style, kPathSelectorStyle));
    addColor(attributes, "bgcolor", m_background);
}

const std::array<const char*, 9> FMatrixNode::kColorNames = {"backColor",       "foreColor",  "selectColor",
                                                             "selectTextColor", "sortedTextColor", "lineColor1",
                                                             "lineColor2",      "focusColor", "stripedRowColor"};

const FColumnsNode* FMatrixNode::getColumns() const
{
    for (int32_t i = 0, count = countChildren(); i < count; ++i)
        if (const auto* columns = dynamic_cast<const FColumnsNode*>(getChildNode(i)))
            return columns;
    return nullptr;
}

bool FMatrixNode::getMatrixColor(int32_t index, UColor& colour) const
{
    if (index < 0 || index >= static_cast<int32_t>(kColorNames.size()))
        return false;
    const char* text = getProperty(kColorNames[static_cast<size_t>(index)]);
    if (!text)
        return false;
    auto list = UIAttributeList::makeOwnedList();
    UIAttributeList colours(*list);
    (void)colours.setAttribute("color", text);
    return colours.getColorAttribute("color", colour);
}
