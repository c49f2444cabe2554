#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/cmdate.h"
#include "foundation/value/gcommandvalue.h"
#include "foundation/value/ucolorvalue.h"
#include "foundation/value/udatevalue.h"
#include "foundation/value/ufloattransformvalue.h"
#include "foundation/value/uintdefvalue.h"
#include "foundation/value/urationalvalue.h"
#include "foundation/value/urecentstringlistvalue.h"
#include "foundation/value/usecondsvalue.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uyesnovalue.h"

namespace valuekinds_test {

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

void deliver()
{
    FDependencies::instance()->deliverDeferredChanges();
}

// Counts what reaches it as a target (sendChange) and as a dependent (update).
class Counter : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        lastSender = sender;
        if (message == 1)
            ++updates;
    }
    int32_t updates = 0;
    CmObject* lastSender = nullptr;
};

// A value that is a dependent's witness for the time of a test.
class Dependent {
public:
    explicit Dependent(CmObject* object) : m_object(object) { m_object->addDependent(&counter); }
    ~Dependent() { m_object->removeDependent(&counter); }
    Counter counter;

private:
    CmObject* m_object;
};

std::string textOf(const UValue& value)
{
    FString text;
    value.toString(text);
    return text.getText();
}

std::string bytesOf(const Orvantide::TUID iid)
{
    return std::string(reinterpret_cast<const char*>(iid), 16);
}

// Writes with one archive, then reads with a fresh one over the same bytes.
class ArchiveRoundTrip {
public:
    ArchiveRoundTrip() : m_stream(new FMemoryStream) {}
    ~ArchiveRoundTrip() { m_stream->releaseReference(); }

    bool write(CmObject& object)
    {
        FObjectArchive writer(m_stream, true);
        return object.writeObject(writer);
    }
    bool read(CmObject& object)
    {
        m_stream->rewind();
        FObjectArchive reader(m_stream, false);
        return object.readObject(reader);
    }
    bool readBytes(CmObject& object, const std::vector<uint8_t>& bytes)
    {
        auto* stream = new FMemoryStream;
        EXPECT_EQ(stream->write(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
        stream->rewind();
        bool ok = false;
        {
            FObjectArchive reader(stream, false);
            ok = object.readObject(reader);
        }
        stream->releaseReference();
        return ok;
    }
    FMemoryStream& stream() { return *m_stream; }

private:
    FMemoryStream* m_stream;
};

} // namespace

// --- integer values: bounds and limits

TEST(IntValue, BoundsMoveTogetherAndTheStateFollows)
{
    enum Op { kSetMin, kSetMax, kSet };
    struct Case {
        const char* what;
        Op op;
        int32_t argument;
        int32_t minimum, maximum, state;
        bool announces;
    };
    // Each starts from 0..10 at 8.
    const Case cases[] = {
        {"lower maximum clamps the state", kSetMax, 5, 0, 5, 5, true},
        {"minimum above the range", kSetMin, 20, 20, 20, 20, true},
        {"maximum below the minimum lowers the minimum", kSetMax, -5, -5, -5, -5, true},
        {"lower minimum keeps the state", kSetMin, -3, -3, 10, 8, true},
        {"same maximum does nothing", kSetMax, 10, 0, 10, 8, false},
        {"same minimum does nothing", kSetMin, 0, 0, 10, 8, false},
        {"state above the maximum", kSet, 99, 0, 10, 10, true},
        {"state below the minimum", kSet, -7, 0, 10, 0, true},
        {"same state announces nothing", kSet, 8, 0, 10, 8, false},
    };
    for (const auto& c : cases) {
        UIntValue value(0, 10);
        value.setValue(8);
        deliver();
        Dependent dependent(&value);
        if (c.op == kSetMin)
            value.setMin(c.argument);
        else if (c.op == kSetMax)
            value.setMax(c.argument);
        else
            value.setValue(c.argument);
        deliver();
        EXPECT_EQ(value.getMin(), c.minimum) << c.what;
        EXPECT_EQ(value.getMax(), c.maximum) << c.what;
        EXPECT_EQ(value.getValue(), c.state) << c.what;
        EXPECT_LE(value.getMin(), value.getMax()) << c.what;
        EXPECT_EQ(dependent.counter.updates > 0, c.announces) << c.what;
    }
}

TEST(IntValue, NormalizedPositionsRoundWhilePlainValuesTruncate)
{
    struct Case {
        int32_t minimum, maximum;
        float x;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 3, 0.5f, 2},   {0, 10, 1.0f, 10}, {-10, 10, 0.25f, -5}, {0, 1, 0.49f, 0},
        {0, 1, 0.5f, 1},   {0, 100, 0.0f, 0}, {kIntMin, kIntMax, 1.0f, kIntMax},
    };
    for (const auto& c : cases) {
        UIntValue value(c.minimum, c.maximum);
        value.setNormalized(c.x);
        EXPECT_EQ(value.getValue(), c.expected) << c.minimum << ".." << c.maximum << " at " << c.x;
    }
    UValue plain;
    plain.setNormalized(0.5f);
    EXPECT_EQ(plain.getValue(), 0);

