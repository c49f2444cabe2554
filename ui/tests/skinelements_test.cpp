// The typed fields of description elements: what each element reads from its attributes, when it is
// kept, what it writes back, and a whole description with every element and attribute form written
// and read again (also by an independent XML reader).

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/graphics/ufont.h"
#include "foundation/object/cmarray.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/fxmlwriter.h"
#include "foundation/xml/xmlentities.h"
#include "ui/composite/ucustomgroupview.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/uextcustomviewsettings.h"
#include "ui/draw/uidescription.h"
#include "ui/skin/uiattributevalue.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiskincustomsettings.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/skin/uisizeexpression.h"
#include "ui/view/uscheme.h"

namespace skinelements_test {

using Orvantide::IPtr;
using Attributes = std::vector<std::pair<const char*, const char*>>;

// The node an element of that name and attributes becomes, as the reader makes it.
template <class Node>
IPtr<Node> element(const char* name, const Attributes& attributes)
{
    auto list = UIAttributeList::makeOwnedList();
    for (const auto& [key, value] : attributes)
        list->add(new FXmlAttribute(key, value));
    auto node = FTagNode::createNode(name, *list);
    auto* typed = dynamic_cast<Node*>(node.get());
    EXPECT_NE(typed, nullptr) << name;
    return IPtr<Node>::share(typed);
}

// What writeAttributes gives, without the empty values the XML writer drops.
std::map<std::string, std::string> written(const FTagNode& node)
{
    auto list = UIAttributeList::makeOwnedList();
    node.writeAttributes(*list);
    std::map<std::string, std::string> values;
    for (int32_t i = 0; i < list->count(); ++i) {
        const auto* attribute = static_cast<const FXmlAttribute*>(list->at(i));
        EXPECT_EQ(values.count(attribute->getName()), 0u) << node.getElementName() << " writes " << attribute->getName() << " twice";
        if (*attribute->getValue())
            values[attribute->getName()] = attribute->getValue();
    }
    return values;
}

std::string writtenValue(const FTagNode& node, const char* name)
{
    const auto values = written(node);
    const auto found = values.find(name);
    return found == values.end() ? std::string("<none>") : found->second;
}

// ---------------------------------------------------------------------------------------------
// Resources and definitions

TEST(SkinElementResources, AttachWordsAreWholeWordsAndAllFourWriteAsAll)
{
    const struct {
        const char* text;
        int32_t attach;
        const char* writtenAs;
    } cases[] = {
        {"left|top|right|bottom", 0xF00, "all"}, {"all", 0xF00, "all"},       {"leftside", 0, "<none>"},
        {"left|bottom", 0x900, "left|bottom"},   {"ALL", 0, "<none>"},
    };
    for (const auto& c : cases) {
        auto area = element<FAreaNode>("area", {{"bitmap", "b"}, {"attach", c.text}, {"offset", "3,-4"}});
        EXPECT_EQ(area->getAttach(), c.attach) << c.text;
        EXPECT_EQ(writtenValue(*area, "attach"), c.writtenAs) << c.text;
        EXPECT_EQ(area->getOffset().y, -4);
    }
    EXPECT_FALSE(element<FAreaNode>("area", {{"attach", "all"}})->isValid()) << "an area needs its picture";
}

TEST(SkinElementResources, PicturesReadTheirVariantsAndTheRuleForKeepingThem)
{
    auto strip = element<FFilmStripNode>("filmstrip", {{"path", "a/b.png"}, {"framecount", "#10"}, {"interval", "-5"}, {"framealign", "horizontal"}});
    EXPECT_TRUE(strip->isValid());
    EXPECT_EQ(strip->getFrameCount(), 16);
    EXPECT_EQ(strip->getInterval(), 100) << "an interval of 0 or less is the default";
    EXPECT_EQ(strip->getFrameAlign(), 1);
    EXPECT_EQ(strip->getPath(), "a\\b.png");
    EXPECT_FALSE(element<FFilmStripNode>("filmstrip", {{"path", "f.png"}})->isValid()) << "no frame count";
    EXPECT_FALSE(element<FFilmStripNode>("filmstrip", {{"framecount", "3"}})->isValid()) << "no path";

    auto alpha = element<FBitmapNode>("bitmap", {{"path", "p.png"}, {"alpha", "#80"}, {"mask", "#123456"}});
    EXPECT_EQ(alpha->getAlpha(), 128);
    EXPECT_TRUE(alpha->hasMask());
    EXPECT_EQ(writtenValue(*alpha, "alpha"), "#80");
    EXPECT_EQ(element<FBitmapNode>("bitmap", {{"path", "p"}, {"alpha", "#123456"}})->getAlpha(), INT16_MAX) << "saturates";
    EXPECT_EQ(writtenValue(*alpha, "mask"), "#123456");
    EXPECT_EQ(writtenValue(*element<FBitmapNode>("bitmap", {{"path", "p"}, {"mask", "#FF00FF"}}), "mask"), "magenta")
        << "a named colour is written by its name";
    auto plain = element<FBitmapNode>("bitmap", {{"path", "p.png"}, {"data", "temporary"}});
    EXPECT_EQ(plain->getAlpha(), -1);
    EXPECT_EQ(writtenValue(*plain, "alpha"), "<none>");
    EXPECT_TRUE(plain->isTemporary());
    // Reading again lets go of the mask read before.
    auto again = UIAttributeList::makeOwnedList();
    again->add(new FXmlAttribute("path", "q.png"));
    alpha->readAttributes(*again);
    EXPECT_FALSE(alpha->hasMask());
    EXPECT_EQ(alpha->getAlpha(), -1);

    auto empty = element<FSectionNode>("section", {{"path", "s.png"}, {"rect", "10,10,10,40"}});
    EXPECT_FALSE(empty->isValid()) << "an empty rectangle";
    auto sized = element<FSectionNode>("section", {{"path", "s.png"}, {"size", "10,10,20,30"}});
    EXPECT_TRUE(sized->isValid());
    EXPECT_EQ(sized->getRect(), URect(10, 10, 30, 40));
    EXPECT_EQ(writtenValue(*sized, "rect"), "10,10,30,40");
    auto huge = element<FSectionNode>("section", {{"path", "s.png"}, {"size", "2147483000,0,*,5"}});
    EXPECT_EQ(huge->getRect().right, INT32_MAX) << "saturates instead of wrapping";

    auto stretched = element<FDBitmapNode>("dbitmap", {{"path", "d.png"}, {"style", "vrepeat"}, {"center", "1,2,3,4"}});
    EXPECT_EQ(stretched->getStyle(), 2);
    EXPECT_EQ(stretched->getCenter(), URect(1, 2, 4, 6));
    EXPECT_EQ(writtenValue(*stretched, "center"), "1,2,3,4");
    auto notFrame = element<FDBitmapNode>("dbitmap", {{"path", "d.png"}, {"center", "1,2,3"}});
    EXPECT_EQ(notFrame->getCenter(), URect()) << "not a frame: unchanged";

    auto preset = element<FPresetNode>("preset", {{"path", "x.preset"}, {"flags", "temporary"}});
    EXPECT_EQ(preset->getFlags(), FPresetNode::kTemporary);
    EXPECT_FALSE(element<FCursorNode>("cursor", {{"name", "c"}})->isValid());
    auto cursor = element<FCursorNode>("cursor", {{"path", "a/c.cur"}});
    auto loaded = IPtr<CmObject>::adopt(new CmObject);
    cursor->setCursor(loaded.get());
    auto samePath = UIAttributeList::makeOwnedList();
    samePath->add(new FXmlAttribute("path", "a/c.cur"));
    cursor->readAttributes(*samePath);
    EXPECT_EQ(cursor->getCursor(), loaded.get()) << "the same file keeps its cursor";
    auto otherPath = UIAttributeList::makeOwnedList();
    otherPath->add(new FXmlAttribute("path", "b.cur"));
    cursor->readAttributes(*otherPath);
    EXPECT_EQ(cursor->getCursor(), nullptr);
}

TEST(SkinElementResources, SchemeEntriesAndDefinitions)
{
    UScheme look;
    UScheme* saved = UScheme::getTemporaryScheme();
    UScheme::setTemporaryScheme(&look);
    look.setMetric(12, 23);
    EXPECT_EQ(element<FSizeNode>("size", {{"name", "tabheight"}})->getValue(), UScheme::currentScheme().getMetric(12));
    EXPECT_EQ(element<FSizeNode>("size", {{"name", "gap"}})->getValue(), 0) << "no metric of that name";
    EXPECT_EQ(element<FSizeNode>("size", {{"name", "tabheight"}, {"value", "7px"}})->getValue(), 7);
    UScheme::setTemporaryScheme(saved);

    auto font = element<FFontNode>("font", {{"face", "Nope, helvetica"}, {"size", "9"}, {"style", "bold|underline"}, {"mode", "opaque"}});
    EXPECT_EQ(font->getFace(), "Nope, helvetica");
    EXPECT_EQ(font->getFontSize(), 9);
    EXPECT_EQ(font->getFontStyle(), 5);
    EXPECT_EQ(font->getFontMode(), 1);
    EXPECT_EQ(writtenValue(*font, "style"), "bold|underline");
    EXPECT_FALSE(element<FFontNode>("font", {{"size", "9"}})->isValid()) << "neither face nor name";
    EXPECT_EQ(element<FFontNode>("font", {{"name", "f"}, {"mode", "opaque-ish"}})->getFontMode(), 0);

    const struct {
        const char* text;
        int32_t value;
    } defines[] = {{"#10", 16}, {"-12", -12}, {"99999999999", INT32_MAX}, {"#123456789", -1}, {"#zz", 0}, {"px", 0}};
    for (const auto& c : defines)
        EXPECT_EQ(element<FDefineNode>("define", {{"value", c.text}})->getValue(), c.value) << c.text;

    auto include = element<FIncludeNode>("include", {{"file", "skins/common.xml"}, {"condition", "Mac"}});
    EXPECT_EQ(include->getNodeName(), "skins\\common.xml");
    EXPECT_EQ(writtenValue(*include, "file"), "skins\\common.xml");
    EXPECT_EQ(writtenValue(*include, "condition"), "Mac");
}

TEST(SkinElementResources, AnimationsAndBitmapFontsKeepWhatTheDocumentNeeds)
{
    auto animation = element<FAnimationNode>("animation", {{"name", "a"}, {"bitmap", "strip"}, {"mode", "repeat|backward"}, {"speed", "3"}});
    EXPECT_EQ(animation->getMode(), 0x21);
    std::string bitmap;
    EXPECT_TRUE(animation->getBitmapName(bitmap));
    EXPECT_EQ(bitmap, "strip");
    const auto values = written(*animation);
    EXPECT_EQ(values.at("speed"), "3") << "attributes of no fixed meaning are written back";
    EXPECT_EQ(values.at("name"), "a");

    auto font = element<FBitmapFontNode>("bitmapfont", {{"bitmap", "g"}, {"columns", "0"}, {"givenwidth", "99999"}, {"fallback", "face:Courier|size:10|junk|style:bold"}});
    EXPECT_EQ(font->getColumns(), 0) << "the object made from it counts at least one";
    EXPECT_EQ(font->getGivenWidth(), INT16_MAX) << "16 bits saturate";
    EXPECT_EQ(element<FBitmapFontNode>("bitmapfont", {})->getColumns(), 1);
    EXPECT_EQ(font->getFallback(), "face:Courier|size:10|junk|style:bold");
    font->makeFallbackFont();
    const auto* fallback = dynamic_cast<const UFont*>(font->getFallbackFont());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getSize(), 10);
    EXPECT_EQ(fallback->getStyle(), 1);
    auto none = element<FBitmapFontNode>("bitmapfont", {{"fallback", "face:NoSuchFace"}});
    none->makeFallbackFont();
    ASSERT_NE(dynamic_cast<const UFont*>(none->getFallbackFont()), nullptr);
    EXPECT_EQ(static_cast<const UFont*>(none->getFallbackFont())->getSize(), 12) << "System 12 when nothing fits";
    auto empty = element<FBitmapFontNode>("bitmapfont", {});
    empty->makeFallbackFont();
    EXPECT_EQ(empty->getFallbackFont(), nullptr);
}

