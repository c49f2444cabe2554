// Attribute values of skin descriptions: the number, point, rectangle and colour forms (overflow
// saturating), writing attributes back, word tables, kept attributes, and size expressions with
// their references to other views, definitions and metrics of the look.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/graphics/ucolor.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/fstring.h"
#include "foundation/xml/fxmlattribute.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiattributevalue.h"
#include "ui/skin/uisizeexpression.h"
#include "ui/view/uscheme.h"

namespace skinvalues_test {

using Orvantide::IPtr;

IPtr<CmArray> attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    auto list = UIAttributeList::makeOwnedList();
    for (const auto& [name, value] : pairs)
        list->add(new FXmlAttribute(name, value));
    return list;
}

TEST(SkinAttributeValues, IntegersReadDecimalOrHexAndSaturate)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"#ff", 255},           {"12px", 12},           {"abc", -7},            {"  42", 42},
        {"-13", -13},           {"+8", 8},              {"#zz", -7},            {"#", -7},
        {"", -7},               {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
        {"2147483648", INT_MAX}, {"#7fffffff", INT_MAX}, {"#FFFFFFFF", -1},
        // Nine hex digits saturate at the 32-bit word instead of keeping the low digits.
        {"#123456789", -1},
    };
    for (const Case& c : cases) {
        auto list = attributes({{"value", c.text}});
        EXPECT_EQ(UIAttributeList(*list).getIntAttribute("value", -7), c.expected) << '"' << c.text << '"';
    }
    auto list = attributes({});
    EXPECT_EQ(UIAttributeList(*list).getIntAttribute("value", 5), 5);
}

TEST(SkinAttributeValues, PointsRectanglesAndSizesNeedEveryNumber)
{
    auto list = attributes({{"point", "10, 20"},
                            {"short", "5"},
                            {"spaced", "10 ,20"},
                            {"size", "10,20,*,30"},
                            {"rect", "1,2,3,4"},
                            {"huge", "99999999999,-99999999999,1*,0"},
                            {"bad", "1,2,x,4"}});
    UIAttributeList values(*list);

    UPoint point(-1, -1);
    EXPECT_TRUE(values.getPointAttribute("point", point));
    EXPECT_EQ(point, UPoint(10, 20));
    for (const char* name : {"short", "spaced", "missing"}) {
        UPoint unchanged(-1, -1);
        EXPECT_FALSE(values.getPointAttribute(name, unchanged)) << name;
        EXPECT_EQ(unchanged, UPoint(-1, -1)) << name;
    }

    UPoint position;
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_TRUE(values.getSizeAttribute("size", position, width, height));
    EXPECT_EQ(position, UPoint(10, 20));
    EXPECT_EQ(width, INT_MAX);
    EXPECT_EQ(height, 30);

    URect rect;
    EXPECT_TRUE(values.getRectAttribute("rect", rect));
    EXPECT_EQ(rect, URect(1, 2, 3, 4));
    EXPECT_TRUE(values.getRectAttribute("huge", rect));
    EXPECT_EQ(rect, URect(INT_MAX, INT_MIN, INT_MAX, 0));
    EXPECT_FALSE(values.getRectAttribute("bad", rect));
    EXPECT_EQ(uivalue::saturatedDifference(INT_MAX, -10), INT_MAX);
    EXPECT_EQ(uivalue::saturatedDifference(INT_MIN, 1), INT_MIN);
}

TEST(SkinAttributeValues, ColoursComeFromTextsThenFromTheLook)
{
    auto list = attributes({{"hex", "#FF8000"}, {"named", "red"}, {"scheme", "buttonface"}, {"nothing", "nosuchcolour"}});
    UIAttributeList values(*list);
    UColor colour;
    ASSERT_TRUE(values.getColorAttribute("hex", colour));
    EXPECT_EQ(colour.getRGB(), 0xFF8000u);
    UColor red;
    ASSERT_TRUE(UColor::parse("red", red));
    ASSERT_TRUE(values.getColorAttribute("named", colour));
    EXPECT_EQ(colour, red);
    const int32_t item = UScheme::findColorItem("buttonface");
    ASSERT_GE(item, 0);
    ASSERT_TRUE(values.getColorAttribute("scheme", colour));
    EXPECT_EQ(colour.getRGB(), UScheme::currentScheme().getColor(item) & 0xFFFFFFu);
    const UColor before = colour;
    EXPECT_FALSE(values.getColorAttribute("nothing", colour));
    EXPECT_FALSE(values.getColorAttribute("missing", colour));
    EXPECT_EQ(colour, before);
}