    UIntValue value(0, 4);
    value.setValue(1);
    EXPECT_FLOAT_EQ(value.getInterface()->getNormalized(), 0.25f);
    EXPECT_EQ(textOf(value), "1");
}

// --- arithmetic text entry

TEST(TextEntry, IntegerArithmetic)
{
    struct Case {
        const char* text;
        int32_t expected; // from the state 10
    };
    const Case cases[] = {
        {"12", 12}, {"5+", 15},  {"5-", 5},   {"2*", 20},   {"4/", 2},    {"0/", 10},  {"1,5", 1},
        {"-3", -3}, {"abc", 0},  {"", 0},     {"2.9+", 12}, {"1,5*", 15}, {"3/", 3},   {" 7", 7},
        {"-4/", 10 / -4}, {"1e3", 1000}, {"9999", 1000}, {"nan", 0},
    };
    for (const auto& c : cases) {
        UIntValue value(-1000, 1000);
        value.setValue(10);
        Counter target;
        value.setTarget(&target, 3, false);
        value.getInterface()->setString(c.text);
        EXPECT_EQ(value.getValue(), c.expected) << '"' << c.text << '"';
        // Entry always sends, also when the state stays.
        EXPECT_EQ(target.updates, 1) << '"' << c.text << '"';
    }
}

TEST(TextEntry, IntegerArithmeticSaturates)
{
    UIntValue value(kIntMin, kIntMax);
    value.setValue(2000000000);
    value.getInterface()->setString("2*");
    EXPECT_EQ(value.getValue(), kIntMax);
    value.getInterface()->setString("1e20-");
    EXPECT_EQ(value.getValue(), kIntMin);
    value.getInterface()->setString("1e30");
    EXPECT_EQ(value.getValue(), kIntMax);
}