TEST(SkinElementResources, CustomSettingsAndVariables)
{
    auto settings = element<FCustomSettingsNode>("customsettings", {{"style", "extended|nomenu"}, {"title", "T"}});
    EXPECT_EQ(settings->getStyle(), FCustomSettingsNode::kExtended | 0x10);
    const std::string keyText = UKeyCode{0, UKeyCode::kF1 + 4, UKeyCode::kCtrl}.toText();
    auto item = element<FCustomItemNode>("customitem", {{"title", "Item"}, {"style", "hidden|floating"}, {"group", "2"}, {"shortcut", keyText.c_str()}});
    EXPECT_EQ(item->getStyle(), 0x22);
    EXPECT_EQ(item->getShortcut(), (UKeyCode{0, UKeyCode::kF1 + 4, UKeyCode::kCtrl})) << keyText;
    EXPECT_EQ(writtenValue(*item, "shortcut"), item->getShortcut().toText());
    EXPECT_TRUE(element<FCustomItemNode>("customitem", {{"shortcut", ""}})->getShortcut().isEmpty());
    auto group = element<FCustomGroupNode>("customgroup", {{"parent", "p"}, {"style", "vertical"}, {"attach", "all"}});
    EXPECT_EQ(group->getStyle(), 1);
    EXPECT_EQ(group->getAttach(), 0xF00);

    auto loop = element<FForNode>("for", {{"variable", "i"}, {"name", "ignored"}, {"range", "1,8"}, {"style", "failskip"}, {"step", "#2"}});
    EXPECT_EQ(loop->getNodeName(), "i");
    EXPECT_EQ(loop->getRangeSecond(), 8);
    EXPECT_EQ(loop->getStep(), 2);
    EXPECT_EQ(loop->getStyle(), 1);
    EXPECT_EQ(writtenValue(*loop, "style"), "<none>") << "the style is not written";
    EXPECT_EQ(element<FVariantNode>("variant", {{"condition", "Win"}, {"name", "Mac"}})->getNodeName(), "Win");
    auto older = element<FVariantNode>("variant", {{"name", "Mac"}});
    EXPECT_EQ(older->getNodeName(), "Mac") << "the reader's own form";
    EXPECT_EQ(writtenValue(*older, "condition"), "Mac");
    EXPECT_EQ(element<FSetNode>("set", {{"condition", "x"}})->getNodeName(), "x");
}