TEST(SkinAttributeValues, WritingReplacesAppendsAndClones)
{
    auto list = UIAttributeList::makeOwnedList();
    UIAttributeList values(*list);
    EXPECT_TRUE(values.setAttribute("name", "first"));
    EXPECT_TRUE(values.setAttribute("name", "second"));
    EXPECT_EQ(values.getAttributeCount(), 1);
    EXPECT_STREQ(values.getAttribute("name"), "second");

    values.appendAttribute("style", "border", '|');
    values.appendAttribute("style", "led", '|');
    values.appendAttribute("style", "", '|');
    values.appendAttribute("style", "x", 0);
    EXPECT_STREQ(values.getAttribute("style"), "border|ledx");

    values.setRectAttribute("rect", URect(1, 2, 3, 4));
    values.setSizeAttribute("size", UPoint(5, 6), 7, 8);
    UColor red;
    ASSERT_TRUE(UColor::parse("red", red));
    values.setColorAttribute("named", red);
    values.setColorAttribute("rgb", UColor::UColorWithRGB(0x123456));
    values.setAttribute("empty", "");
    EXPECT_STREQ(values.getAttribute("rect"), "1,2,3,4");
    EXPECT_STREQ(values.getAttribute("size"), "5,6,7,8");
    EXPECT_STREQ(values.getAttribute("named"), "red");
    EXPECT_STREQ(values.getAttribute("rgb"), "#123456");
    EXPECT_STREQ(values.getAttribute("empty"), "");
    EXPECT_EQ(values.getAttribute("absent"), nullptr);
    EXPECT_STREQ(values.getAttributeName(0), "name");
    EXPECT_STREQ(values.getAttributeName(99), "");

    auto copy = values.cloneAttributes();
    values.setAttribute("name", "changed");
    UIAttributeList copied(*copy);
    EXPECT_EQ(copied.getAttributeCount(), values.getAttributeCount());
    EXPECT_STREQ(copied.getAttribute("name"), "second");

    // The parser's plain list keeps no references: nothing can be appended to it once it holds
    // attributes, and replacing still works.
    FXmlAttribute pooled("name", "pooled");
    CmArray plain;
    plain.add(&pooled);
    UIAttributeList parsed(plain);
    EXPECT_FALSE(parsed.setAttribute("other", "x"));
    EXPECT_TRUE(parsed.setAttribute("name", "renamed"));
    EXPECT_STREQ(pooled.getValue(), "renamed");
}

TEST(SkinAttributeValues, NamesFollowTheProgramsCaseRule)
{
    auto list = attributes({{"Name", "v"}});
    UIAttributeList values(*list);
    const bool before = Orvantide::String::isCaseSensitiveByDefault();
    Orvantide::String::setCaseSensitiveByDefault(true);
    EXPECT_EQ(values.getAttribute("name"), nullptr);
    Orvantide::String::setCaseSensitiveByDefault(false);
    EXPECT_STREQ(values.getAttribute("name"), "v");
    Orvantide::String::setCaseSensitiveByDefault(before);
}

const UIWordRow kSkinValuesSplitWords[] = {{"split", 0x400000}, {"split-centered", 0x800000}, {"zero", 0}, {nullptr, 0}};
const UIWordRow kSkinValuesChoice[] = {{"push", 0}, {"onoff", 1}, {"on", 2}, {"off", 3}, {nullptr, 0}};