TEST(TextEntry, FloatArithmetic)
{
    struct Case {
        const char* text;
        float expected; // from the state 10
    };
    const Case cases[] = {
        {"1,5", 1.5f}, {"2.5+", 12.5f}, {"4/", 2.5f}, {"0/", 10.0f}, {"2*", 20.0f},
        {"0.5-", 9.5f}, {"x", 0.0f},    {"5000", 1000.0f}, {"-5000", -1000.0f}, {"nan", 0.0f},
    };
    for (const auto& c : cases) {
        UFloatValue value(-1000.0f, 1000.0f);
        value.setFloat(10.0f);
        Counter target;
        value.setTarget(&target, 0, false);
        value.getInterface()->setString(c.text);
        EXPECT_FLOAT_EQ(value.getFloat(), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(target.updates, 1) << '"' << c.text << '"';
    }
}

// --- float values

TEST(FloatValue, ShowsItsDecimals)
{
    struct Case {
        int32_t decimals;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {4, 1.5f, "1.5000"},  {2, 3.14159f, "3.14"}, {0, 7.6f, "8"},     {-1, 2.5f, "2.5"},
        {-1, 3.0f, "3"},      {-1, 2.05f, "2.05"},    {-1, 0.5f, "0.5"},  {-1, 12.0f, "12"},
        {1, -0.04f, "0.0"},   {2, -0.001f, "0.00"},   {0, -0.4f, "0"},    {-1, -0.001f, "0"},
        {1, -1.26f, "-1.3"},  {-1, -2.5f, "-2.5"},    {100, 0.5f, "0.5000000000000000"},
    };
    for (const auto& c : cases) {
        UFloatValue value(-100.0f, 100.0f);
        value.setDecimals(c.decimals);
        value.setFloat(c.value);
        EXPECT_EQ(textOf(value), c.text) << c.value << " with " << c.decimals << " decimals";
    }
}

TEST(FloatValue, StepsByItsDecimals)
{
    struct Case {
        int32_t decimals;
        float step;
    };
    const Case cases[] = {{1, 0.1f}, {2, 0.01f}, {-1, 0.01f}, {4, 1.0f}, {0, 1.0f}, {3, 1.0f}};
    for (const auto& c : cases) {
        UFloatValue value(0.0f, 10.0f);
        value.setDecimals(c.decimals);
        value.setFloat(5.0f);
        Counter target;
        value.setTarget(&target, 0, false);
        value.increment();
        EXPECT_FLOAT_EQ(value.getFloat(), 5.0f + c.step) << c.decimals;
        value.decrement();
        value.decrement();
        EXPECT_FLOAT_EQ(value.getFloat(), 5.0f + c.step - c.step - c.step) << c.decimals;
        EXPECT_EQ(target.updates, 3);
    }
    UFloatValue top(0.0f, 1.0f);
    top.setFloat(1.0f);
    top.increment();
    EXPECT_FLOAT_EQ(top.getFloat(), 1.0f);
}

TEST(FloatValue, BoundsStayOrderedAndIgnoreNaN)
{
    UFloatValue value(0.0f, 10.0f);
    value.setFloat(8.0f);
    value.setMaxFloat(-5.0f);
    EXPECT_FLOAT_EQ(value.getMinFloat(), -5.0f);
    EXPECT_FLOAT_EQ(value.getMaxFloat(), -5.0f);
    EXPECT_FLOAT_EQ(value.getFloat(), -5.0f);

    value.setMinFloat(2.0f);
    EXPECT_FLOAT_EQ(value.getMaxFloat(), 2.0f);
    EXPECT_FLOAT_EQ(value.getFloat(), 2.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    value.setMaxFloat(nan);
    value.setMinFloat(nan);
    EXPECT_FLOAT_EQ(value.getMinFloat(), 2.0f);
    EXPECT_FLOAT_EQ(value.getMaxFloat(), 2.0f);
    value.setMaxFloat(4.0f);
    value.setFloat(nan);
    EXPECT_FLOAT_EQ(value.getFloat(), 2.0f);

    // The integer face truncates toward zero.
    UFloatValue negative(-10.0f, 10.0f);
    negative.setFloat(-2.7f);
    EXPECT_EQ(negative.getValue(), -2);
    EXPECT_EQ(negative.getMin(), -10);
    negative.setValue(3);
    EXPECT_FLOAT_EQ(negative.getFloat(), 3.0f);
    negative.setNormalized(0.75f);
    EXPECT_FLOAT_EQ(negative.getFloat(), 5.0f);
    EXPECT_FLOAT_EQ(negative.getInterface()->getNormalized(), 0.75f);
}

TEST(FloatValue, CopiesFractionsByTheirQuotient)
{
    struct Case {
        int32_t numerator, denominator;
        float expected;
    };
    const Case cases[] = {{7, 2, 3.5f}, {3, 4, 0.75f}, {-1, 8, -0.125f}, {5, 1, 5.0f}};
    for (const auto& c : cases) {
        URationalValue fraction;
        ASSERT_TRUE(fraction.setRational(c.numerator, c.denominator));
        UFloatValue value(-10.0f, 10.0f);
        Counter target;
        value.setTarget(&target, 0, false);
        value.copyValue(&fraction);
        EXPECT_FLOAT_EQ(value.getFloat(), c.expected) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(target.updates, 1);
    }
    UFloatValue value(-10.0f, 10.0f);
    UFloatValue other(-10.0f, 10.0f);
    other.setFloat(2.25f);
    value.copyValue(&other);
    EXPECT_FLOAT_EQ(value.getFloat(), 2.25f);
    UIntValue whole(0, 10);
    whole.setValue(7);
    value.copyValue(&whole);
    EXPECT_FLOAT_EQ(value.getFloat(), 7.0f);
}

TEST(FloatValue, DefaultsAndReset)
{
    UFloatValue plain;
    EXPECT_FALSE(plain.getInterface()->resetToDefault());

    UFloatDefValue value(0.0f, 10.0f, 2.5f);
    value.setFloat(6.0f);
    Counter target;
    value.setTarget(&target, 0, false);
    float number = 0.0f;
    EXPECT_TRUE(value.getInterface()->getDefaultFloat(&number));
    EXPECT_FLOAT_EQ(number, 2.5f);
    int32_t whole = 0;
    EXPECT_TRUE(value.getDefault(&whole));
    EXPECT_EQ(whole, 2);
    EXPECT_TRUE(value.getInterface()->resetToDefault());
    EXPECT_FLOAT_EQ(value.getFloat(), 2.5f);
    EXPECT_EQ(target.updates, 1);
    EXPECT_TRUE(value.getInterface()->resetToDefault()); // at the default already: nothing sent
    EXPECT_EQ(target.updates, 1);

    UIntDefValue integer(0, 10, 4);
    EXPECT_TRUE(integer.getInterface()->resetToDefault());
    EXPECT_EQ(integer.getValue(), 4);
}

TEST(FloatValue, DecimalsThroughTheComponentInterface)
{
    UFloatValue value;
    void* found = nullptr;
    ASSERT_EQ(value.queryInterface(Orvantide::IFloatValue::iid, &found), Orvantide::kResultOk);
    auto* floatValue = static_cast<Orvantide::IFloatValue*>(found);
    EXPECT_EQ(floatValue->getDecimals(), 4);
    floatValue->setDecimals(1);
    EXPECT_EQ(value.getDecimals(), 1);
    EXPECT_EQ(value.getRefCount(), 2);
    floatValue->release();
    EXPECT_EQ(value.getInterface()->getValueType(), 2);
}

namespace {

// Plain = 10^(normalized × 3), so 0..1 maps to 1..1000.
class PowerTransform : public IValueTransform {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++references); }
    uint32_t release() override { return static_cast<uint32_t>(--references); }
    float plainToNormalized(float plain) override { return std::log10(plain) / 3.0f; }
    float normalizedToPlain(float normalized) override { return std::pow(10.0f, normalized * 3.0f); }
    int32_t references = 1;
};

} // namespace