TEST(SkinElementResources, CustomSettingsMakeTheirObject)
{
    auto settingsOf = [](const char* style) {
        auto node = element<FCustomSettingsNode>("customsettings", {{"name", "mixer"}, {"title", "Mixer"}, {"style", style}, {"category", "Mix"}});
        node->addChild(element<FCustomItemNode>("customitem", {{"name", "a"}, {"title", "A"}, {"group", "3"}, {"alternative", "a2"}, {"command", "Show A"}}).get());
        node->addChild(element<FCustomItemNode>("customitem", {{"name", "v"}, {"style", "variant"}}).get());
        node->addChild(element<FCustomGroupNode>("customgroup", {{"name", "g"}, {"parent", "top"}, {"style", "vertical"}, {"attach", "all"}}).get());
        node->addChild(element<FCustomItemNode>("customitem", {{"name", "b"}, {"group", "g"}, {"style", "hidden"}}).get());
        return makeCustomSettings(*node);
    };

    auto plain = settingsOf("reorder|nomenu");
    ASSERT_TRUE(plain);
    EXPECT_EQ(dynamic_cast<UExtCustomViewSettings*>(plain.get()), nullptr);
    EXPECT_EQ(plain->getName(), "mixer");
    EXPECT_EQ(plain->getTitle(), "Mixer");
    EXPECT_EQ(plain->getFlags(), 0x12);
    ASSERT_EQ(plain->getItems().count(), 2) << "the variant goes to the variants";
    EXPECT_EQ(plain->getVariants().count(), 1);
    const auto* first = static_cast<UCustomSettingsItem*>(plain->getItems().at(0));
    EXPECT_EQ(first->getName(), "a");
    EXPECT_EQ(first->getNumber(), 3);
    EXPECT_EQ(first->getAlternativeName(), "a2");
    EXPECT_EQ(static_cast<UCustomSettingsItem*>(plain->getItems().at(1))->getNumber(), 0) << "a group name is no number";
    EXPECT_TRUE(static_cast<UCustomSettingsItem*>(plain->getItems().at(1))->isHidden());

    auto extended = settingsOf("extended");
    auto* ext = dynamic_cast<UExtCustomViewSettings*>(extended.get());
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->getCommandCategory(), "Mix");
    ASSERT_EQ(ext->getGroups().count(), 1);
    const auto* group = ext->findGroup("g");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getParentName(), "top");
    EXPECT_TRUE(group->isColumn());
    EXPECT_EQ(group->getAttachment(), 0xF00u);
    ASSERT_EQ(ext->getItems().count(), 2);
    const auto* item = dynamic_cast<UExtCustomSettingsItem*>(ext->getItems().at(1));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getGroupName(), "g");
    EXPECT_EQ(static_cast<UExtCustomSettingsItem*>(ext->getItems().at(0))->getCommandName(), "Show A");
}

