// The UI description reader: where each element may stand, the section mask, read-time variants,
// comments and script text, templates in and out of "templates", the scheme and header read as
// they end, and hostile documents (truncated, malformed, deeply nested, unknown tags, huge
// attributes).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/value/icontroller.h"
#include "platform/file.h"
#include "ui/description/uidescriptionxmlparser.h"
#include "ui/description/uielement.h"
#include "ui/draw/udrawdevice.h"
#include "ui/view/uscheme.h"

namespace descriptionreader_test {

using Orvantide::IPtr;

struct Read {
    bool ok = false;
    int32_t error = 0;
    std::string message;
    IPtr<UIDescription> description;
};

// A scheme section read goes into the current look: a scheme of the caller's, else a scratch one,
// so that the program's own scheme stays as it is.
Read readText(const std::string& text, uint32_t mask = UIDescriptionXmlParser::kAllSections,
              IController* controller = nullptr, UScheme* look = nullptr)
{
    UScheme scratch;
    UScheme* const saved = UScheme::getTemporaryScheme();
    UScheme::setTemporaryScheme(look ? look : &scratch);
    struct Restore {
        UScheme* saved;
        ~Restore() { UScheme::setTemporaryScheme(saved); }
    } restore{saved};
    UIDescriptionXmlParser parser(text.data(), text.size());
    parser.setSectionMask(mask);
    Read result;
    result.ok = parser.read(controller);
    result.error = parser.getErrorState();
    result.message = parser.errorMessage();
    result.description = parser.takeDescription();
    return result;
}

// Conditions named "yes..." hold.
class Conditions : public IController {
public:
    UValue* findValue(const char*) override { return nullptr; }
    bool checkCondition(const char* name) override { return std::string(name).rfind("yes", 0) == 0; }
};

int32_t countTree(const UIDescriptionNode& node)
{
    int32_t n = 0;
    for (int32_t i = 0; i < node.countChildren(); ++i)
        n += 1 + countTree(*node.getChild(i));
    return n;
}

UIElement* entry(const UIDescription& d, int32_t section, int32_t index)
{
    return static_cast<UIElement*>(d.getSectionEntry(section, index));
}

TEST(DescriptionReader, EachSectionTakesOnlyItsOwnElements)
{
    struct Case {
        const char* body;
        bool ok;
        int32_t section;   // where the accepted element lands
        int32_t count;
    };
    const Case cases[] = {
        {"<header><bitmap name='b'/></header>", true, UIDescription::kSectionHeader, 1},
        {"<scheme><bitmap name='b'/></scheme>", false, 0, 0},
        {"<header><info/><include/><translations/></header>", true, UIDescription::kSectionHeader, 3},
        {"<header><color/></header>", false, 0, 0},
        {"<scheme><color/><size/><font/><cursor/></scheme>", true, UIDescription::kSectionScheme, 4},
        {"<scripts><script name='s'/></scripts>", true, UIDescription::kSectionScripts, 1},
        {"<scripts><define/></scripts>", false, 0, 0},
        {"<definitions><define name='d'/><define name='e'/></definitions>", true, UIDescription::kSectionDefinitions, 2},
        {"<resources><bitmap/><cursor/><shape/><preset/><customsettings/></resources>", true,
         UIDescription::kSectionResources, 5},
        {"<resources><color/></resources>", false, 0, 0},
        {"<resources><area name='lost'/><customitem name='lost'/></resources>", true, UIDescription::kSectionResources, 0},
        {"<row/>", false, 0, 0},
        {"<template name='t'><bitmap/></template>", false, 0, 0},
        {"<template name='t'/><customsettings name='c'/>", true, UIDescription::kSectionResources, 1},
        {"<definitions><comment/></definitions>", false, 0, 0},
    };
    for (const Case& c : cases) {
        const Read r = readText(std::string("<skin>") + c.body + "</skin>");
        EXPECT_EQ(r.ok, c.ok) << c.body;
        if (!c.ok) {
            EXPECT_EQ(r.error, FXmlParser::kXmlUnexpectedTag) << c.body;
            EXPECT_EQ(r.message, "Unexpected Tag! (Line 1)") << c.body;
            continue;
        }
        EXPECT_EQ(r.description->countSection(c.section), c.count) << c.body;
    }
}

TEST(DescriptionReader, NestedResourcesAndTemplatesFormTrees)
{
    const Read r = readText(
        "<skin><resources>"
        "<collection name='c'><bitmap name='c1'/><section name='s'><bitmap name='s1'/></section></collection>"
        "<shape name='sh'><area name='a'/></shape>"
        "<customsettings name='cs'><customitem name='i'/><customgroup name='g'/></customsettings>"
        "</resources>"
        "<templates><template name='b'><row><col><button name='ok'/></col><variant name='no'/></row></template></templates>"
        "<template name='a'><view/></template>"
        "</skin>");
    ASSERT_TRUE(r.ok) << r.message;
    const UIDescription& d = *r.description;
    ASSERT_EQ(d.countSection(UIDescription::kSectionResources), 3);
    // Sorted by name: c, cs, sh.
    UIElement* collection = entry(d, UIDescription::kSectionResources, 0);
    EXPECT_EQ(collection->getKind(), UIElement::kCollection);
    EXPECT_EQ(countTree(*collection), 3);
    EXPECT_EQ(countTree(*entry(d, UIDescription::kSectionResources, 1)), 2);
    EXPECT_EQ(countTree(*entry(d, UIDescription::kSectionResources, 2)), 1);

    // A template inside "templates" and one at top level, in name order; variants in templates stay.
    ASSERT_EQ(d.countSection(UIDescription::kSectionTemplates), 2);
    EXPECT_EQ(d.findTemplate("a"), d.getSectionEntry(UIDescription::kSectionTemplates, 0));
    UIElement* b = entry(d, UIDescription::kSectionTemplates, 1);
    EXPECT_EQ(b->getAttribute("name"), "b");
    EXPECT_EQ(b->getType(), UIDescriptionNode::kTemplate);
    EXPECT_EQ(countTree(*b), 4);
    const auto* row = static_cast<UIElement*>(b->getChild(0));
    EXPECT_EQ(row->getKind(), UIElement::kRow);
    EXPECT_EQ(static_cast<UIElement*>(row->getChild(1))->getKind(), UIElement::kVariant);
}

TEST(DescriptionReader, TheSectionMaskBuildsOnlyTheSectionsAskedFor)
{
    const std::string text =
        "<skin><header><info name='i'/></header><scheme><color/><bitmap/></scheme>"
        "<resources><bitmap name='b'/></resources><template name='t'><row/></template>"
        "<customsettings name='cs'/><scripts><script/></scripts></skin>";
    const Read header = readText(text, 0x1);
    // Skipped sections are not checked either: the misplaced bitmap in the scheme goes unseen.
    ASSERT_TRUE(header.ok) << header.message;
    EXPECT_EQ(header.description->countSection(UIDescription::kSectionHeader), 1);
    for (int32_t section : {0x2, 0x4, 0x8, 0x10, 0x20})
        EXPECT_EQ(header.description->countSection(section), 0) << section;

    const Read all = readText(text);
    EXPECT_FALSE(all.ok);
    EXPECT_EQ(all.error, FXmlParser::kXmlUnexpectedTag);
}

TEST(DescriptionReader, VariantsAreDecidedAtReadTime)
{
    const std::string text = "<skin><variant name='yes please'><template name='kept'/></variant>"
                             "<variant name='no thanks'><template name='gone'/><nonsense><row/></nonsense></variant>"
                             "<resources><variant name='no'><bitmap name='x'/></variant><bitmap name='y'/></resources>"
                             "<definitions><variant name='yes'><define name='d'/></variant></definitions></skin>";
    Conditions conditions;
    const Read decided = readText(text, UIDescriptionXmlParser::kAllSections, &conditions);
    ASSERT_TRUE(decided.ok) << decided.message;
    const UIDescription& d = *decided.description;
    EXPECT_NE(d.findTemplate("kept"), nullptr);
    EXPECT_EQ(d.findTemplate("gone"), nullptr);
    EXPECT_EQ(d.countSection(UIDescription::kSectionResources), 1);
    EXPECT_EQ(d.countSection(UIDescription::kSectionDefinitions), 1);

    // Without a controller every variant's content is read.
    const Read all = readText(text);
    ASSERT_TRUE(all.ok) << all.message;
    EXPECT_NE(all.description->findTemplate("gone"), nullptr);
    EXPECT_EQ(all.description->countSection(UIDescription::kSectionResources), 2);

    // A condition language installed by the view builder takes over.
    UIDescriptionXmlParser::setConditionCheck([](const char* condition, IController*) {
        return std::string(condition) == "no thanks";
    });
    const Read swapped = readText(text, UIDescriptionXmlParser::kAllSections, &conditions);
    UIDescriptionXmlParser::setConditionCheck(nullptr);
    ASSERT_TRUE(swapped.ok) << swapped.message;
    EXPECT_EQ(swapped.description->findTemplate("kept"), nullptr);
    EXPECT_NE(swapped.description->findTemplate("gone"), nullptr);
}

TEST(DescriptionReader, ScriptTextIsCollectedAndDecoded)
{
    const Read r = readText("<skin><scripts><script name='s'>if a &lt; b &amp;&amp; c then go</script></scripts></skin>");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(entry(*r.description, UIDescription::kSectionScripts, 0)->getText(), "if a < b && c then go");
}

// Delivers comments as the base parser would, piece by piece.
class CommentFeeder : public UIDescriptionXmlParser {
public:
    using UIDescriptionXmlParser::UIDescriptionXmlParser;
    void feed(const char* text, bool isLast) { comment(text, nullptr, isLast); }
};

TEST(DescriptionReader, CommentsAreKeptWhereTheyStandAndPiecesJoin)
{
    const uint32_t options = UIDescription::getOptions();
    UIDescription::setOptions(options | UIDescription::kOptionComments);
    const std::string text = "<skin><!-- top --><scheme><!-- in scheme --><color/></scheme>"
                             "<template name='t'><row><!-- in row --></row></template></skin>";
    const Read r = readText(text);
    CommentFeeder feeder("", 0);
    feeder.feed("first half, ", false);
    feeder.feed("second half", true);
    feeder.feed("another", true);
    UIDescription::setOptions(options);

    ASSERT_TRUE(r.ok) << r.message;
    const UIDescription& d = *r.description;
    ASSERT_NE(d.getShared(), nullptr);
    EXPECT_EQ(static_cast<UIElement*>(d.getShared()->getChild(0))->getText(), " top ");
    EXPECT_EQ(entry(d, UIDescription::kSectionScheme, 0)->getKind(), UIElement::kComment);
    EXPECT_EQ(entry(d, UIDescription::kSectionScheme, 0)->getText(), " in scheme ");
    const auto* row = static_cast<UIElement*>(d.findTemplate("t")->getChild(0));
    EXPECT_EQ(static_cast<UIElement*>(row->getChild(0))->getText(), " in row ");

    IPtr<UIDescription> fed = feeder.takeDescription();
    ASSERT_EQ(fed->getShared()->countChildren(), 2);
    EXPECT_EQ(static_cast<UIElement*>(fed->getShared()->getChild(0))->getText(), "first half, second half");

    // Without the option comments are not read at all.
    EXPECT_EQ(readText(text).description->countSection(UIDescription::kSectionScheme), 1);
}

TEST(DescriptionReader, UnknownTagsAndInvalidElementsGoWithTheirContent)
{
    const UIElementFactory::Creator previous = UIElementFactory::setCreator(UIElement::kDefine, [](int32_t kind) {
        // Defines without a name are invalid here.
        class Checked : public UIElement {
        public:
            explicit Checked(int32_t k) : UIElement(k) {}
            bool isValid() const override { return !getAttribute("name").empty(); }
        };
        return static_cast<UIElement*>(new Checked(kind));
    });
    const Read r = readText("<skin><Header><bitmap/></Header><definitions><define/><define name='d'><whatever/></define>"
                            "</definitions><brush><color/></brush><mystery><scheme/></mystery></skin>");
    UIElementFactory::setCreator(UIElement::kDefine, previous);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.description->countSection(UIDescription::kSectionDefinitions), 1);
    EXPECT_EQ(r.description->countSection(UIDescription::kSectionHeader), 0);
}