TEST(FloatTransformValue, NormalizedFormPassesThroughTheTransform)
{
    PowerTransform transform;
    {
        auto* value = new UFloatTransformValue;
        EXPECT_TRUE(value->isA("UFloatDefValue"));
        void* found = nullptr;
        ASSERT_EQ(value->queryInterface(IValueTransformHolder::iid, &found), Orvantide::kResultOk);
        auto* holder = static_cast<IValueTransformHolder*>(found);
        holder->setTransform(&transform);
        EXPECT_EQ(holder->getTransform(), &transform);
        holder->release();
        EXPECT_EQ(transform.references, 2);
        EXPECT_FLOAT_EQ(value->getMinFloat(), 1.0f);
        EXPECT_FLOAT_EQ(value->getMaxFloat(), 1000.0f);

        value->getInterface()->setNormalized(2.0f / 3.0f, false);
        EXPECT_NEAR(value->getFloat(), 100.0f, 0.01f);
        EXPECT_NEAR(value->getInterface()->getNormalized(), 2.0f / 3.0f, 1e-5f);

        CmObject* copy = value->clone();
        EXPECT_EQ(transform.references, 3);
        copy->releaseReference();
        EXPECT_EQ(transform.references, 2);
        value->releaseReference();
    }
    EXPECT_EQ(transform.references, 1);

    UFloatTransformValue plain;
    plain.setNormalized(0.25f);
    EXPECT_FLOAT_EQ(plain.getFloat(), 0.25f);
}

// --- fractions

TEST(RationalValue, PacksIntoTheWholeNumberForm)
{
    struct Case {
        int32_t numerator, denominator;
        uint32_t packed;
        const char* text;
    };
    const Case cases[] = {
        {3, 4, 0x30004u, "3/4"},       {-3, 4, 0xFFFD0004u, "-3/4"},  {1, 1, 0x10001u, "1/1"},
        {0, 0, 0x10001u, "1/1"},       {5, 0, 0x50001u, "5/1"},       {0, 7, 0x10007u, "1/7"},
        {7, 0x7FFF, 0x77FFFu, "7/32767"}, {-32768, 3, 0x80000003u, "-32768/3"},
    };
    for (const auto& c : cases) {
        URationalValue value;
        ASSERT_TRUE(value.setRational(c.numerator, c.denominator));
        EXPECT_EQ(static_cast<uint32_t>(value.getValue()), c.packed) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(textOf(value), c.text);
        URationalValue unpacked;
        unpacked.setValue(static_cast<int32_t>(c.packed));
        EXPECT_EQ(unpacked.getNumerator(), value.getNumerator()) << c.text;
        EXPECT_EQ(unpacked.getDenominator(), value.getDenominator()) << c.text;
    }
}

TEST(RationalValue, RefusesDenominatorsThatCannotBePacked)
{
    URationalValue value;
    ASSERT_TRUE(value.setRational(3, 4));
    Dependent dependent(&value);
    for (int32_t bad : {-1, -4, 0x8000, kIntMax, kIntMin}) {
        EXPECT_FALSE(value.setRational(5, bad)) << bad;
        value.setDenominator(bad);
        EXPECT_EQ(value.getNumerator(), 3);
        EXPECT_EQ(value.getDenominator(), 4);
    }
    deliver();
    EXPECT_EQ(dependent.counter.updates, 0);
    EXPECT_EQ(value.getValue(), 0x30004);
}

TEST(RationalValue, PositiveOnlyAndSteps)
{
    URationalValue value;
    value.setOptions(URationalValue::kPositiveOnly);
    ASSERT_TRUE(value.setRational(-3, 4));
    EXPECT_EQ(value.getNumerator(), 1);
    EXPECT_EQ(value.getDenominator(), 4);

    Counter target;
    value.setTarget(&target, 0, false);
    value.increment();
    EXPECT_EQ(value.getNumerator(), 2);
    value.decrement();
    value.decrement(); // 0 becomes 1
    EXPECT_EQ(value.getNumerator(), 1);
    EXPECT_EQ(target.updates, 3);
    EXPECT_EQ(value.getMin(), 0);
    EXPECT_EQ(value.getMax(), 100);
    value.setMax(5);
    EXPECT_EQ(value.getMax(), 100);
}