// ---------------------------------------------------------------------------------------------
// Views and controls

TEST(SkinElementViews, FramesFromSizeRectOrAnExpression)
{
    const struct {
        const char* size;
        const char* rect;
        int32_t x, y, width, height;
        const char* expression;
    } cases[] = {
        {"10,20,100,30", nullptr, 10, 20, 100, 30, ""},
        {nullptr, "10,20,110,50", 10, 20, 100, 30, ""},
        {"0,0,*,20", nullptr, 0, 0, INT32_MAX, 20, ""},
        {nullptr, "-10,0,*,5", -10, 0, INT32_MAX, 5, ""},
        {nullptr, "-2147483648,0,2147483647,1", INT32_MIN, 0, INT32_MAX, 1, ""},
        {"0,0,def.w,20", nullptr, 0, 0, 0, 0, "0,0,def.w,20"},
        {"10,20,100,30+4", "1,2,3,4", 1, 2, 2, 2, ""},
    };
    for (const auto& c : cases) {
        Attributes attributes;
        if (c.size)
            attributes.push_back({"size", c.size});
        if (c.rect)
            attributes.push_back({"rect", c.rect});
        auto view = element<FViewNode>("view", attributes);
        EXPECT_EQ(view->getPosition().x, c.x) << (c.size ? c.size : c.rect);
        EXPECT_EQ(view->getPosition().y, c.y);
        EXPECT_EQ(view->getWidth(), c.width) << (c.size ? c.size : c.rect);
        EXPECT_EQ(view->getHeight(), c.height);
        EXPECT_EQ(view->getSizeExpression(), c.expression);
    }
    auto pending = element<FViewNode>("view", {{"size", "0,0,def.w,20"}, {"attach", "right"}});
    EXPECT_EQ(writtenValue(*pending, "size"), "<none>") << "a pending expression is not written";
    EXPECT_EQ(writtenValue(*pending, "attach"), "right");
    for (const char* focus : {"no", "none", "nofocus"})
        EXPECT_TRUE(element<FViewNode>("view", {{"focus", focus}})->hasNoFocus()) << focus;
    EXPECT_FALSE(element<FViewNode>("view", {{"focus", "yes"}})->hasNoFocus());
}

TEST(SkinElementViews, TitlesAreTranslatedWhenReadAndWrittenInTheSource)
{
    FTranslationTable& table = FTranslationTable::instance();
    table.addTranslation("Volume", table.getLanguage(), "Lautst\xE4rke");
    auto view = element<FViewNode>("view", {{"title", "Volume"}, {"tip", "Other"}});
    EXPECT_EQ(view->getTitle(), "Lautst\xE4rke");
    EXPECT_EQ(writtenValue(*view, "title"), "Volume");
    EXPECT_EQ(writtenValue(*view, "tip"), "Other");
    const uint32_t options = UIDescription::getOptions();
    UIDescription::setOptions(options & ~UIDescription::kOptionTranslate);
    EXPECT_EQ(element<FViewNode>("view", {{"title", "Volume"}})->getTitle(), "Volume") << "translation off";
    EXPECT_EQ(writtenValue(*view, "title"), "Lautst\xE4rke");
    UIDescription::setOptions(options);
    table.clear();
}

