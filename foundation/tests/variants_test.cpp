#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/attributevariant.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/cmtime.h"
#include "foundation/util/cmvariant.h"
#include "foundation/util/fpatternmatch.h"
#include "foundation/util/zykxmlnodesexpressionparser.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"

namespace variants_test {

using Orvantide::IPtr;

namespace {

CmVariant text(const char* t)
{
    return CmVariant(t); // borrowed: the literals outlive every use
}

std::string stringOf(const CmVariant& value)
{
    Orvantide::String s;
    if (!value.toString(s))
        return "<none>";
    return s.getText() ? s.getText() : "";
}

// A component object that is no CmObject, counting its references.
class ForeignObject : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        return Orvantide::answerInterface(iid, obj, this, {{Orvantide::FUnknown::iid, this}});
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++m_refs); }
    uint32_t release() override { return static_cast<uint32_t>(--m_refs); } // lives on the stack
    int32_t m_refs = 1;
};

} // namespace

TEST(Variant, ConvertsToNumbers)
{
    struct Case {
        CmVariant value;
        int64_t integer;
        double floating;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {text("12abc"), 12, 12.0},
        {text("abc"), 0, 0.0},
        {text(" -7.5e1x"), -7, -75.0},
        {text(nullptr), 0, 0.0},
        {CmVariant(2.75), 2, 2.75},
        {CmVariant(-2.75), -2, -2.75},
        {CmVariant(int64_t(1) << 40), int64_t(1) << 40, 1099511627776.0},
        {CmVariant(int32_t(-3)), -3, -3.0},
        {CmVariant(), 0, 0.0},
        {CmVariant(static_cast<CmObject*>(nullptr)), 0, 0.0},
        // Out of range doubles saturate instead of being undefined.
        {CmVariant(1e300), std::numeric_limits<int64_t>::max(), 1e300},
        {CmVariant(-1e300), std::numeric_limits<int64_t>::min(), -1e300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.getInt64(), c.integer) << stringOf(c.value);
        EXPECT_EQ(c.value.getFloat(), c.floating) << stringOf(c.value);
    }
    EXPECT_EQ(CmVariant(nan).getInt64(), 0);
}