TEST(RationalValue, TextEntry)
{
    struct Case {
        const char* text;
        int32_t numerator, denominator;
    };
    const Case cases[] = {
        {"3/4", 3, 4}, {"5", 5, 1},   {"1,5/2", 1, 2}, {"6/2,5", 6, 2}, {"x/y", 1, 1},
        {"3/0", 3, 1}, {"-3/4", -3, 4}, {"", 1, 1},    {"3/-4", 2, 5},  {"7/99999", 2, 5},
    };
    for (const auto& c : cases) {
        URationalValue value;
        ASSERT_TRUE(value.setRational(2, 5));
        value.getInterface()->setString(c.text);
        EXPECT_EQ(value.getNumerator(), c.numerator) << '"' << c.text << '"';
        EXPECT_EQ(value.getDenominator(), c.denominator) << '"' << c.text << '"';
    }
}

// --- texts

TEST(StringValue, StoresChangedTextsAndSends)
{
    UStringValue value("abc");
    EXPECT_EQ(value.getValue(), 1);
    Dependent dependent(&value);
    value.setText("abc");
    deliver();
    EXPECT_EQ(dependent.counter.updates, 0);
    Counter target;
    value.setTarget(&target, 0, false);
    value.getInterface()->setString("xyz");
    deliver();
    EXPECT_EQ(textOf(value), "xyz");
    EXPECT_EQ(dependent.counter.updates, 1);
    EXPECT_EQ(target.updates, 1);
    value = "";
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(value.getInterface()->getValueType(), 3);

    UStringValue other("copied");
    UIntValue notText(0, 5);
    value.copyValue(&notText);
    EXPECT_EQ(textOf(value), "");
    value.copyValue(&other);
    EXPECT_EQ(textOf(value), "copied");
    EXPECT_EQ(target.updates, 2);
}

TEST(StringValue, ArchiveAndAttributes)
{
    UStringValue value("some text");
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.write(value));
    EXPECT_EQ(archive.stream().getSize(), 4 + 10);
    UStringValue read;
    ASSERT_TRUE(archive.read(read));
    EXPECT_EQ(textOf(read), "some text");

    // A length beyond what the input holds leaves the text as it was.
    UStringValue kept("kept");
    EXPECT_FALSE(archive.readBytes(kept, {0x00, 0x10, 0x00, 0x00, 'a', 'b'}));
    EXPECT_EQ(textOf(kept), "kept");

    auto* attributes = new FAttributes;
    EXPECT_TRUE(value.storeAttributes(*attributes));
    UStringValue restored;
    EXPECT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_EQ(textOf(restored), "some text");
    attributes->releaseReference();
}

// --- string lists