TEST(DescriptionReader, TheElementTableIsFixed)
{
    struct Case {
        const char* tag;
        int32_t kind;
    };
    const Case cases[] = {{"unknown", 0}, {"comment", 1}, {"skin", 2}, {"template", 47}, {"alternative", 50},
                          {"checkbox", 54}, {"extensible", 90}, {"sizehandle", 91}, {"hoverpad", 92},
                          {"Template", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(UIElement::findKind(c.tag), c.kind) << c.tag;
    EXPECT_EQ(UIElement::kindName(92), std::string("hoverpad"));
    EXPECT_EQ(UIElement::kindName(93), nullptr);
    for (int32_t kind : {16, 24, 25})
        EXPECT_EQ(IPtr<UIElement>::adopt(UIElementFactory::create(kind)), nullptr) << kind;
    EXPECT_EQ(IPtr<UIElement>::adopt(UIElementFactory::create(54))->getKind(), 54);
}

TEST(DescriptionReader, HostileDocumentsEndWithAClearError)
{
    std::string deep;
    for (int32_t i = 0; i < 10000; ++i)
        deep += "<row>";
    std::string huge = "<skin><header><info name='";
    huge.append(50u << 20, 'x');
    huge += "'/></header></skin>";
    struct Case {
        const char* what;
        std::string text;
        int32_t error;
    };
    const Case cases[] = {
        {"truncated", "<skin><header><info name='a'/>", FXmlParser::kXmlUnexpectedEnd},
        {"truncated in a tag", "<skin><header><info na", FXmlParser::kXmlMalformed},
        {"malformed", "<skin><header><info name=a/></header></skin>", FXmlParser::kXmlMalformed},
        {"empty", "", FXmlParser::kXmlUnexpectedEnd},
        {"10,000 levels in a template", "<template name='t'>" + deep, FXmlParser::kXmlRefused},
        {"10,000 levels of unknown tags", "<skin><x>" + deep, FXmlParser::kXmlRefused},
        {"a 50 MB attribute", huge, FXmlParser::kXmlMalformed},
    };
    for (const Case& c : cases) {
        const Read r = readText(c.text);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what << ": " << r.message;
        EXPECT_FALSE(r.message.empty()) << c.what;
    }
    EXPECT_EQ(readText("<template name='t'>" + deep).message.rfind("Elements are nested too deeply", 0), 0u);

    // Nesting up to the limit is fine.
    std::string fine = "<template name='t'>";
    for (int32_t i = 1; i < UIDescriptionXmlParser::kMaxNesting; ++i)
        fine += "<row>";
    for (int32_t i = 1; i < UIDescriptionXmlParser::kMaxNesting; ++i)
        fine += "</row>";
    fine += "</template>";
    const Read ok = readText(fine);
    ASSERT_TRUE(ok.ok) << ok.message;
    EXPECT_EQ(countTree(*ok.description->findTemplate("t")), UIDescriptionXmlParser::kMaxNesting - 1);
}

TEST(DescriptionReader, AGeneratedSkinMatchesAnIndependentWalk)
{
    // Both files come from ui/tests/data/description_skin.py: the counts by Python's xml.etree.
    const std::string folder = std::string(WS_SOURCE_DIR) + "/ui/tests/data/";
    std::string text;
    ASSERT_TRUE(platform::readWholeFile(folder + "description_skin.xml", text, 1 << 20));
    std::ifstream countsFile(folder + "description_skin.counts");
    std::map<std::string, int32_t> expected;
    std::string key;
    int32_t value = 0;
    while (countsFile >> key >> value)
        expected[key] = value;
    ASSERT_EQ(expected.size(), 7u);

    const Read r = readText(text);
    ASSERT_TRUE(r.ok) << r.message;
    const UIDescription& d = *r.description;
    const std::pair<const char*, int32_t> sections[] = {
        {"header", UIDescription::kSectionHeader},       {"resources", UIDescription::kSectionResources},
        {"scheme", UIDescription::kSectionScheme},       {"scripts", UIDescription::kSectionScripts},
        {"definitions", UIDescription::kSectionDefinitions}, {"templates", UIDescription::kSectionTemplates},
    };
    for (const auto& [name, section] : sections)
        EXPECT_EQ(d.countSection(section), expected[name]) << name;
    int32_t nodes = 0;
    for (int32_t i = 0; i < d.countSection(UIDescription::kSectionTemplates); ++i)
        nodes += countTree(*d.getSectionEntry(UIDescription::kSectionTemplates, i));
    EXPECT_EQ(nodes, expected["templatenodes"]);
    EXPECT_EQ(entry(d, UIDescription::kSectionScripts, 0)->getText(), "x = 0 && y");
}

TEST(DescriptionReader, TheSchemeSectionGoesIntoTheCurrentLook)
{
    const std::string text = "<skin><scheme>"
                             "<color name='focus' value='#FF0000'/><color name='ledGlow' value='#00FF00'/>"
                             "<color value='#123456'/><size name='listrowheight' value='21'/>"
                             "<size name='margin' value='wide'/><size name='nosuch' value='3'/>"
                             "<font name='list' face='DejaVu Sans, Arial' size='14' style='bold italic' color='#0000FF'/>"
                             "<font name='tab' face='Mono' size='-3' mode='opaque'/><font name='nosuch' face='X'/>"
                             "</scheme></skin>";
    const UScheme fresh;
    UScheme look;
    const Read r = readText(text, UIDescriptionXmlParser::kAllSections, nullptr, &look);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(look.isLoadedFromDescription());
    EXPECT_EQ(look.getColor(24), platform::rgb(255, 0, 0));
    EXPECT_EQ(udraw::toPlatform(look.getPen(24).color), platform::rgb(255, 0, 0));
    UColor glow;
    ASSERT_TRUE(look.findSkinColor("ledGlow", glow));
    EXPECT_EQ(glow.getRGB(), 0x00FF00u);
    EXPECT_EQ(look.skinColorCount(), 1) << "a colour without a name is left alone";
    EXPECT_EQ(look.getMetric(7), 21);
    EXPECT_EQ(look.getMetric(0), fresh.getMetric(0)) << "a size that is not a number changes nothing";
    const UFont list = look.getFont(9);
    EXPECT_STREQ(list.getFaceName(), "DejaVu Sans");
    EXPECT_EQ(list.getSize(), 14);
    EXPECT_EQ(list.getStyle(), UFont::kBold | UFont::kItalic);
    EXPECT_EQ(list.getColor().getRGB(), 0x0000FFu);
    const UFont tab = look.getFont(10);
    EXPECT_EQ(tab.getSize(), 12) << "an impossible size takes the default";
    EXPECT_EQ(tab.getTextMode(), UFont::kOpaque);
    EXPECT_EQ(tab.getColor().getRGB(), 0u);
    for (int32_t item = 0; item < UScheme::kColorCount; ++item)
        if (item != 24) {
            EXPECT_EQ(look.getColor(item), fresh.getColor(item)) << item;
        }

    // A scheme left out by the mask is neither kept nor applied.
    UScheme untouched;
    ASSERT_TRUE(readText(text, UIDescription::kSectionHeader, nullptr, &untouched).ok);
    EXPECT_FALSE(untouched.isLoadedFromDescription());
    EXPECT_EQ(untouched.getMetric(7), fresh.getMetric(7));
}

TEST(DescriptionReader, TheHeaderIsProcessedAsEachOfItsElementsEnds)
{
    static std::vector<int32_t> seen;
    seen.clear();
    UIDescriptionXmlParser::setHeaderProcessor(
        [](UIDescription& d) { seen.push_back(d.countSection(UIDescription::kSectionHeader)); });
    const std::string text = "<skin><header><info name='a'></info><bitmap name='b'/>"
                             "<translations file='t.xml'></translations></header>"
                             "<scheme><color name='focus' value='#FF0000'></color></scheme></skin>";
    const Read all = readText(text);
    const std::vector<int32_t> whenAll = seen;
    seen.clear();
    const Read schemeOnly = readText(text, UIDescription::kSectionScheme);
    UIDescriptionXmlParser::setHeaderProcessor(nullptr);
    ASSERT_TRUE(all.ok) << all.message;
    ASSERT_TRUE(schemeOnly.ok) << schemeOnly.message;
    // After "info", after "translations" and after "header"; the empty "bitmap" has no end of its own.
    EXPECT_EQ(whenAll, (std::vector<int32_t>{1, 3, 3}));
    EXPECT_TRUE(seen.empty()) << "a skipped header is not processed";
}

TEST(DescriptionReader, TheShippedSkinReadsWhole)
{
    std::string text;
    ASSERT_TRUE(platform::readWholeFile(std::string(WS_SOURCE_DIR) + "/resources/Skins/skin/skin.xml", text, 16 << 20));
    UScheme look;
    const Read r = readText(text, UIDescriptionXmlParser::kAllSections, nullptr, &look);
    ASSERT_TRUE(r.ok) << r.message;
    // The dialogs come from a file the skin includes.
    std::string dialogs;
    ASSERT_TRUE(platform::readWholeFile(std::string(WS_SOURCE_DIR) + "/resources/Skins/skin/templates/dialogs.xml", dialogs,
                                        16 << 20));
    const Read included = readText(dialogs);
    ASSERT_TRUE(included.ok) << included.message;
    EXPECT_NE(included.description->findTemplate("CustomViewSetup"), nullptr);
    // Every colour item, metric and font the skin names went into the look.
    const UIDescriptionNode* scheme = r.description->getScheme();
    ASSERT_NE(scheme, nullptr);
    int32_t checked = 0;
    for (int32_t i = 0; i < scheme->countChildren(); ++i) {
        const UIDescriptionNode& entry = *scheme->getChild(i);
        const std::string& name = entry.getAttribute("name");
        if (entry.getName() == "color" && UScheme::findColorItem(name) >= 0) {
            UColor color;
            ASSERT_TRUE(UColor::parse(entry.getAttribute("value").c_str(), color)) << name;
            EXPECT_EQ(look.getColor(UScheme::findColorItem(name)), udraw::toPlatform(color)) << name;
            ++checked;
        } else if (entry.getName() == "size" && UScheme::findMetricItem(name) >= 0) {
            EXPECT_EQ(std::to_string(look.getMetric(UScheme::findMetricItem(name))), entry.getAttribute("value")) << name;
            ++checked;
        } else if (entry.getName() == "font" && UScheme::findFontItem(name) >= 0) {
            EXPECT_EQ(std::to_string(look.getFont(UScheme::findFontItem(name)).getSize()), entry.getAttribute("size")) << name;
            ++checked;
        }
    }
    EXPECT_EQ(checked, UScheme::kColorCount + UScheme::kMetricCount + UScheme::kFontCount);
}

} // namespace descriptionreader_test