TEST(Variant, PrintsItsValue)
{
    const IPtr<CmString> name = IPtr<CmString>::adopt(new CmString("kick"));
    const IPtr<CmObject> plain = IPtr<CmObject>::adopt(new CmObject);
    struct Case {
        CmVariant value;
        const char* expected;
    };
    const Case cases[] = {
        {CmVariant(2.75), "2.75"},
        {CmVariant(1.0 / 3.0), "0.33"},
        {CmVariant(int32_t(-5)), "-5"},
        {CmVariant(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {text("wav"), "wav"},
        {text(nullptr), ""},
        {CmVariant(static_cast<CmObject*>(name.get())), "kick"},
        {CmVariant(plain.get()), "<none>"},
        {CmVariant(static_cast<CmObject*>(nullptr)), "<none>"},
        {CmVariant(), "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringOf(c.value), c.expected);

    Orvantide::String untouched("before");
    EXPECT_FALSE(CmVariant().toString(untouched));
    EXPECT_STREQ(untouched.getText(), "before");
}

TEST(Variant, PrintsATimeAsDateAndTime)
{
    const IPtr<CmTime> time = IPtr<CmTime>::adopt(new CmTime(CmDate(14, 3, 2005), 13, 45, 10));
    Orvantide::String date;
    ASSERT_TRUE(time->date().format(date, CmDate::Style::kShortDate));
    Orvantide::String clock;
    time->formatTime(clock, false);
    const std::string expected = std::string(date.getText()) + " " + clock.getText();
    EXPECT_EQ(stringOf(CmVariant(static_cast<CmObject*>(time.get()))), expected);
}

TEST(Variant, ComparesAcrossKinds)
{
    const IPtr<CmString> a1 = IPtr<CmString>::adopt(new CmString("a"));
    const IPtr<CmString> a2 = IPtr<CmString>::adopt(new CmString("a"));
    struct Case {
        CmVariant left;
        CmVariant right;
        bool equal;
        int32_t order;
    };
    const Case cases[] = {
        {CmVariant(int32_t(3)), CmVariant(3.0), true, 0},
        {CmVariant(int32_t(3)), text("3"), true, 0},
        {CmVariant(int32_t(2)), text("2.0"), true, 0},
        {text("a"), text("A"), false, 1},
        {text("b"), text("a"), false, 1},
        {text("\xE9"), text("z"), false, 1}, // bytes compare unsigned
        {text(nullptr), text(""), true, 0},
        {CmVariant(), CmVariant(), true, 0},
        {CmVariant(), CmVariant(int32_t(0)), false, 0},
        {CmVariant(int32_t(0)), CmVariant(), false, 0},
        {CmVariant(int32_t(1)), text("x"), false, 1},
        {CmVariant(int64_t(1) << 60), CmVariant((int64_t(1) << 60) + 1), false, -1},
        {CmVariant(static_cast<CmObject*>(a1.get())), CmVariant(static_cast<CmObject*>(a2.get())), true, 0},
        {CmVariant(static_cast<CmObject*>(nullptr)), CmVariant(static_cast<CmObject*>(nullptr)), false, 0},
        {CmVariant(static_cast<CmObject*>(a1.get())), CmVariant(int32_t(0)), true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.left.isEqualVariant(c.right), c.equal) << stringOf(c.left) << " vs " << stringOf(c.right);
        EXPECT_EQ(c.left.compareVariant(c.right), c.order) << stringOf(c.left) << " vs " << stringOf(c.right);
    }
    // Through the object model, and the object model's rule for other classes.
    const CmVariant three(int32_t(3));
    const CmVariant threeText("3");
    EXPECT_TRUE(three.isEqual(&threeText));
    EXPECT_FALSE(three.isEqual(a1.get()));
}

TEST(Variant, OwnsWhatItCopies)
{
    char buffer[] = "drum";
    CmVariant borrowed(static_cast<const char*>(buffer));
    EXPECT_FALSE(borrowed.isOwned());
    CmVariant copy(borrowed);
    EXPECT_TRUE(copy.isOwned());
    borrowed.makeOwned();
    EXPECT_EQ(borrowed.getType(), CmVariant::kString | CmVariant::kOwned);
    buffer[0] = 'X';
    EXPECT_STREQ(copy.getString(), "drum");
    EXPECT_STREQ(borrowed.getString(), "drum");

    CmVariant self;
    self.setString("loop");
    self.setString(self.getString()); // its own text
    EXPECT_STREQ(self.getString(), "loop");

    // Objects are cloned into the copy, which then holds the only reference to the clone.
    const IPtr<CmString> name = IPtr<CmString>::adopt(new CmString("bass"));
    CmVariant holder(static_cast<CmObject*>(name.get()));
    {
        const IPtr<CmVariant> clone = IPtr<CmVariant>::adopt(static_cast<CmVariant*>(holder.clone()));
        CmObject* cloned = clone->getObject("CmString");
        ASSERT_NE(cloned, nullptr);
        EXPECT_NE(cloned, name.get());
        EXPECT_TRUE(clone->isOwned());
        EXPECT_EQ(cloned->getRefCount(), 1);
        EXPECT_TRUE(clone->isEqualVariant(holder));
    }
    EXPECT_EQ(holder.getObject("UValue"), nullptr);
    EXPECT_EQ(name->getRefCount(), 1);
}

TEST(Variant, WrapsForeignInterfacesAndBorrowsObjects)
{
    ForeignObject foreign;
    {
        CmVariant value(static_cast<Orvantide::FUnknown*>(&foreign));
        EXPECT_EQ(value.getType(), CmVariant::kObject | CmVariant::kOwned);
        auto* wrapper = castTo<CmDelegatingUnknown>(value.getObject("CmDelegatingUnknown"));
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->getDelegate(), &foreign);
        EXPECT_EQ(foreign.m_refs, 2);
    }
    EXPECT_EQ(foreign.m_refs, 1);

    const IPtr<CmString> name = IPtr<CmString>::adopt(new CmString("x"));
    CmVariant value(static_cast<Orvantide::FUnknown*>(name.get()));
    EXPECT_EQ(value.getType(), CmVariant::kObject);
    EXPECT_EQ(value.getObject("CmString"), name.get());
    EXPECT_EQ(name->getRefCount(), 1);

    CmVariant none(static_cast<Orvantide::FUnknown*>(nullptr));
    EXPECT_EQ(none.getType(), CmVariant::kObject);
    EXPECT_EQ(none.getObject("CmObject"), nullptr);
}

TEST(Variant, ConvertsToAndFromAttributeVariants)
{
    const IPtr<CmString> name = IPtr<CmString>::adopt(new CmString("pad"));
    AttributeVariant out;
    CmVariant(int64_t(-9)).toAttributeVariant(out);
    EXPECT_EQ(out.getType(), AttributeVariant::kInteger);
    EXPECT_EQ(out.getInt(), -9);
    CmVariant(0.5).toAttributeVariant(out);
    EXPECT_EQ(out.getType(), AttributeVariant::kFloat);
    EXPECT_EQ(out.getFloat(), 0.5);
    const CmVariant textValue("snare");
    textValue.toAttributeVariant(out);
    EXPECT_EQ(out.getType(), AttributeVariant::kString);
    EXPECT_EQ(out.getString(), textValue.getString()); // the same pointer
    CmVariant(static_cast<CmObject*>(name.get())).toAttributeVariant(out);
    EXPECT_EQ(out.getType(), AttributeVariant::kObject);
    EXPECT_EQ(name->getRefCount(), 1);
    CmVariant().toAttributeVariant(out);
    EXPECT_EQ(out.getType(), 0);

    // A null object leaves the target as it was; an empty variant clears it.
    out.setInt(4);
    CmVariant(static_cast<CmObject*>(nullptr)).assignToAttributeVariant(out);
    EXPECT_EQ(out.getInt(), 4);
    CmVariant().assignToAttributeVariant(out);
    EXPECT_EQ(out.getType(), 0);

    AttributeVariant in;
    in.setOwnedString("hat");
    CmVariant back(in);
    in.clear();
    EXPECT_TRUE(back.isOwned());
    EXPECT_STREQ(back.getString(), "hat");
    in.setFloat(1.25);
    back.fromAttributeVariant(in);
    EXPECT_EQ(back.getType(), CmVariant::kFloat);
    EXPECT_EQ(back.getFloat(), 1.25);
    in.setObject(name.get());
    back.fromAttributeVariant(in);
    EXPECT_EQ(back.getObject("CmString"), name.get());
    in.clear();
    back.fromAttributeVariant(in);
    EXPECT_TRUE(back.isEmpty());
}

TEST(Variant, WritesIntoValues)
{
    const auto intValue = IPtr<UIntValue>::adopt(new UIntValue(-100, 100));
    CmVariant(int64_t(42)).assignToValue(*intValue);
    EXPECT_EQ(intValue->getValue(), 42);
    CmVariant(-7.9).assignToValue(*intValue);
    EXPECT_EQ(intValue->getValue(), -7);

    const auto floatValue = IPtr<UFloatValue>::adopt(new UFloatValue(0.0f, 10.0f));
    CmVariant(2.5).assignToValue(*floatValue);
    EXPECT_EQ(floatValue->getFloat(), 2.5f);

    const auto stringValue = IPtr<UStringValue>::adopt(new UStringValue("old"));
    CmVariant("new").assignToValue(*stringValue);
    EXPECT_STREQ(stringValue->getText().getText(), "new");
    CmVariant().assignToValue(*stringValue);
    EXPECT_STREQ(stringValue->getText().getText() ? stringValue->getText().getText() : "", "");
}

TEST(Variant, StoresAndRestoresAttributes)
{
    struct Case {
        CmVariant value;
        uint16_t restoredType;
    };
    const Case cases[] = {
        {CmVariant(int64_t(-123456789012)), CmVariant::kInteger},
        {CmVariant(0.125), CmVariant::kFloat},
        {CmVariant("tom"), CmVariant::kString | CmVariant::kOwned},
        {CmVariant(), CmVariant::kEmpty},
    };
    for (const auto& c : cases) {
        const auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
        CmVariant source(c.value);
        ASSERT_TRUE(source.storeAttributes(*attributes));
        CmVariant restored(3.0);
        ASSERT_TRUE(restored.restoreAttributes(*attributes));
        EXPECT_EQ(restored.getType(), c.restoredType) << stringOf(c.value);
        EXPECT_TRUE(restored.isEqualVariant(c.value)) << stringOf(c.value);
        if (c.value.getKind() == CmVariant::kString) {
            EXPECT_NE(restored.getString(), source.getString());
        }
    }

    // An object comes back holding a reference of its own.
    const IPtr<CmString> name = IPtr<CmString>::adopt(new CmString("ride"));
    {
        const auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
        CmVariant source(static_cast<CmObject*>(name.get()));
        ASSERT_TRUE(source.storeAttributes(*attributes));
        CmVariant restored;
        ASSERT_TRUE(restored.restoreAttributes(*attributes));
        EXPECT_EQ(restored.getType(), CmVariant::kObject | CmVariant::kOwned);
        EXPECT_EQ(restored.getObject("CmString"), name.get());
        EXPECT_EQ(name->getRefCount(), 2);
    }
    EXPECT_EQ(name->getRefCount(), 1);

    const auto empty = IPtr<FAttributes>::adopt(new FAttributes);
    CmVariant restored(int32_t(5));
    EXPECT_FALSE(restored.restoreAttributes(*empty));
    EXPECT_TRUE(restored.isEmpty());

    // A type word from outside that names no kind is read as an integer.
    const auto odd = IPtr<FAttributes>::adopt(new FAttributes);
    odd->setInt64("type", 0x1B);
    odd->setInt64("lValue", 77);
    ASSERT_TRUE(restored.restoreAttributes(*odd));
    EXPECT_EQ(restored.getKind(), CmVariant::kInteger);
    EXPECT_EQ(restored.getInt64(), 77);
}

TEST(Variant, SurvivesABinaryArchiveRoundTrip)
{
    CmVariant source("shaker");
    const auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(source.storeAttributes(*attributes));
    const auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FObjectArchive writer(stream.get(), true);
        ASSERT_TRUE(writer.writeObject(attributes.get()));
        ASSERT_EQ(writer.getError(), 0);
    }
    stream->rewind();
    FObjectArchive reader(stream.get(), false);
    const auto read = reader.readObject("FAttributes");
    ASSERT_NE(read.get(), nullptr);
    CmVariant restored;
    ASSERT_TRUE(restored.restoreAttributes(*castTo<FAttributes>(read.get())));
    EXPECT_STREQ(restored.getString(), "shaker");
    EXPECT_TRUE(restored.isOwned());
}

// ---- expressions ----

namespace {

CmVariant evaluate(const char* expression)
{
    ZYKXmlNodes::ExpressionParser parser;
    const char* cursor = expression;
    const auto root = parser.parse(cursor);
    CmVariant result;
    if (root)
        root->evaluate(result, nullptr);
    else
        result.setString("<no tree>");
    return result;
}

// A stand-in for the files library's wildcard matcher: a leading '*' takes any start.
bool suffixMatcher(const char* pattern, const char* text)
{
    if (pattern[0] != '*')
        return std::strcmp(pattern, text) == 0;
    const size_t n = std::strlen(pattern + 1);
    const size_t m = std::strlen(text);
    return m >= n && std::strcmp(text + m - n, pattern + 1) == 0;
}

} // namespace

TEST(Expression, EvaluatesLeftToRight)
{
    struct Case {
        const char* expression;
        const char* printed; // toString of the result, "<none>" for the empty variant
        uint16_t kind;
    };
    const Case cases[] = {
        {"1 + 2", "3.00", CmVariant::kFloat},
        {"1 + 2 * 3", "9.00", CmVariant::kFloat},   // no precedence
        {"1 + (2 * 3)", "7.00", CmVariant::kFloat}, // brackets group
        {"[10 - 4] / {1 + 1}", "3.00", CmVariant::kFloat},
        {"5 / 0", "0.00", CmVariant::kFloat},
        {"7 -2", "5.00", CmVariant::kFloat},
        {"3 > 2", "1", CmVariant::kInteger},
        {"2 > 3", "0", CmVariant::kInteger},
        {"b < a", "0", CmVariant::kInteger},
        {"3 == 3.0", "1", CmVariant::kInteger},
        {"a == A", "0", CmVariant::kInteger},
        {"a != A", "1", CmVariant::kInteger},
        {"1 && 0", "0", CmVariant::kInteger},
        {"2 && 3", "1", CmVariant::kInteger},
        {"0 || 4", "1", CmVariant::kInteger},
        {"0 || 0", "0", CmVariant::kInteger},
        {"a . b", "ab", CmVariant::kString},
        {"a.b", "a.b", CmVariant::kString}, // one operand
        {"1 . 2.5", "12.50", CmVariant::kString},
        {"\"two words\" . \"(x)\"", "two words(x)", CmVariant::kString},
        {"\"say \\\"hi\\\"\"", "say \"hi\"", CmVariant::kString},
        {"(1 + 2) . !", "<none>", CmVariant::kEmpty}, // "!" is an unknown operator
        {"x . \"\"", "x", CmVariant::kString},
        {"KICK.wav =~ kick.WAV", "1", CmVariant::kInteger}, // without a matcher: whole text, any case
        {"kick.wav =~ \"*.wav\"", "0", CmVariant::kInteger},
        {"42", "42", CmVariant::kInteger},
        {"1 ?? 2", "<none>", CmVariant::kEmpty}, // unknown operator
        {"1 +", "<none>", CmVariant::kEmpty},    // missing operand
        {"1 2", "<none>", CmVariant::kEmpty},    // "2" stands where an operator belongs
    };
    for (const auto& c : cases) {
        const CmVariant result = evaluate(c.expression);
        EXPECT_EQ(stringOf(result), c.printed) << c.expression;
        EXPECT_EQ(result.getKind(), c.kind) << c.expression;
    }
}

TEST(Expression, MatchesThroughTheRegisteredMatcher)
{
    const FPatternMatcher before = setPatternMatcher(&suffixMatcher);
    EXPECT_EQ(evaluate("kick.wav =~ \"*.wav\"").getInt64(), 1);
    EXPECT_EQ(evaluate("kick.aif =~ \"*.wav\"").getInt64(), 0);
    // Only texts are matched: a number on either side counts as the empty text.
    EXPECT_EQ(evaluate("5 =~ 5").getInt64(), 1);
    EXPECT_EQ(evaluate("5 =~ x5").getInt64(), 0);
    setPatternMatcher(before);
    EXPECT_TRUE(matchPattern(nullptr, ""));
    EXPECT_FALSE(matchPattern("a", nullptr));
}

TEST(Expression, RefusesBracketsNestedTooDeep)
{
    const std::string deep = std::string(1000, '(') + "1" + std::string(1000, ')');
    EXPECT_STREQ(evaluate(deep.c_str()).getString(), "<no tree>");
    const std::string fine = std::string(100, '(') + "1 + 1" + std::string(100, ')');
    EXPECT_EQ(evaluate(fine.c_str()).getFloat(), 2.0);

    ZYKXmlNodes::ExpressionParser parser;
    const char* empty = "   ";
    EXPECT_EQ(parser.parse(empty), nullptr);
    const char* none = nullptr;
    EXPECT_EQ(parser.parse(none), nullptr);
}

TEST(Expression, BaseNodesEvaluateValuesDirectly)
{
    struct Case {
        CmVariant left;
        int32_t kind;
        CmVariant right;
        double expected;
    };
    const Case cases[] = {
        {CmVariant(int32_t(2)), FOperationNode<CmVariant>::kAdd, CmVariant(3.5), 5.5},
        {text("8"), FOperationNode<CmVariant>::kMultiply, CmVariant(int32_t(2)), 16.0},
        {CmVariant(int32_t(1)), FOperationNode<CmVariant>::kLess, text("x"), 0.0},
        {CmVariant(int32_t(1)), FOperationNode<CmVariant>::kNone, CmVariant(int32_t(1)), 0.0},
        {CmVariant(int32_t(1)), 99, CmVariant(int32_t(1)), 0.0},
    };
    for (const auto& c : cases) {
        const FOperationNode<CmVariant> node(c.left, c.kind, c.right);
        CmVariant result;
        node.evaluate(result, nullptr);
        EXPECT_EQ(result.getFloat(), c.expected) << c.kind;
    }
    // The base gives 0 for a missing operand where the description parser gives the empty variant.
    FOperationNode<CmVariant> lonely(FOperationNode<CmVariant>::kAdd);
    CmVariant result;
    lonely.evaluate(result, nullptr);
    EXPECT_EQ(result.getKind(), CmVariant::kInteger);
}

}  // namespace variants_test