TEST(StringListValue, EditingTheListKeepsTheRangeAndSelection)
{
    const char* texts[] = {"beta", "delta", nullptr};
    UStringListValue list(texts);
    EXPECT_EQ(list.getFlags() & 0xF, 3u);
    EXPECT_EQ(list.getMin(), 0);
    EXPECT_EQ(list.getMax(), 1);
    list.setValue(1);
    EXPECT_EQ(textOf(list), "delta");

    list.prependItem("alpha");
    EXPECT_EQ(list.getValue(), 2);
    EXPECT_EQ(textOf(list), "delta");
    list.insertItemSorted("charlie");
    list.insertItemSorted("zulu");
    const std::vector<std::string> expected = {"alpha", "beta", "charlie", "delta", "zulu"};
    ASSERT_EQ(list.countItems(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(list.getItemText(i), expected[static_cast<size_t>(i)]);
    EXPECT_EQ(list.getMax(), 4);
    EXPECT_EQ(list.getItemText(5), nullptr);
    EXPECT_EQ(list.getItemText(-1), nullptr);

    EXPECT_FALSE(list.insertItemAt(-1, "x"));
    EXPECT_FALSE(list.insertItemAt(6, "x"));
    EXPECT_TRUE(list.insertItemAt(5, "end"));
    EXPECT_FALSE(list.removeItemAt(6));
    EXPECT_TRUE(list.removeItemAt(5));
    EXPECT_EQ(list.getMax(), 4);

    Counter target;
    list.setTarget(&target, 0, false);
    list.getInterface()->setString("zulu");
    EXPECT_EQ(list.getValue(), 4);
    list.getInterface()->setString("missing");
    EXPECT_EQ(list.getValue(), 4);
    EXPECT_EQ(target.updates, 1);
    list.selectByText("zulu"); // selected already: nothing sent
    EXPECT_EQ(target.updates, 1);
    EXPECT_EQ(list.indexOfText("charlie"), 2);
    EXPECT_FALSE(list.containsText("omega"));

    list.removeAllItems();
    EXPECT_EQ(list.getMin(), -1);
    EXPECT_EQ(list.getMax(), -1);
    EXPECT_EQ(list.getValue(), -1);
    EXPECT_EQ(textOf(list), "");
}

TEST(StringListValue, ComponentInterface)
{
    UStringListValue list;
    void* found = nullptr;
    ASSERT_EQ(list.queryInterface(Orvantide::IStringList::iid, &found), Orvantide::kResultOk);
    auto* items = static_cast<Orvantide::IStringList*>(found);
    const char* texts[] = {"one", "two", nullptr};
    items->addItems(texts);
    EXPECT_EQ(items->countItems(), 2);
    EXPECT_TRUE(items->containsItem("two"));
    EXPECT_TRUE(items->setItemText(1, "three"));
    EXPECT_FALSE(items->setItemText(2, "four"));
    EXPECT_STREQ(items->getItemText(1), "three");
    EXPECT_TRUE(items->removeItemAt(0));
    EXPECT_EQ(items->countItems(), 1);
    items->removeAllItems();
    EXPECT_EQ(items->countItems(), 0);
    items->release();
    EXPECT_EQ(list.getRefCount(), 1);
}

TEST(StringListValue, ArchiveRefusesCountsTheInputCannotHold)
{
    const char* texts[] = {"first", "second", "", nullptr};
    UStringListValue list(texts);
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.write(list));
    UStringListValue read;
    ASSERT_TRUE(archive.read(read));
    ASSERT_EQ(read.countItems(), 3);
    EXPECT_STREQ(read.getItemText(1), "second");
    EXPECT_STREQ(read.getItemText(2), "");
    EXPECT_EQ(read.getMax(), 2);

    const char* kept[] = {"kept", nullptr};
    const std::vector<std::vector<uint8_t>> hostile = {
        {0xFF, 0xFF, 0xFF, 0x7F},                         // two billion texts in four bytes
        {0xFF, 0xFF, 0xFF, 0xFF},                         // a negative count
        {0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}, // room for one length only
        {0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'a', 0, 0x05, 0x00, 0x00, 0x00}, // second cut short
        {0x01, 0x00, 0x00},                               // a cut count
    };
    for (size_t i = 0; i < hostile.size(); ++i) {
        UStringListValue target(kept);
        EXPECT_FALSE(archive.readBytes(target, hostile[i])) << "case " << i;
        ASSERT_EQ(target.countItems(), 1) << "case " << i;
        EXPECT_STREQ(target.getItemText(0), "kept");
    }
    // Every cut of a good record is refused and changes nothing.
    std::vector<uint8_t> good(archive.stream().getData(), archive.stream().getData() + archive.stream().getSize());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        UStringListValue target(kept);
        (void)archive.readBytes(target, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_EQ(target.countItems(), 1) << "cut at " << cut;
    }
}

TEST(StringListValue, AttributesCarryTheEntries)
{
    const char* texts[] = {"a", "b", "c", nullptr};
    URecentStringListValue list(7);
    list.addItems(texts);
    list.setValue(1);
    auto* attributes = new FAttributes;
    EXPECT_TRUE(list.storeAttributes(*attributes));
    EXPECT_EQ(attributes->getInt64Value("Value"), 1);
    EXPECT_EQ(attributes->getInt64Value("Max Recent"), 7);

    URecentStringListValue restored;
    EXPECT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_EQ(restored.getMaxRecent(), 7);
    ASSERT_EQ(restored.countItems(), 3);
    EXPECT_STREQ(restored.getItemText(0), "c");
    attributes->releaseReference();
}

TEST(RecentStringList, KeepsTheLatestFirstWithinItsMaximum)
{
    struct Case {
        const char* what;
        std::vector<const char*> added;
        int32_t maxRecent;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"latest first", {"a", "b", "c"}, 5, {"c", "b", "a"}},
        {"a sixth drops the last", {"a", "b", "c", "d", "e", "f"}, 5, {"f", "e", "d", "c", "b"}},
        {"a present text moves to the front", {"a", "b", "c", "d", "e", "c"}, 5, {"c", "e", "d", "b", "a"}},
        {"the front again changes nothing", {"a", "b", "b"}, 5, {"b", "a"}},
        {"a maximum of one", {"a", "b"}, 1, {"b"}},
    };
    for (const auto& c : cases) {
        URecentStringListValue list(c.maxRecent);
        for (const char* text : c.added)
            list.getStringList()->addItem(text);
        ASSERT_EQ(list.countItems(), static_cast<int32_t>(c.expected.size())) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(list.getItemText(static_cast<int32_t>(i)), c.expected[i]) << c.what;
        EXPECT_EQ(list.getMax(), list.countItems() - 1) << c.what;
    }

    URecentStringListValue list;
    for (const char* text : {"1", "2", "3", "4", "5"})
        list.addItem(text);
    list.setMaxRecent(2);
    ASSERT_EQ(list.countItems(), 2);
    EXPECT_STREQ(list.getItemText(0), "5");
    EXPECT_STREQ(list.getItemText(1), "4");
    EXPECT_EQ(list.getMax(), 1);
}

// --- dates, times, colours, yes/no, commands