TEST(SkinElementViews, StyleWordsPerElement)
{
    EXPECT_EQ(element<FSwitchNode>("switch", {})->getStyle(), 0x1) << "onoff when absent";
    EXPECT_EQ(element<FSwitchNode>("switch", {{"style", "immediate"}})->getStyle(), 0x100) << "push and immediate";
    EXPECT_EQ(writtenValue(*element<FSwitchNode>("switch", {{"style", "menu|toggle"}}), "style"), "menu|toggle");
    EXPECT_EQ(element<FAlignNode>("align", {{"style", "middle"}})->getStyle(), 0x3);
    EXPECT_EQ(element<FAlignNode>("align", {{"style", "right"}})->getStyle(), 0x4);
    EXPECT_EQ(element<FSliderNode>("slider", {{"style", "vertical-small"}})->getStyle(), 0x3);
    EXPECT_EQ(element<FSliderNode>("slider", {{"style", "split-centered"}})->getStyle(), 0xC00000);
    EXPECT_EQ(element<FListBoxNode>("matrix", {{"style", "extLastCol"}})->getStyle(), 0);
    EXPECT_EQ(element<FListBoxNode>("listbox", {{"style", "vscroll|select"}})->getStyle(), 0x80002);
    EXPECT_EQ(element<FMultiPaneNode>("multipane", {})->getStyle(), 0);
    EXPECT_EQ(element<FMultiPaneNode>("multipane", {})->getTabWidth(), -1);
    EXPECT_EQ(element<FCheckBoxNode>("checkbox", {{"style", "cross|push"}})->getStyle(), 0x9);
    EXPECT_EQ(element<FExtensibleNode>("extensible", {{"style", "right|inv"}, {"base", "b"}, {"extension", "e"}})->getStyle(), 0x42);
    EXPECT_EQ(element<FDecorNode>("decor", {{"style", "solidrect"}})->getStyle(), -1);

    auto edit = element<FTextNode>("edit", {{"style", "border|immediate"}});
    EXPECT_EQ(edit->getStyle(), 0x8001);
    EXPECT_EQ(writtenValue(*edit, "style"), "border|immediate");
    EXPECT_EQ(element<FTextNode>("edit", {{"style", "border|immediate"}})->getStyle(), edit->getStyle());

    auto tmpl = element<FTemplateNode>("template", {{"style", "dialogstyle|sizable"}, {"sizelimit", "1,2,*,*"}});
    EXPECT_EQ(tmpl->getStyle(), 0x400F3);
    EXPECT_EQ(tmpl->getWindowKind(), 0x400F2);
    EXPECT_EQ(writtenValue(*tmpl, "style"), "dialogstyle|title|menu|sizable");
    EXPECT_EQ(element<FTemplateNode>("template", {{"style", "dialogstyle|title|menu|sizable"}})->getStyle(), 0x400F3);
    EXPECT_EQ(writtenValue(*tmpl, "sizelimit"), "1,2,2147483647,2147483647");
}

TEST(SkinElementViews, OptionMenusPopDownUnlessTheySayOtherwise)
{
    const struct {
        const char* style;
        bool popdown;
    } cases[] = {{nullptr, true}, {"border", true}, {"nopopdown", false}, {"popdown", true}, {"border|popdown", true}};
    for (const auto& c : cases) {
        Attributes attributes;
        if (c.style)
            attributes.push_back({"style", c.style});
        auto menu = element<FOptMenuNode>("optmenu", attributes);
        EXPECT_EQ((menu->getStyle() & 0x10000) != 0, c.popdown) << (c.style ? c.style : "(absent)");
    }
    auto menu = element<FOptMenuNode>("optmenu", {{"just", "left"}, {"popup-size", "1,2,30,40"}});
    EXPECT_EQ(menu->getJust(), 1);
    EXPECT_EQ(writtenValue(*menu, "just"), "<none>") << "the default is not written";
    EXPECT_EQ(menu->getPopupRect(), URect(1, 2, 31, 42));
    EXPECT_EQ(writtenValue(*menu, "popup-size"), "1,2,30,40");
    auto closed = element<FOptMenuNode>("optmenu", {{"style", "nopopdown|hidefirst"}});
    EXPECT_EQ(writtenValue(*closed, "style"), "hidefirst|nopopdown") << "what was read comes back";
    auto text = element<FTextNode>("text", {{"just", "center"}});
    EXPECT_EQ(writtenValue(*text, "just"), "<none>");
    EXPECT_EQ(writtenValue(*element<FTextNode>("optmenu", {{"just", "center"}}), "just"), "center");
    EXPECT_EQ(writtenValue(*element<FTextNode>("text", {{"just", "right|wordwrap"}}), "just"), "right|wordwrap");
}

