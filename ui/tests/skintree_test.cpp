// The description tree: node kinds and classes, the tree operations and lookups, where elements
// land when a document is read into a tree, writing a tree as XML and reading it back (also with an
// independent XML reader), and deep or broken documents.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/object/cmarray.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/icontroller.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/fxmlwriter.h"
#include "ui/description/uidescriptionxmlparser.h"
#include "ui/draw/uidescription.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiskinfactory.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/skin/uisizeexpression.h"
#include "ui/view/uscheme.h"

namespace skintree_test {

using Orvantide::IPtr;

// Scheme sections read go into a scratch look, so the program's own stays as it is.
struct ScratchLook {
    UScheme look;
    UScheme* saved = UScheme::getTemporaryScheme();
    ScratchLook() { UScheme::setTemporaryScheme(&look); }
    ~ScratchLook() { UScheme::setTemporaryScheme(saved); }
};

struct TreeRead {
    bool ok = false;
    std::string error;
    IPtr<FSkinNode> root = IPtr<FSkinNode>::adopt(new FSkinNode);
};

TreeRead readTree(const std::string& text)
{
    ScratchLook look;
    TreeRead result;
    result.ok = readDescriptionTree(text.data(), text.size(), *result.root, &result.error);
    return result;
}

std::string writeTree(const FTagNode& node, bool* ok = nullptr)
{
    auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    auto writer = IPtr<FXmlWriter>::adopt(new FXmlWriter(stream.get(), FXmlWriter::kXmlWriterEscape | FXmlWriter::kXmlWriterSkipEmpty));
    const bool written = writeDescriptionNode(*writer, node);
    if (ok)
        *ok = written;
    return std::string(reinterpret_cast<const char*>(stream->getData()), static_cast<size_t>(stream->getSize()));
}

IPtr<FTagNode> named(int32_t kind, const char* name)
{
    auto node = FTagNode::createNode(kind);
    node->setNodeName(name);
    return node;
}

// The attributes a node writes, without the empty ones.
std::string writtenAttributes(const FTagNode& node)
{
    auto attributes = IPtr<CmArray>::adopt(new CmArray);
    node.writeAttributes(*attributes);
    std::string out;
    for (int32_t i = 0; i < attributes->count(); ++i) {
        const auto* a = static_cast<const FXmlAttribute*>(attributes->at(i));
        if (*a->getValue())
            out += std::string(" ") + a->getName() + "=" + a->getValue();
    }
    return out;
}

// Kind, name, text, attributes, content and children, depth first.
void describe(const FTagNode& node, std::string& out, int32_t depth = 0, bool attributes = true)
{
    out += std::string(static_cast<size_t>(depth), ' ') + node.getElementName() + " [" + node.getNodeName() + "|" +
           node.getNodeText() + "]";
    if (attributes && node.getKind() != UIElement::kComment)
        out += writtenAttributes(node);
    if (const char* content = node.getContentText())
        out += " {" + std::string(content) + "}";
    out += "\n";
    for (int32_t i = 0; i < node.countChildren(); ++i)
        describe(*node.getChildNode(i), out, depth + 1, attributes);
}

// Readers keep XML comments only while this option is set.
struct KeepComments {
    uint32_t saved = UIDescription::getOptions();
    KeepComments() { UIDescription::setOptions(saved | UIDescription::kOptionComments); }
    ~KeepComments() { UIDescription::setOptions(saved); }
};

// ---------------------------------------------------------------------------------------------
// Kinds and classes

TEST(SkinTreeKinds, EveryKindMakesItsOwnClassAndNameAndKindAgree)
{
    for (int32_t kind = 0; kind < UIElement::kKindCount; ++kind) {
        const auto node = FTagNode::createNode(kind);
        if (kind == UIElement::kFontResource || kind == UIElement::kBrush || kind == UIElement::kPen) {
            EXPECT_EQ(node, nullptr) << kind;
            EXPECT_EQ(kElementTable[static_cast<size_t>(kind)].create, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr) << kind;
        EXPECT_EQ(node->getKind(), kind);
        EXPECT_TRUE(node->isKind(kind));
        EXPECT_TRUE(node->isKind(0)) << "kind 0 is any kind";
        EXPECT_STREQ(node->getElementName(), kElementTable[static_cast<size_t>(kind)].name);
        EXPECT_EQ(UIElement::findKind(node->getElementName()), kind);
        // By element name, and a copy of the class by newInstance.
        CmArray none;
        EXPECT_EQ(FTagNode::createNode(node->getElementName(), none)->getKind(), kind);
        EXPECT_EQ(node->newInstance()->getKind(), kind);
        const bool viewKind = kind == 41 || (kind >= 46 && kind <= 87) || kind >= 90;
        EXPECT_EQ(node->isKind(UIElement::kView), viewKind) << kind;
        EXPECT_EQ(dynamic_cast<FViewNode*>(node.get()) != nullptr, viewKind) << kind;
    }
    EXPECT_EQ(FTagNode::createNode(-1), nullptr);
    EXPECT_EQ(FTagNode::createNode(93), nullptr);
    CmArray none;
    EXPECT_EQ(FTagNode::createNode("Bitmap", none), nullptr) << "names are case-sensitive";
    EXPECT_EQ(FTagNode::createNode("brush", none), nullptr);
}

TEST(SkinTreeKinds, KindTestsFollowTheClassChains)
{
    struct Case {
        int32_t kind;
        std::vector<int32_t> answers;
    };
    const Case cases[] = {
        {UIElement::kSectionKind, {13, 8, 7}}, {UIElement::kFilmstrip, {9, 8, 7}},
        {UIElement::kDBitmap, {10, 8, 7}},     {UIElement::kThemeBitmap, {11, 8, 7}},
        {UIElement::kCursor, {14, 7}},         {UIElement::kPreset, {20, 7}},
        {UIElement::kEdit, {61, 60, 46}},      {UIElement::kOptMenu, {65, 60, 46}},
        {UIElement::kBitmapText, {67, 60, 46}}, {UIElement::kRow, {36, 35}},
        {UIElement::kCol, {37, 35}},           {UIElement::kTranslations, {26, 5}},
        {UIElement::kRack, {73, 72, 46}},      {UIElement::kMatrix, {87, 78, 46}},
        {UIElement::kTemplate, {47, 46}},      {UIElement::kHoverPad, {92, 46}},
        {UIElement::kSizeHandle, {91, 46}},    {UIElement::kColumn, {89}},
        {UIElement::kUpDownBox, {64, 46}},     {UIElement::kSkin, {2}},
    };
    for (const Case& c : cases) {
        const auto node = FTagNode::createNode(c.kind);
        for (int32_t k = 1; k < UIElement::kKindCount; ++k) {
            const bool expected = std::find(c.answers.begin(), c.answers.end(), k) != c.answers.end();
            EXPECT_EQ(node->isKind(k), expected) << node->getElementName() << " asked for " << k;
        }
    }
    EXPECT_EQ(named(UIElement::kHoverPad, "p")->newInstance()->getKind(), UIElement::kHoverPad);
}

TEST(SkinTreeKinds, OnlyOptionMenusReadLeftAligned)
{
    for (int32_t kind = 0; kind < UIElement::kKindCount; ++kind) {
        const auto node = FTagNode::createNode(kind);
        if (auto* text = dynamic_cast<FTextNode*>(node.get())) {
            EXPECT_EQ(text->getDefaultJust(), kind == UIElement::kOptMenu ? 1 : 0) << kind;
        }
    }
    FFontNode font("f");
    EXPECT_EQ(font.getFontSize(), 12);
    EXPECT_EQ(font.getNodeName(), "f");
    FBitmapNode bitmap("b", "a\\b.png");
    EXPECT_EQ(bitmap.getAlpha(), -1);
    EXPECT_FALSE(bitmap.hasMask());
    EXPECT_EQ(bitmap.getPath(), "a\\b.png");
}

// ---------------------------------------------------------------------------------------------
// Tree operations and lookups

struct SortedLookup {
    uint32_t saved = UIDescription::getOptions();
    explicit SortedLookup(bool on)
    {
        UIDescription::setOptions(on ? (saved | UIDescription::kOptionSorted) : (saved & ~uint32_t(UIDescription::kOptionSorted)));
    }
    ~SortedLookup() { UIDescription::setOptions(saved); }
};

std::string childNames(const FTagNode& node)
{
    std::string names;
    for (int32_t i = 0; i < node.countChildren(); ++i)
        names += node.getChildNode(i)->getNodeName() + (node.getChildNode(i)->getNodeText().empty() ? "" : node.getChildNode(i)->getNodeText()) + " ";
    return names;
}

TEST(SkinTreeStructure, SortedInsertKeepsEqualNamesInArrivalOrder)
{
    const auto section = FTagNode::createNode(UIElement::kResources);
    {
        const SortedLookup sorted(true);
        for (const char* name : {"m", "c", "x", "c", "a"}) {
            auto node = named(UIElement::kBitmap, name);
            node->setNodeText(std::to_string(section->countChildren()));
            section->addChildSorted(node.get());
            EXPECT_EQ(node->getParent(), section.get());
        }
        EXPECT_EQ(childNames(*section), "a4 c1 c3 m0 x2 ");
    }
    const SortedLookup unsorted(false);
    auto last = named(UIElement::kBitmap, "b");
    section->addChildSorted(last.get());
    EXPECT_EQ(section->getChildNode(5), last.get()) << "without indexed lookup: appended";

    auto first = named(UIElement::kBitmap, "z");
    section->insertChild(first.get(), -5);
    EXPECT_EQ(section->getChildNode(0), first.get());
    auto end = named(UIElement::kBitmap, "y");
    section->insertChild(end.get(), 99);
    EXPECT_EQ(section->getChildNode(section->countChildren() - 1), end.get());

    // The remover gets the node; it keeps its parent field.
    FTagNode* const middle = section->getChildNode(3);
    const auto taken = section->removeChild(middle);
    EXPECT_EQ(taken.get(), middle);
    EXPECT_EQ(taken->getParent(), section.get());
    EXPECT_EQ(section->countChildren(), 7);
    EXPECT_EQ(section->removeChild(middle), nullptr);

    auto cursor = named(UIElement::kCursor, "k");
    section->addChild(cursor.get());
    EXPECT_EQ(section->removeChildrenOfKind(UIElement::kBitmap), 7);
    EXPECT_EQ(section->countChildren(), 1);
    EXPECT_EQ(section->removeChildrenOfKind(UIElement::kRes), 0) << "exact kind, not the chain";
}

TEST(SkinTreeStructure, IndexedLookupFindsTheRightKindInARunOfEqualNames)
{
    const SortedLookup sorted(true);
    const auto section = FTagNode::createNode(UIElement::kResources);
    for (const auto& [kind, name] : std::vector<std::pair<int32_t, const char*>>{
             {UIElement::kBitmap, "a"}, {UIElement::kCursor, "same"}, {UIElement::kFilmstrip, "same"},
             {UIElement::kCursor, "same"}, {UIElement::kBitmap, "z"}, {UIElement::kPreset, "p"}})
        section->addChildSorted(named(kind, name).get());
    for (const bool indexed : {true, false}) {
        const auto find = [&](const char* name, int32_t kind) {
            return indexed ? section->findChildIndexed(name, kind) : section->findChild(name, kind);
        };
        ASSERT_NE(find("same", UIElement::kBitmap), nullptr);
        EXPECT_EQ(find("same", UIElement::kBitmap)->getKind(), UIElement::kFilmstrip) << "a film strip is a bitmap";
        EXPECT_EQ(find("same", UIElement::kFilmstrip)->getKind(), UIElement::kFilmstrip);
        EXPECT_EQ(find("same", UIElement::kFont), nullptr);
        EXPECT_EQ(find("z", UIElement::kFilmstrip), nullptr) << "a plain bitmap is no film strip";
        EXPECT_EQ(find("p", UIElement::kRes)->getKind(), UIElement::kPreset);
        EXPECT_EQ(find("none", 0), nullptr);
        EXPECT_EQ(find("a", 0)->getKind(), UIElement::kBitmap);
    }
    std::vector<FTagNode*> list;
    section->collectChildren(list, "sa", UIElement::kCursor);
    EXPECT_EQ(list.size(), 2u);
    list.clear();
    section->collectChildren(list, "nothing matches", 0);
    EXPECT_EQ(list.size(), 6u) << "kind 0 takes every child";
}

TEST(SkinTreeStructure, ParentsAncestorsViewsAndProperties)
{
    const auto root = IPtr<FSkinNode>::adopt(new FSkinNode);
    FTagNode* templates = root->getTemplates();
    EXPECT_EQ(root->getTemplates(), templates) << "a section is made once";
    EXPECT_EQ(root->countChildren(), 1);
    for (int32_t kind : {UIElement::kHeader, UIElement::kResources, UIElement::kScheme, UIElement::kScripts, UIElement::kDefinitions})
        EXPECT_EQ(root->getSection(kind)->getKind(), kind);
    EXPECT_EQ(root->countChildren(), 6);
    EXPECT_EQ(root->getSection(UIElement::kBitmap), nullptr);

    auto tmpl = named(UIElement::kTemplate, "t");
    templates->addChild(tmpl.get());
    auto row = named(UIElement::kRowCol, "row");
    tmpl->addChild(row.get());
    auto hidden = named(UIElement::kVariant, "no");
    row->addChild(hidden.get());
    hidden->addChild(named(UIElement::kButton, "b").get());
    auto shown = named(UIElement::kVariant, "yes");
    row->addChild(shown.get());
    auto button = named(UIElement::kButton, "b");
    shown->addChild(button.get());
    auto prop = named(UIElement::kProperty, "flag");
    prop->setNodeText("Yes");
    button->addChild(prop.get());

    EXPECT_EQ(button->getRoot(), root.get());
    EXPECT_TRUE(tmpl->isAncestorOf(button.get()));
    EXPECT_FALSE(button->isAncestorOf(tmpl.get()));
    EXPECT_FALSE(button->isAncestorOf(button.get()));
    EXPECT_EQ(button->findAncestorOfKind(UIElement::kTemplate), tmpl.get());
    EXPECT_EQ(tmpl->findAncestorOfKind(UIElement::kTemplate), nullptr) << "not the node itself";
    EXPECT_EQ(static_cast<FViewNode&>(*button).getTemplate(), tmpl.get());
    EXPECT_EQ(static_cast<FViewNode&>(*tmpl).getTemplate(), tmpl.get());
    EXPECT_EQ(root->findChild("b", UIElement::kButton, true), hidden->getChildNode(0)) << "pre-order";
    EXPECT_EQ(root->findChild("b", UIElement::kButton, false), nullptr);

    FTagNode::setConditionCheck([](const char* condition) { return std::string(condition) == "yes"; });
    EXPECT_EQ(tmpl->findViewByName("b"), button.get()) << "the false variant is not searched";
    FTagNode::setConditionCheck(nullptr);
    EXPECT_EQ(tmpl->findViewByName("b"), hidden->getChildNode(0));

    std::vector<FTagNode*> views;
    templates->collectViewNodes(views);
    ASSERT_EQ(views.size(), 1u) << "the template, not the views inside it";
    views.clear();
    tmpl->collectViewNodes(views);
    EXPECT_EQ(views.size(), 1u);

    // Properties: only "property" children count.
    struct Case {
        const char* value;
        bool expected;
    };
    for (const Case& c : {Case{"Yes", true}, Case{"TRUE", true}, Case{"1", true}, Case{"0", false}, Case{"no", false}, Case{"", false}}) {
        prop->setNodeText(c.value);
        EXPECT_EQ(button->getBoolProperty("flag", !c.expected), c.expected) << c.value;
    }
    EXPECT_TRUE(button->getBoolProperty("missing", true));
    auto number = named(UIElement::kProperty, "n");
    number->setNodeText("-42 px");
    button->insertChild(named(UIElement::kLabel, "not a property").get(), 0);
    button->addChild(number.get());
    EXPECT_EQ(button->countProperties(), 2);
    EXPECT_STREQ(button->getPropertyName(1), "n");
    EXPECT_STREQ(button->getPropertyValue(1), "-42 px");
    EXPECT_EQ(button->getPropertyName(2), nullptr);
    EXPECT_EQ(button->getIntProperty("n", 7), -42);
    EXPECT_EQ(button->getIntProperty("missing", 7), 7);
    number->setNodeText("99999999999");
    EXPECT_EQ(button->getIntProperty("n", 0), INT32_MAX) << "saturates";
    EXPECT_EQ(button->getProperty("missing"), nullptr);
}

TEST(SkinTreeStructure, FramesAndTheResolveDepthGuard)
{
    FViewNode view;
    view.setFrame(URect(10, 20, 110, 70));
    EXPECT_EQ(view.getWidth(), 100);
    EXPECT_EQ(view.getHeight(), 50);
    const URect frame = view.getFrame();
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.bottom, 70);
    view.setFrame(URect(-2000000000, 0, 2000000000, 1));
    EXPECT_EQ(view.getWidth(), INT32_MAX) << "saturates";

    struct Restore {
        ~Restore() { installSizeExpressionEvaluator(); }
    } restore;
    view.setSizeExpression("x,y,*,*");
    FViewNode::setFrameEvaluator([](FViewNode&, int32_t) { return false; });
    EXPECT_FALSE(view.resolveFrame(FViewNode::kMaxResolveDepth + 1));
    EXPECT_TRUE(view.resolveFrame(FViewNode::kMaxResolveDepth));
    EXPECT_EQ(view.getSizeExpression(), "x,y,*,*") << "a failed evaluation stays pending";
    FViewNode::setFrameEvaluator([](FViewNode& node, int32_t) {
        node.setFrame(URect(1, 2, 3, 4));
        return true;
    });
    view.resolve();
    EXPECT_TRUE(view.getSizeExpression().empty());
    EXPECT_EQ(view.getFrame().right, 3);
}

TEST(SkinTreeStructure, DeepTreesAreDestroyedAndRefusedByTheWriter)
{
    // Built in code, far deeper than any document may be: destruction must not recurse.
    auto top = FTagNode::createNode(UIElement::kTemplate);
    FTagNode* at = top.get();
    for (int32_t i = 0; i < 200000; ++i) {
        auto child = FTagNode::createNode(UIElement::kRow);
        at->addChild(child.get());
        at = child.get();
    }
    bool ok = true;
    const std::string written = writeTree(*top, &ok);
    EXPECT_FALSE(ok);
    top = nullptr;

    // A child that outlives its tree no longer points into it.
    auto parent = FTagNode::createNode(UIElement::kTemplate);
    auto kept = FTagNode::createNode(UIElement::kRow);
    parent->addChild(kept.get());
    parent = nullptr;
    EXPECT_EQ(kept->getParent(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Where elements land

TEST(SkinTreePlacement, ElementsLandInTheirSectionsOrFailWithTheirLine)
{
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        const char* error; // the message with its line
        std::string tree;  // the root's structure, when read
    };
    const Case cases[] = {
        {"sections merge, templates at top level",
         "<skin><header><info name='i' value='v'/></header><header><include file='a/b.xml'/></header>"
         "<template name='t'><view name='v'/></template></skin>",
         true, "",
         "skin [|]\n header [|]\n  info [i|]\n  include [a\\b.xml|]\n templates [|]\n  template [t|]\n   view [v|]\n"},
        {"bitmaps in a collection, areas in a shape, items only in custom settings",
         "<resources><collection name='c'><bitmap name='b' path='x.png'/><section name='s' path='x.png' rect='0,0,2,2'/>"
         "</collection><shape name='sh'><area name='a' bitmap='b'/></shape><area name='lost' bitmap='b'>"
         "<bitmap name='gone' path='g'/></area><customitem name='dropped'/><customsettings name='cs'>"
         "<customitem name='ci'/></customsettings></resources>",
         true, "",
         "skin [|]\n resources [|]\n  collection [c|]\n   bitmap [b|]\n   section [s|]\n  customsettings [cs|]\n"
         "   customitem [ci|]\n  shape [sh|]\n   area [a|]\n"},
        {"names outside the table, classless rows and invalid nodes go silently",
         "<resources><fontresource name='f'><bitmap name='x' path='x'/></fontresource><brush/><pen/><wobble/>"
         "<bitmap name='kept' path='k.png'/><bitmap name='no path'/></resources>",
         true, "", "skin [|]\n resources [|]\n  bitmap [kept|]\n"},
        {"a false top-level variant drops its templates",
         "<variant name='never'><template name='t'/></variant><variant name='yes'><template name='u'/></variant>",
         true, "", "skin [|]\n templates [|]\n  template [u|]\n"},
        {"a top-level custom settings goes to the resources", "<customsettings name='z'/>", true, "",
         "skin [|]\n resources [|]\n  customsettings [z|]\n"},
        {"a button among the resources", "<skin>\n<resources>\n<button name='b'/>\n</resources></skin>", false,
         "Unexpected Tag! (Line 3)", ""},
        {"an element named unknown", "<template name='t'>\n\n\n<unknown/></template>", false,
         "Unexpected Tag! (Line 4)", ""},
        {"an element named comment", "<scheme>\n<comment/></scheme>", false, "Unexpected Tag! (Line 2)", ""},
        {"a view at top level", "<view/>", false, "Unexpected Tag! (Line 1)", ""},
        {"a define in the scripts", "<scripts>\n<define/></scripts>", false, "Unexpected Tag! (Line 2)", ""},
    };
    UIDescriptionXmlParser::setConditionCheck(
        [](const char* condition, IController*) { return std::string(condition) != "never"; });
    class AnyController : public IController {
    public:
        UValue* findValue(const char*) override { return nullptr; }
    } controller;
    for (const Case& c : cases) {
        ScratchLook look;
        const auto root = IPtr<FSkinNode>::adopt(new FSkinNode);
        std::string error;
        const bool ok = readDescriptionTree(c.text.data(), c.text.size(), *root, &error, &controller);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        if (!c.ok) {
            EXPECT_EQ(error, c.error) << c.what;
            EXPECT_EQ(root->countChildren(), 0) << c.what << ": a refused document leaves nothing";
            continue;
        }
        std::string tree;
        describe(*root, tree, 0, false);
        EXPECT_EQ(tree, c.tree) << c.what;
    }
    UIDescriptionXmlParser::setConditionCheck(nullptr);
}

TEST(SkinTreePlacement, CommentsScriptsAndTheSchemeKeepTheirPlaces)
{
    const KeepComments comments;
    const TreeRead r = readTree("<!-- top -->\n<scheme><!-- in scheme --><color name='c' value='#102030'/></scheme>"
                                "<scripts><script name='s'>if (a &lt; b &amp;&amp; c) x();</script></scripts>"
                                "<template name='t'><!--   --><view/></template>");
    ASSERT_TRUE(r.ok) << r.error;
    std::string tree;
    describe(*r.root, tree, 0, false);
    EXPECT_EQ(tree, "skin [|]\n comment [ top |]\n templates [|]\n  template [t|]\n   comment [   |]\n   view [|]\n"
                    " scripts [|]\n  script [s|] {if (a < b && c) x();}\n"
                    " scheme [|]\n  comment [ in scheme |]\n  color [c|]\n");
}

// ---------------------------------------------------------------------------------------------
// Writing and reading back

// Every element kind, comments, script text with references, bytes above 0x7F, and values needing
// escapes.
std::string everyKindFixture()
{
    std::string text = "<!-- made for the round trip -->\n<skin>\n<header>\n<info name='version' value='1.0'/>\n"
                       "<include file='more/parts.xml'/>\n<translations file='lang/de.xml'/>\n<bitmap name='logo' path='logo.png'/>\n"
                       "</header>\n<resources>\n<!-- pictures -->\n"
                       "<bitmap name='bm' path='a/b.png' data='temporary'/>\n<filmstrip name='fs' path='f.png' framecount='4'/>\n"
                       "<dbitmap name='db' path='d.png' center='1,2,3,4'/>\n<themebitmap name='tb' path='t.png' group='g'/>\n"
                       "<collection name='coll'><bitmap name='in' path='i.png'/><section name='sec' path='s.png' rect='0,0,4,4'/></collection>\n"
                       "<section name='sec2' path='s.png' rect='1,1,2,2'/>\n<cursor name='cur' path='c.cur'/>\n"
                       "<animation name='anim' bitmap='fs' mode='repeat' extra='kept'/>\n"
                       "<bitmapfont name='bf' bitmap='glyphs' columns='16'/>\n<shape name='sh'><area name='ar' bitmap='bm' attach='all'/></shape>\n"
                       "<preset name='pr' path='p.preset' data='Synth'/>\n"
                       "<customsettings name='cs' title='Layout'><customitem name='ci' title='Item'/><customgroup name='cg'/></customsettings>\n"
                       "</resources>\n<scheme>\n<color name='red' value='#FF0000'/>\n<size name='gap' value='4'/>\n"
                       "<font name='f' face='Sans' size='11'/>\n<cursor name='arrow' path='a.cur'/>\n</scheme>\n"
                       "<scripts>\n<script name='init'>var a = 1 &lt; 2 &amp;&amp; 3 &gt; 2;\nreturn \"done\";</script>\n</scripts>\n"
                       "<definitions>\n<define name='w' value='#10'/>\n</definitions>\n<templates>\n"
                       "<template name='main' size='0,0,400,300' title='Caf\xE9 &amp; Bar &quot;q&quot;'>\n"
                       "<controller name='ctl' data='x'/>\n<font name='tf' size='9'/>\n<variant name='always'><view name='vv'/></variant>\n"
                       "<for name='i' data='1..3'/><set name='s' data='1'/><mutable name='m'/>\n<property name='p' value='yes'/>\n"
                       "<row name='ro'><col name='co'/></row>\n<columns name='cols'><column name='c1'/></columns>\n";
    for (int32_t kind = UIElement::kSeparated; kind < UIElement::kKindCount; ++kind) {
        if (kind == UIElement::kProperty || kind == UIElement::kFor || kind == UIElement::kSet || kind == UIElement::kMutable ||
            kind == UIElement::kTemplate || kind == UIElement::kColumns || kind == UIElement::kColumn)
            continue;
        // What each element needs to be kept.
        std::string needs;
        switch (kind) {
        case UIElement::kControl: needs = " class='CustomThing'"; break;
        case UIElement::kImage:
        case UIElement::kBitmapDisplay: needs = " bitmap='bm'"; break;
        case UIElement::kBitmapScale: needs = " bitmap='bm' background='db'"; break;
        case UIElement::kGraphics: needs = " script='init'"; break;
        case UIElement::kExtensible: needs = " base='b' extension='e' style='left'"; break;
        default: break;
        }
        text += std::string("<") + UIElement::kindName(kind) + " name='k" + std::to_string(kind) + "' size='1,2,3,4' tip='t&lt;" +
                std::to_string(kind) + "' focus='no'" + needs + "/>\n";
    }
    text += "<switch name='sw' onMousedown='press()'/>\n</template>\n</templates>\n</skin>\n";
    return text;
}

TEST(SkinTreeRoundTrip, WrittenTreesReadBackNodeByNode)
{
    const KeepComments comments;
    const TreeRead first = readTree(everyKindFixture());
    ASSERT_TRUE(first.ok) << first.error;
    std::string before;
    describe(*first.root, before);
    // Every kind with a class is in the fixture.
    for (int32_t kind = 1; kind < UIElement::kKindCount; ++kind)
        // "res" and "frame" stand nowhere a reader accepts.
        if (kind != UIElement::kRes && kind != UIElement::kFrame && FTagNode::createNode(kind)) {
            EXPECT_NE(before.find(std::string(UIElement::kindName(kind)) + " ["), std::string::npos) << UIElement::kindName(kind);
        }

    bool ok = false;
    const std::string written = writeTree(*first.root, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(written.find("\t\t<bitmap name=\"bm\" data=\"temporary\" path=\"a\\b.png\"/>\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t\tvar a = 1 &lt; 2 &amp;&amp; 3 &gt; 2;\r\n"), std::string::npos) << "script text as lines";
    EXPECT_EQ(written.find("<!--   -->"), std::string::npos);

    const TreeRead second = readTree(written);
    ASSERT_TRUE(second.ok) << second.error;
    std::string after;
    describe(*second.root, after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(writeTree(*second.root), written) << "writing is stable";
}

// What an independent XML reader finds in the written text: one line per element, its depth, its
// name and its attributes in order, the text of scripts without the layout's indentation (as the
// description reader takes it), comments as such. Bytes above 0x7F are
// compared as the 8-bit characters the description holds.
std::string walkWithPython(const std::string& xml)
{
    const std::string dir = ::testing::TempDir();
    const std::string input = dir + "skintree_written.xml";
    const std::string output = dir + "skintree_walk.txt";
    const std::string script = dir + "skintree_walk.py";
    std::ofstream(input, std::ios::binary) << xml;
    std::ofstream(script) << "import sys, textwrap, xml.etree.ElementTree as ET\n"
                             "out = open(sys.argv[2], 'w', encoding='latin-1', newline='\\n')\n"
                             "parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))\n"
                             "root = ET.parse(sys.argv[1], parser).getroot()\n"
                             "def walk(e, d):\n"
                             "    if e.tag is ET.Comment:\n"
                             "        out.write(' ' * d + 'comment ' + e.text.strip() + '\\n'); return\n"
                             "    line = ' ' * d + e.tag + ''.join(' %s=%s' % kv for kv in e.attrib.items())\n"
                             "    if e.tag == 'script':\n"
                             "        first, *rest = (e.text or '').strip().split('\\n')\n"
                             "        line += ' {' + '\\n'.join([first] + textwrap.dedent('\\n'.join(rest)).split('\\n') if rest else [first]) + '}'\n"
                             "    out.write(line + '\\n')\n"
                             "    for c in e: walk(c, d + 1)\n"
                             "walk(root, 0)\n";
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

void walkOurs(const FTagNode& node, std::string& out, int32_t depth)
{
    const std::string indent(static_cast<size_t>(depth), ' ');
    if (node.getKind() == UIElement::kComment) {
        std::string text = node.getNodeName();
        const size_t start = text.find_first_not_of(' ');
        if (start != std::string::npos)
            out += indent + "comment " + text.substr(start, text.find_last_not_of(' ') - start + 1) + "\n";
        return;
    }
    out += indent + node.getElementName() + writtenAttributes(node);
    if (node.getKind() == UIElement::kScript)
        out += std::string(" {") + node.getContentText() + "}";
    out += "\n";
    for (int32_t i = 0; i < node.countChildren(); ++i)
        walkOurs(*node.getChildNode(i), out, depth + 1);
}

TEST(SkinTreeRoundTrip, AnIndependentXmlReaderFindsTheSameElementsAndValues)
{
    if (std::system("python3 -c 'import xml.etree.ElementTree' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with xml.etree is not installed";
    const KeepComments comments;
    const TreeRead read = readTree(everyKindFixture());
    ASSERT_TRUE(read.ok) << read.error;
    const std::string theirs = walkWithPython(writeTree(*read.root));
    ASSERT_FALSE(theirs.empty()) << "python could not read what the writer wrote";
    std::string ours;
    walkOurs(*read.root, ours, 0);
    EXPECT_EQ(theirs, ours);
    EXPECT_NE(theirs.find("title=Caf\xE9 & Bar \"q\""), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Broken and hostile documents

TEST(SkinTreeBadInput, EveryCutOfADocumentFailsCleanlyOrReadsAPrefix)
{
    const std::string text = "<skin><header><info name='i' value='v'/></header><resources><bitmap name='b' path='p.png'/>"
                             "<collection name='c'><bitmap name='x' path='x.png'/></collection></resources>"
                             "<scripts><script name='s'>a &lt; b</script></scripts>"
                             "<template name='t' size='0,0,10,10'><row><button name='b'/></row><!-- c --></template></skin>";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        const TreeRead r = readTree(text.substr(0, cut));
        if (!r.ok) {
            EXPECT_FALSE(r.error.empty()) << cut;
            EXPECT_NE(r.error.find("(Line 1)"), std::string::npos) << cut << ": " << r.error;
            EXPECT_EQ(r.root->countChildren(), 0) << cut;
        }
        // Whatever was read writes and reads back.
        const TreeRead again = readTree(writeTree(*r.root));
        EXPECT_TRUE(again.ok) << cut << ": " << again.error;
    }
    EXPECT_TRUE(readTree(text).ok);
}

TEST(SkinTreeBadInput, DeepNestingAndHugeAttributesEndWithAnErrorOrABoundedValue)
{
    std::string deep = "<template name='t'>\n";
    for (int32_t i = 0; i < 10000; ++i)
        deep += "<row>";
    const TreeRead nested = readTree(deep);
    EXPECT_FALSE(nested.ok);
    EXPECT_EQ(nested.error, "Elements are nested too deeply (Line 2)");

    // The deepest tree a document may give is read, resolved, written and read again.
    std::string fine = "<template name='t'>";
    for (int32_t i = 1; i < FTagNode::kMaxDepth - 2; ++i)
        fine += "<row>";
    for (int32_t i = 1; i < FTagNode::kMaxDepth - 2; ++i)
        fine += "</row>";
    fine += "</template>";
    const TreeRead deepest = readTree(fine);
    ASSERT_TRUE(deepest.ok) << deepest.error;
    deepest.root->resolve();
    bool written = false;
    const TreeRead back = readTree(writeTree(*deepest.root, &written));
    EXPECT_TRUE(written);
    EXPECT_TRUE(back.ok) << back.error;

    std::string huge = "<resources><bitmap name='";
    huge.append(50u << 20, 'x');
    huge += "' path='p'/></resources>";
    const TreeRead big = readTree(huge);
    EXPECT_FALSE(big.ok);
    EXPECT_FALSE(big.error.empty());
}

} // namespace skintree_test