TEST(DateValue, RangeTodayAndText)
{
    UDateValue value;
    EXPECT_EQ(static_cast<uint32_t>(value.getMin()), julianDay(1, 1, 1601));
    EXPECT_EQ(static_cast<uint32_t>(value.getMax()), julianDay(31, 12, 32767));
    CmDate today;
    (void)today.setToday();
    EXPECT_EQ(static_cast<uint32_t>(value.getValue()), today.dayNumber());
    EXPECT_TRUE(value.getFlagBit15());

    value.setDate(CmDate(24, 12, 2003));
    const std::string shown = textOf(value);
    EXPECT_FALSE(shown.empty());
    UDateValue parsed;
    Counter target;
    parsed.setTarget(&target, 0, false);
    parsed.getInterface()->setString(shown.c_str());
    EXPECT_EQ(parsed.getValue(), value.getValue());
    EXPECT_EQ(target.updates, 1);
    parsed.getInterface()->setString("no date at all");
    EXPECT_EQ(parsed.getValue(), value.getValue());
    EXPECT_EQ(target.updates, 1);

    Dependent dependent(&value);
    value.setDateStyle(1);
    value.setDateStyle(1);
    deliver();
    EXPECT_EQ(dependent.counter.updates, 1);
}

TEST(SecondsValue, TimeText)
{
    USecondsValue value(3);
    EXPECT_EQ(value.getStyle(), 3);
    EXPECT_EQ(value.getMin(), 0);
    EXPECT_EQ(value.getMax(), kIntMax);
    value.setValue(3723);
    const std::string shown = textOf(value);
    EXPECT_FALSE(shown.empty());
    USecondsValue parsed;
    parsed.getInterface()->setString(shown.c_str());
    FString again;
    parsed.toString(again);
    EXPECT_EQ(shown, again.getText());
}

TEST(ColorValue, HexadecimalAndDecimalEntry)
{
    struct Case {
        const char* text;
        int32_t expected; // from 0x123456
    };
    const Case cases[] = {
        {"#FF8000", 0xFF8000}, {"#ff", 0xFF},      {"123", 123},        {"", 0x123456},
        {"#FFFFFFFF", 0x123456}, {"-1", 0x123456}, {"zz", 0x123456},    {"#", 0x123456},
        {"#80000000", 0},      {"99999999999", kIntMax}, {"#1FFFFFFFFF", 0x123456},
    };
    for (const auto& c : cases) {
        UColorValue value;
        value.setValue(0x123456);
        value.getInterface()->setString(c.text);
        EXPECT_EQ(value.getValue(), c.expected) << '"' << c.text << '"';
    }
    UColorValue value;
    value.setValue(123);
    EXPECT_EQ(textOf(value), "#00007B");
    value.getInterface()->setString(nullptr);
    EXPECT_EQ(value.getValue(), 123);
}

TEST(YesNoValue, ShowsYesOrNo)
{
    UYesNoValue value;
    EXPECT_EQ(textOf(value), "No");
    value.setValue(1);
    EXPECT_EQ(textOf(value), "Yes");
}

namespace {

class FakeCommand : public CmObject {
public:
    bool isA(const char* name) const override { return std::strcmp(name, "GCommand") == 0 || CmObject::isA(name); }
    void update(CmObject* sender, int32_t message) override
    {
        lastSender = sender;
        lastMessage = message;
    }
    CmObject* lastSender = nullptr;
    int32_t lastMessage = 0;
};

FakeCommand s_saveCommand;

CmObject* findTestCommand(const char* category, const char* name)
{
    return std::strcmp(category, "File") == 0 && std::strcmp(name, "Save") == 0 ? &s_saveCommand : nullptr;
}

} // namespace

TEST(CommandValue, FindsItsCommandAndSendsToIt)
{
    setCommandFinder(&findTestCommand);
    GCommandValue value("File", "Save");
    EXPECT_EQ(value.getCommand(), &s_saveCommand);
    EXPECT_EQ(value.getTag(), 0);
    value.getInterface()->setValue(1);
    EXPECT_EQ(s_saveCommand.lastSender, &value);
    EXPECT_EQ(s_saveCommand.lastMessage, 1);

    GCommandValue unknown("File", "Fly");
    EXPECT_EQ(unknown.getCommand(), nullptr);
    EXPECT_EQ(unknown.getTarget(), nullptr);
    setCommandFinder(nullptr);
    GCommandValue none("File", "Save");
    EXPECT_EQ(none.getTarget(), nullptr);

    Counter notACommand;
    GCommandValue other(&notACommand);
    EXPECT_EQ(other.getTarget(), &notACommand);
    EXPECT_EQ(other.getCommand(), nullptr);
}

// --- registration