TEST(SkinElementViews, KnobsColumnsAndWhatIsKept)
{
    FKnobNode::setKnobMode(0);
    auto knob = element<FKnobNode>("knob", {{"bitmap", "strip"}, {"handle", "h"}, {"background", "bg"}, {"offset", "4,4"}, {"knobmode", "linear"}});
    EXPECT_EQ(knob->getHandle(), "");
    EXPECT_EQ(knob->getBackground(), "");
    EXPECT_EQ(knob->getOffset().x, 0);
    EXPECT_EQ(FKnobNode::getKnobMode(), 2) << "program-wide";
    EXPECT_EQ(writtenValue(*knob, "knobmode"), "<none>");
    (void)element<FKnobNode>("knob", {{"handle", "h"}});
    EXPECT_EQ(FKnobNode::getKnobMode(), 2) << "a knob without the attribute leaves it";
    FKnobNode::setKnobMode(0);

    auto column = element<FColumnNode>("column", {{"style", "bitmap|edit"}, {"bitmap", "pic"}});
    EXPECT_EQ(column->getStyle(), 0x10010);
    EXPECT_EQ(column->getNodeText(), "pic");
    EXPECT_EQ(writtenValue(*column, "bitmap"), "pic");
    EXPECT_EQ(writtenValue(*column, "style"), "bitmap|edit");
    EXPECT_EQ(element<FColumnNode>("column", {{"style", "text"}, {"bitmap", "pic"}})->getNodeText(), "");

    const struct {
        const char* element;
        Attributes attributes;
        bool kept;
    } cases[] = {
        {"control", {}, false},
        {"control", {{"class", "Fader"}}, true},
        {"extensible", {{"base", "b"}, {"extension", "e"}}, false},
        {"extensible", {{"base", "b"}, {"style", "left"}}, false},
        {"image", {}, false},
        {"image", {{"bitmap", "b"}}, true},
        {"graphics", {}, false},
        {"a", {}, false},
        {"a", {{"name", "n"}}, true},
        {"bitmapscale", {{"bitmap", "b"}}, false},
        {"bitmapscale", {{"bitmap", "b"}, {"background", "g"}}, true},
        {"bitmapdisplay", {}, false},
        {"button", {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(element<FTagNode>(c.element, c.attributes)->isValid(), c.kept) << c.element;

    auto matrix = element<FMatrixNode>("matrix", {{"name", "m"}});
    matrix->addChild(element<FTagNode>("property", {{"name", "lineColor1"}, {"value", "#102030"}}).get());
    matrix->addChild(element<FTagNode>("property", {{"name", "focusColor"}, {"value", "no colour"}}).get());
    auto columns = element<FColumnsNode>("columns", {{"autosave", "k"}});
    matrix->addChild(columns.get());
    matrix->addChild(element<FColumnsNode>("columns", {{"autosave", "second"}}).get());
    EXPECT_EQ(matrix->getColumns(), columns.get()) << "the first one";
    UColor colour;
    ASSERT_TRUE(matrix->getMatrixColor(5, colour));
    std::string colourText;
    UColor::toText(colour, colourText);
    EXPECT_EQ(colourText, "#102030");
    EXPECT_FALSE(matrix->getMatrixColor(7, colour)) << "not a colour";
    EXPECT_FALSE(matrix->getMatrixColor(0, colour)) << "absent";
    EXPECT_FALSE(matrix->getMatrixColor(9, colour));

    auto control = element<FControlNode>("control", {{"class", "Fader"}, {"size", "9,9,9,9"}, {"range", "0..10"}});
    std::string name;
    EXPECT_TRUE(control->getClassName(name));
    EXPECT_EQ(name, "Fader");
    const auto values = written(*control);
    EXPECT_EQ(values.at("range"), "0..10");
    EXPECT_EQ(values.at("size"), "9,9,9,9") << "written once, from the view's own fields";
}

TEST(SkinElementViews, ContentBoundsAndTheEnclosingFont)
{
    auto outer = element<FViewNode>("view", {{"name", "outer"}});
    auto left = element<FViewNode>("view", {{"size", "10,10,20,5"}});
    auto variant = element<FVariantNode>("variant", {{"condition", "x"}});
    auto right = element<FViewNode>("view", {{"rect", "40,0,50,30"}});
    auto inner = element<FViewNode>("view", {{"size", "500,500,1,1"}});
    right->addChild(inner.get());
    variant->addChild(right.get());
    outer->addChild(left.get());
    outer->addChild(variant.get());
    EXPECT_EQ(outer->getContentBounds(), URect(10, 0, 50, 30)) << "nearest views only, through non-views";
    EXPECT_EQ(right->getContentBounds(), URect(40, 0, 50, 30)) << "a frame of its own";
    EXPECT_EQ(element<FViewNode>("view", {})->getContentBounds(), URect());

    auto font = element<FFontNode>("font", {{"face", "NoSuchFace, helvetica"}, {"size", "9"}, {"style", "bold"}});
    auto group = element<FViewNode>("view", {});
    auto label = element<FLabelNode>("label", {{"name", "l"}});
    group->addChild(label.get());
    font->addChild(group.get());
    UFont found(0, 12);
    ASSERT_TRUE(label->findFont(found));
    EXPECT_EQ(found.getSize(), 9);
    EXPECT_EQ(found.getStyle(), 1);
    UFont untouched(0, 13);
    EXPECT_FALSE(outer->findFont(untouched)) << "no font element above";
    EXPECT_EQ(untouched.getSize(), 13);
    auto noFace = element<FFontNode>("font", {{"name", "no scheme font"}});
    auto orphan = element<FLabelNode>("label", {});
    noFace->addChild(orphan.get());
    EXPECT_FALSE(orphan->findFont(untouched)) << "a font element that makes no font";
}

TEST(SkinElementViews, SpacingExpressionsResolveOnce)
{
    installSizeExpressionEvaluator();
    auto rack = element<FRowColNode>("rowcol", {{"style", "vertical"}, {"spacing", "1,2,3,4"}, {"rowheight", "18"}, {"colwidth", "99"}});
    EXPECT_EQ(rack->getCellSize(), 18) << "a vertical one reads its row height";
    EXPECT_EQ(rack->getSpacingSecond().x, 3);
    EXPECT_EQ(writtenValue(*rack, "spacing"), "1,2,3,4");
    EXPECT_EQ(writtenValue(*rack, "rowheight"), "18");

    auto pending = element<FRowColNode>("rowcol", {{"spacing", "2+3,4,6,8"}});
    EXPECT_EQ(pending->getSpacingExpression(), "2+3,4,6,8");
    pending->resolve();
    EXPECT_EQ(pending->getSpacingExpression(), "");
    EXPECT_EQ(pending->getSpacingFirst().x, 5);
    EXPECT_EQ(pending->getSpacingSecond().x, 6);
    EXPECT_EQ(pending->getSpacingSecond().y, 8);
}

// ---------------------------------------------------------------------------------------------
// Round trip

std::string richFixture()
{
    return "<skin>\n<header><info name='v' value='2'/><include file='a/b.xml' condition='Win'/>"
           "<translations file='t/de.xml'/></header>\n<resources>\n<!-- r -->\n"
           "<bitmap name='b' path='p/q.png' mask='#00FF00' alpha='#7F' data='temporary'/>\n"
           "<filmstrip name='f' path='f.png' framecount='8' defaultframe='2' framealign='horizontal' interval='40'/>\n"
           "<dbitmap name='d' path='d.png' style='hrepeat|vrepeat' center='1,2,3,4'/>\n"
           "<themebitmap name='t' path='t.png' group='g'/><section name='s' path='s.png' rect='0,0,*,9'/>\n"
           "<cursor name='c' path='c.cur'/><preset name='pr' path='x.pre' flags='temporary' data='Cat'/>\n"
           "<animation name='an' bitmap='f' mode='forward|interrupt' odd='\xE9t\xE9'/>\n"
           "<bitmapfont name='bf' bitmap='g' chars='abc' charwidth='1,2' columns='4' givenwidth='6' fallback='face:Sans|size:9'/>\n"
           "<collection name='co'><bitmap name='ci' path='ci.png'/></collection>"
           "<shape name='sh'><area bitmap='b' offset='1,2' attach='left|top'/></shape>\n"
           "<customsettings name='cs' title='T' style='grouping|separators' category='k'>"
           "<customitem name='i' title='I' style='fixed' group='1' condition='c' command='cmd' alternative='alt' shortcut='Ctrl+A'/>"
           "<customgroup name='g' parent='p' style='vertical' attach='all'/></customsettings>\n"
           "</resources>\n<scheme><color name='c1' value='#102030'/><size name='s1' value='7'/>"
           "<font name='fo' face='Sans' size='10' style='italic' mode='opaque' color='#010203'/></scheme>\n"
           "<scripts><script name='sc'>if (a &lt; b) go(&quot;x&quot;);</script></scripts>\n"
           "<definitions><define name='d1' value='#20'/></definitions>\n<templates>\n"
           "<template name='tm' size='0,0,300,200' style='panelstyle|noerase' buttons='ok|cancel' background='bg' "
           "background-style='scale' sizelimit='1,2,3,4' help='h' shape='sh' scheme='sch' title='Caf\xE9'>\n"
           "<controller name='ctl' data='obj'/><variant condition='x'><view name='v' rect='1,1,5,5' attach='all' tip='t' cursor='c' focus='no'/></variant>\n"
           "<for variable='i' range='1,3' offset='0,20' step='2' condition='c'/><set condition='s'/>"
           "<mutable variable='m' setting='st' condition='c'/><property name='p' value='1'/>\n"
           "<row name='r' width='10' height='20' margin='3' spacing='4' attach='right' style='clip|table|vertical' title='F'>"
           "<col name='c'/></row>\n"
           "<font name='tf' face='Mono'><label name='l' just='right' style='autowidth'/></font>\n"
           "<separated name='se' style='vertical|keep-br' bitmap='div' min-topleft='10' min-bottomright='20'/>\n"
           "<control class='Meter' name='ct' size='1,2,3,4' peak='yes'/><align name='al' style='hcenter|bottom'/>"
           "<alternative name='at' style='limitLast'/><button name='bu'/><helpbutton name='hb' locator='help:1'/>\n"
           "<switch name='sw' style='multiple|action' just='left' bitmap='b' icon='i' blink='bl' offset='1,1' onMouseup='u()'/>\n"
           "<checkbox name='cb' style='cross|usefont' bitmap='b'/><radiobutton name='rb'/>"
           "<radiogroup name='rg' align='horiz' style='respectValue' bitmaps='col' spacing='3'/>\n"
           "<scrollbar name='sb' style='vertical' bitmaps='col'/>"
           "<slider name='sl' style='horizontal|jump|scale' handle='h' background='bg' bitmap='b' offset='2,2' stripcolor='#AABBCC'/>\n"
           "<knob name='kn' style='rotate-handle' handle='h' background='bg' offset='1,0'/>"
           "<text name='tx' style='border|led' just='left|top' bgcolor='#000001' displaywidth='40' units='dB'/>\n"
           "<edit name='ed' style='always-notify'/><valuebox name='vb' style='no-updown|bilinear'/><rationalbox name='ra'/>"
           "<updownbox name='ud' style='leftright|repeat'/><optmenu name='om' style='nopopdown|hidefirst' popup-size='0,0,50,60'/>"
           "<opttoggle name='ot'/><bitmaptext name='bt' style='rotate-90' bitmapfont='bf'/>\n"
           "<image name='im' bitmap='b' style='keepaspect'/><textview name='tv' just='center'/>"
           "<expandable name='ex' style='title|start-expand' expandtemplate='more' id='e1'/>\n"
           "<rowcol name='rc' style='horizontal|equalsize' spacing='1,2,3,4' colwidth='30'/><rack name='rk' spacing='0,0,1,1'/>"
           "<bitmapscale name='bs' maximum='mx' style='vertical' bitmap='b' segmentsize='3' background='g' offset='1,1'/>\n"
           "<bitmapdisplay name='bd' bitmap='b' style='inactive-dimmed'/><decor name='de' style='groupframe' bgcolor='red' mode='refresh-color'/>"
           "<multipane name='mp' style='tabsBottom' tabwidth='80'/><listbox name='lb' style='border|hlines'/>\n"
           "<progressbar name='pb' style='animated'/><bitmapradiobutton name='br'/><graphics name='gr' script='draw'/>"
           "<a name='ln' href='http://x'/><customview name='cv' spacing='2,2,2,2'/>\n"
           "<scrolldisplay name='sd' bitmapfont='bf' step='#3' distance='4' modeval='mv' rate='5'/>"
           "<texteditor name='te' style='wordwrap' bgcolor='#FFFFFE'/><pathselector name='ps' style='dirs-only'/>\n"
           "<matrix name='mx' style='vscroll|keyselection'><property name='lineColor1' value='#111111'/>"
           "<columns name='cols' style='move|sort' autosave='key'><column name='c0' title='C' just='right' width='40' minwidth='10' "
           "tip='tt' style='checkbox|doubleclick' disable='size'/></columns></matrix>\n"
           "<extensible name='xt' style='bottom|resize' base='b' extension='e'/><sizehandle name='sz'/><hoverpad name='hp' style='hesitate'/>\n"
           "</template>\n</templates>\n</skin>\n";
}

struct RoundRead {
    bool ok = false;
    std::string error;
    IPtr<FSkinNode> root = IPtr<FSkinNode>::adopt(new FSkinNode);
};

RoundRead readText(const std::string& text)
{
    UScheme look;
    UScheme* saved = UScheme::getTemporaryScheme();
    UScheme::setTemporaryScheme(&look);
    RoundRead result;
    result.ok = readDescriptionTree(text.data(), text.size(), *result.root, &result.error);
    UScheme::setTemporaryScheme(saved);
    return result;
}

std::string writeText(const FTagNode& node)
{
    auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    auto writer = IPtr<FXmlWriter>::adopt(new FXmlWriter(stream.get(), FXmlWriter::kXmlWriterEscape | FXmlWriter::kXmlWriterSkipEmpty));
    EXPECT_TRUE(writeDescriptionNode(*writer, node));
    return std::string(reinterpret_cast<const char*>(stream->getData()), static_cast<size_t>(stream->getSize()));
}

// One line per node: kind, then the typed fields as the node writes them.
void fields(const FTagNode& node, std::string& out, int32_t depth)
{
    out += std::string(static_cast<size_t>(depth), ' ') + node.getElementName();
    if (node.getKind() != UIElement::kComment)
        for (const auto& [key, value] : written(node))
            out += " " + key + "=" + value;
    out += "\n";
    for (int32_t i = 0; i < node.countChildren(); ++i)
        fields(*node.getChildNode(i), out, depth + 1);
}

TEST(SkinElementRoundTrip, EveryElementAndAttributeFormReadsBackIntoTheSameFields)
{
    const RoundRead first = readText(richFixture());
    ASSERT_TRUE(first.ok) << first.error;
    std::string before;
    fields(*first.root, before, 0);
    // Every kind with a class is in the fixture, but "frame" and "res", which no place of a document
    // takes, and comments, which the reader keeps only when asked to.
    std::set<std::string> kinds;
    std::istringstream lines(before);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(' ');
        kinds.insert(line.substr(start, line.find(' ', start) - start));
    }
    for (int32_t kind = 1; kind < UIElement::kKindCount; ++kind) {
        if (FTagNode::createNode(kind) && kind != UIElement::kFrame && kind != UIElement::kRes &&
            kind != UIElement::kComment) {
            EXPECT_EQ(kinds.count(UIElement::kindName(kind)), 1u) << UIElement::kindName(kind);
        }
    }

    const std::string text = writeText(*first.root);
    const RoundRead second = readText(text);
    ASSERT_TRUE(second.ok) << second.error << "\n" << text;
    std::string after;
    fields(*second.root, after, 0);
    EXPECT_EQ(after, before);
}

// Element names and attributes as Python's own XML reader finds them in the written text.
std::string pythonView(const std::string& xml)
{
    const std::string dir = ::testing::TempDir();
    const std::string input = dir + "skinelements_written.xml";
    const std::string output = dir + "skinelements_seen.txt";
    const std::string script = dir + "skinelements_seen.py";
    std::ofstream(input, std::ios::binary) << xml;
    // The writer names characters by the program's entity vocabulary: the reader is told it.
    std::string entities = "{";
    for (const XmlEntity& entity : xmlEntityTable)
        entities += "'" + std::string(entity.name) + "': " + std::to_string(entity.character) + ", ";
    entities += "}";
    std::ofstream(script) << "import re, sys, xml.etree.ElementTree as ET\n"
                             "out = open(sys.argv[2], 'w', encoding='latin-1', newline='\\n')\n"
                             "E = " << entities << "\n"
                             "data = open(sys.argv[1], encoding='latin-1').read()\n"
                             "data = re.sub(r'&([A-Za-z0-9]+);', lambda m: '&#%d;' % E[m.group(1)] if m.group(1) in E else m.group(0), data)\n"
                             "def walk(e, d):\n"
                             "    out.write(' ' * d + e.tag + ''.join(' %s=%s' % kv for kv in sorted(e.attrib.items())) + '\\n')\n"
                             "    for c in e: walk(c, d + 1)\n"
                             "walk(ET.fromstring(data), 0)\n";
    const std::string command = "python3 '" + script + "' '" + input + "' '" + output + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::stringstream read;
    read << std::ifstream(output, std::ios::binary).rdbuf();
    std::remove(input.c_str());
    std::remove(output.c_str());
    std::remove(script.c_str());
    return read.str();
}

// The same from our side: what each node writes.
void oursSorted(const FTagNode& node, std::string& out, int32_t depth)
{
    if (node.getKind() == UIElement::kComment)
        return;
    const auto values = written(node);
    out += std::string(static_cast<size_t>(depth), ' ') + node.getElementName();
    for (const auto& [key, value] : values)
        out += " " + key + "=" + value;
    out += "\n";
    for (int32_t i = 0; i < node.countChildren(); ++i)
        oursSorted(*node.getChildNode(i), out, depth + 1);
}

TEST(SkinElementRoundTrip, PythonFindsTheWrittenElementsAndValues)
{
    if (std::system("python3 -c 'import xml.etree.ElementTree' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with xml.etree is not installed";
    const RoundRead read = readText(richFixture());
    ASSERT_TRUE(read.ok) << read.error;
    const std::string theirs = pythonView(writeText(*read.root));
    ASSERT_FALSE(theirs.empty()) << "python could not read what the writer wrote";
    std::string ours;
    oursSorted(*read.root, ours, 0);
    EXPECT_EQ(theirs, ours);
}

} // namespace skinelements_test