TEST(SkinWordTables, WholeWordsFirstOccurrenceOnly)
{
    struct Case {
        const char* text;
        const UIWordRow* table;
        uint32_t expected;
    };
    const Case cases[] = {
        {"topleft", kUIAlignmentWords, 0},
        {"left top", kUIAlignmentWords, 0x11},
        {"left|bottom|wordwrap", kUIAlignmentWords, 0x61},
        {"Left", kUIAlignmentWords, 0},
        // Only the first occurrence counts: the "left" inside "xleft" hides the later whole word.
        {"xleft left", kUIAlignmentWords, 0},
        {"split-centered", kSkinValuesSplitWords, 0xC00000},
        {"", kUIAlignmentWords, 0},
        {nullptr, kUIAlignmentWords, 0},
        {"border immediate", kUIEditStyleWords, 0x8000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uiParseWords(c.text, c.table), c.expected) << (c.text ? c.text : "(null)");

    EXPECT_EQ(uiParseChoice("onoff", kSkinValuesChoice), 1);
    EXPECT_EQ(uiParseChoice("off on", kSkinValuesChoice), 2);   // table order decides
    EXPECT_EQ(uiParseChoice("nothing", kSkinValuesChoice), 0);
}

TEST(SkinWordTables, AlignmentAttachAndPopdownRules)
{
    EXPECT_EQ(uiParseAlignment("center", 9), 0);
    EXPECT_EQ(uiParseAlignment("centered", 9), 9);
    EXPECT_EQ(uiParseAlignment(nullptr, 9), 9);
    EXPECT_EQ(uiParseAlignment("right", 9), 2);

    EXPECT_EQ(uiParseAttach("all"), 0xF00);
    EXPECT_EQ(uiParseAttach("left|top|right|bottom"), 0xF00);
    EXPECT_EQ(uiFormatAttach(0xF00), "all");
    EXPECT_EQ(uiFormatAttach(0x300), "left|top");
    EXPECT_EQ(uiParseAttach("leftside"), 0);

    struct Case {
        const char* text;
        bool popdown;
    };
    const Case cases[] = {{nullptr, true}, {"transparent", true}, {"popdown", true}, {"nopopdown", false},
                          {"transparent nopopdown", false}};
    for (const Case& c : cases)
        EXPECT_EQ((uiParseOptionMenuStyle(c.text) & 0x10000) != 0, c.popdown) << (c.text ? c.text : "(null)");
    EXPECT_EQ(uiParseOptionMenuStyle("transparent") & 0x200u, 0x200u);
}

TEST(SkinWordTables, WritingJoinsWithBarsAndRoundTrips)
{
    EXPECT_EQ(uiFormatWords(0x61, kUIAlignmentWords), "left|bottom|wordwrap");
    EXPECT_EQ(uiFormatWords(0, kUIAlignmentWords), "");
    // The field is sign-extended, so every non-zero row shares a bit with -1; rows of 0 never show.
    EXPECT_EQ(uiFormatWords(-1, kSkinValuesSplitWords), "split|split-centered");
    EXPECT_EQ(uiFormatChoice(3, kSkinValuesChoice), "off");
    EXPECT_EQ(uiFormatChoice(7, kSkinValuesChoice), "");
    for (uint32_t style : {0x1u, 0x2201u, 0x10u | 0x100u | 0x1000u}) {
        const std::string text = uiFormatWords(int32_t(style), kUITextStyleWords);
        EXPECT_EQ(uiParseWords(text.c_str(), kUITextStyleWords), style) << text;
    }
}

TEST(SkinKeptAttributes, ReadAsEmptyWhenMissing)
{
    auto list = attributes({{"just", "right"}, {"style", "border immediate"}, {"count", "12x"}, {"word", "abc"}});
    UIKeptAttributes kept(list.get());
    std::string text;
    EXPECT_TRUE(kept.getKeptString("just", text));
    EXPECT_EQ(text, "right");
    int32_t value = -1;
    EXPECT_TRUE(kept.getKeptInt("count", value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(kept.getKeptInt("word", value));
    EXPECT_EQ(value, 0);
    value = -1;
    EXPECT_FALSE(kept.getKeptInt("missing", value));
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(kept.getKeptAlignment(value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(kept.getKeptStyle(value));
    EXPECT_EQ(value, 0x1);
    EXPECT_TRUE(kept.getKeptStyleAndNotify(value));
    EXPECT_EQ(value, 0x8001);

    UIKeptAttributes none(nullptr);
    EXPECT_STREQ(none.getKeptText("just"), "");
    EXPECT_FALSE(none.getKeptString("just", text));
    value = 5;
    EXPECT_FALSE(none.getKeptStyle(value));
    EXPECT_EQ(value, 0);
}

// A view of a fixed frame whose references are a table.
class FixedScope : public ISizeExpressionScope {
public:
    void getOwnFrame(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override
    {
        x = 1, y = 2, width = 30, height = 40;
    }
    bool getReference(std::string_view prefix, std::string_view member, int32_t, int64_t& value) override
    {
        value = prefix == "big" ? INT_MAX : (prefix == "fail" ? 0 : 7);
        (void)member;
        return prefix != "fail";
    }
};

TEST(SkinSizeExpressions, EdgeCasesAsOneTable)
{
    struct Case {
        const char* text;
        URect expected;   // x, y, x + width, y + height
    };
    const Case cases[] = {
        {"10+2*3", URect(36, 0, 36, 0)},
        {"-5", URect(-5, 0, -5, 0)},
        {"-5+3", URect(-5, 0, -5, 0)},
        {"7/0", URect(7, 0, 7, 0)},
        {"1,,2", URect(1, 2, 1, 2)},
        {" 3 , 4 , 5 , 6 , 99", URect(3, 4, 8, 10)},
        {"10,10,width,40", URect(10, 10, 40, 50)},
        {"right,bottom,left,top", URect(31, 42, 32, 44)},
        {"unknown", URect(0, 0, 0, 0)},
        {"5--3", URect(2, 0, 2, 0)},
        {"12abc + 3", URect(15, 0, 15, 0)},
        {"7/2*2", URect(6, 0, 6, 0)},
        {"*+*", URect(0, 0, 0, 0)},
        {"x.y*2", URect(14, 0, 14, 0)},
        {"99999*99999", URect(INT_MAX, 0, INT_MAX, 0)},
        {"big.x+big.x,0,big.x", URect(INT_MAX, 0, INT_MAX, 0)},
        {"0-2147483647-2147483647", URect(INT_MIN, 0, INT_MIN, 0)},
        {"-99999999999", URect(INT_MIN, 0, INT_MIN, 0)},
    };
    for (const Case& c : cases) {
        FixedScope scope;
        URect rect(-9, -9, -9, -9);
        ASSERT_TRUE(evaluateSizeExpression(scope, c.text, rect, 0)) << c.text;
        EXPECT_EQ(rect, c.expected) << c.text;
    }
    FixedScope scope;
    URect rect;
    EXPECT_FALSE(evaluateSizeExpression(scope, "", rect, 0));
    EXPECT_FALSE(evaluateSizeExpression(scope, "1", rect, 11));
    EXPECT_TRUE(evaluateSizeExpression(scope, "1", rect, 10));
    EXPECT_FALSE(evaluateSizeExpression(scope, "1,fail.x", rect, 0));
}

// A template holding views, inside a skin whose definitions hold "rowheight".
class SizeExpressionTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = IPtr<FSkinNode>::adopt(new FSkinNode(nullptr));
        auto define = FTagNode::createNode(UIElement::kDefine);
        ASSERT_TRUE(define);
        define->setNodeName("rowheight");
        define->setAttribute("value", "22");
        m_root->getDefinitions()->addChild(define.get());
        m_template = FTagNode::createNode(UIElement::kTemplate);
        ASSERT_TRUE(m_template);
        m_root->getTemplates()->addChild(m_template.get());
    }

    FViewNode* addView(const char* name, const char* expression, const URect& frame = URect())
    {
        auto view = IPtr<FViewNode>::adopt(new FViewNode);
        view->setNodeName(name);
        view->setFrame(frame);
        view->setSizeExpression(expression);
        m_template->addChild(view.get());
        return view.get();
    }

    IPtr<FSkinNode> m_root;
    IPtr<FTagNode> m_template;
};

TEST_F(SizeExpressionTree, ReferencesResolveInDependencyOrder)
{
    FViewNode* below = addView("below", "0,other.bottom+4,other.width,def.rowheight");
    FViewNode* other = addView("other", "5,10,100,scheme.buttonheight");
    FViewNode* wide = addView("wide", "0,0,def.nosuch+scheme.nosuch+nobody.width,1");
    const int32_t buttonHeight = UScheme::currentScheme().getMetric(UScheme::findMetricItem("buttonheight"));

    EXPECT_TRUE(below->resolveFrame(0));
    EXPECT_TRUE(below->getSizeExpression().empty());
    EXPECT_TRUE(other->getSizeExpression().empty()) << "resolved first, as a dependency";
    EXPECT_EQ(other->getFrame(), URect(5, 10, 105, 10 + buttonHeight));
    EXPECT_EQ(below->getFrame(), URect(0, 14 + buttonHeight, 100, 14 + buttonHeight + 22));
    EXPECT_TRUE(wide->resolveFrame(0));
    EXPECT_EQ(wide->getFrame(), URect(0, 0, 0, 1));
}

TEST_F(SizeExpressionTree, ACycleEndsAfterTenLevels)
{
    FViewNode* first = addView("first", "second.right,0,10,10", URect(1, 1, 2, 2));
    FViewNode* second = addView("second", "first.right,0,10,10", URect(3, 3, 4, 4));
    EXPECT_TRUE(first->resolveFrame(0));
    // The evaluation ten levels down fails and keeps first's frame; from there each level up
    // stores what it found: second at level 9 reads first's right edge 2, and so on up to level 0.
    EXPECT_TRUE(first->getSizeExpression().empty());
    EXPECT_TRUE(second->getSizeExpression().empty());
    EXPECT_EQ(second->getFrame(), URect(82, 0, 92, 10));
    EXPECT_EQ(first->getFrame(), URect(92, 0, 102, 10));
}

TEST_F(SizeExpressionTree, DefinitionsNeedADocumentTree)
{
    auto loose = IPtr<FViewNode>::adopt(new FViewNode);
    URect rect;
    ASSERT_TRUE(evaluateSizeExpression(*loose, "def.rowheight,1", rect, 0));
    EXPECT_EQ(rect, URect(0, 1, 0, 1));
    FViewNode* inside = addView("inside", "def.rowheight");
    ASSERT_TRUE(evaluateSizeExpression(*inside, "def.rowheight", rect, 0));
    EXPECT_EQ(rect.left, 22);
}

} // namespace skinvalues_test