TEST(ValueKinds, MadeByClassNameWithTheirModes)
{
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t valueType;
    };
    const Case cases[] = {
        {"UIntValue", 0x202, 1},         {"UIntDefValue", 0x202, 1},        {"UFloatValue", 0x202, 2},
        {"UFloatDefValue", 0x202, 2},    {"UStringValue", 0x201, 3},        {"UStringListValue", 0x203, 1},
        {"URecentStringListValue", 0x203, 1}, {"URationalValue", 0x202, 0}, {"USecondsValue", 0x202, 1},
        {"UDateValue", 0x202 | 0x8000, 1}, {"UColorValue", 0x202, 1},      {"GCommandValue", 0x201, 0},
    };
    for (const auto& c : cases) {
        Orvantide::IPtr<CmObject> made = CmClassDictionary::instance()->createObject(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        ASSERT_TRUE(made->isA(c.name));
        auto* value = castTo<UValue>(made.get());
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value->getFlags(), c.flags) << c.name;
        EXPECT_EQ(value->getInterface()->getValueType(), c.valueType) << c.name;
    }
    // Made by their users only.
    EXPECT_EQ(CmClassDictionary::instance()->createObject("UFloatTransformValue"), nullptr);
    EXPECT_EQ(CmClassDictionary::instance()->createObject("UYesNoValue"), nullptr);
}

TEST(ValueKinds, HostClassesAndInterfaceIdentifiers)
{
    runStartupFunctions();
    struct Case {
        FUID id;
        int32_t valueType;
        int32_t minimum, maximum;
    };
    const Case cases[] = {
        {FUID(0x5ABBE926, 0xA52F4F46, 0x93593657, 0x5562669A), 1, 0, 1},
        {FUID(0x20042660, 0x62E44B3C, 0x9384A3AA, 0x1968EF4B), 2, 0, 1},
        {FUID(0xFDD71653, 0x030545AD, 0x95DBBBB8, 0x46E2BD74), 3, 0, 1},
        {FUID(0x220D8C5A, 0xF2FE42E9, 0xB8B0EBC0, 0x9CC2DE74), 1, -1, -1},
        {FUID(0x1B8853E2, 0xA7C14F2E, 0x9D2B1945, 0x86D0735E), 2, 0, 1},
    };
    for (const auto& c : cases) {
        Orvantide::FUnknown* made = createHostClassObject(c.id.data());
        ASSERT_NE(made, nullptr);
        auto* value = static_cast<Orvantide::IValue2*>(made);
        EXPECT_EQ(value->getValueType(), c.valueType);
        EXPECT_EQ(value->getMin(), c.minimum);
        EXPECT_EQ(value->getMax(), c.maximum);
        EXPECT_EQ(value->release(), 0u);
    }
    Orvantide::IValue2* intDef = static_cast<Orvantide::IValue2*>(
        createHostClassObject(FUID(0x5ABBE926, 0xA52F4F46, 0x93593657, 0x5562669A).data()));
    ASSERT_NE(intDef, nullptr);
    float defaultValue = -1.0f;
    EXPECT_TRUE(intDef->getDefaultFloat(&defaultValue));
    EXPECT_EQ(defaultValue, 0.0f);
    intDef->release();

    EXPECT_EQ(bytesOf(Orvantide::IFloatValue::iid), bytesOf(FUID(0x86F79E00, 0x9B904F30, 0xAA215FA9, 0xFE4724BE).data()));
    EXPECT_EQ(bytesOf(Orvantide::IStringList::iid), bytesOf(FUID(0xDF8E5839, 0x0F8549C9, 0x90CF0650, 0x359F5176).data()));
    EXPECT_EQ(bytesOf(IValueTransformHolder::iid), bytesOf(FUID(0xACA107D0, 0xC45E49F8, 0xA7D3B51B, 0xAB303194).data()));
}

TEST(ValueKinds, FloatArchiveAndAttributes)
{
    UFloatValue value(-10.0f, 10.0f);
    value.setFloat(2.75f);
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.write(value));
    EXPECT_EQ(archive.stream().getSize(), 4);
    UFloatValue read(-10.0f, 10.0f);
    Counter target;
    read.setTarget(&target, 0, false);
    ASSERT_TRUE(archive.read(read));
    EXPECT_FLOAT_EQ(read.getFloat(), 2.75f);
    EXPECT_EQ(target.updates, 1);
    UFloatValue cut;
    EXPECT_FALSE(archive.readBytes(cut, {0x00, 0x00}));

    auto* attributes = new FAttributes;
    EXPECT_TRUE(value.storeAttributes(*attributes));
    double stored = 0.0;
    EXPECT_TRUE(attributes->getDouble("Value", stored));
    EXPECT_DOUBLE_EQ(stored, 2.75);
    EXPECT_FALSE(attributes->contains("Min"));
    UFloatValue restored(-10.0f, 10.0f);
    EXPECT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_FLOAT_EQ(restored.getFloat(), 2.75f);
    attributes->releaseReference();
}

}  // namespace valuekinds_test
