#include <gtest/gtest.h>

#include <string>

#include "files/util/cmilinkedlist.h"
#include "files/util/cmstack.h"
#include "files/util/fformat.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"

namespace util_test {

namespace {

std::string text(void (*format)(Orvantide::String&, int64_t), int64_t value)
{
    Orvantide::String out;
    format(out, value);
    return out.getText();
}

// A link that counts how many of its kind are alive.
class CountedLink : public CmILink {
    CM_DECLARE_CLASS(CountedLink, CmILink)
public:
    static int s_alive;
    explicit CountedLink(int id = 0) : m_id(id) { ++s_alive; }
    CountedLink(const CountedLink& other) : CmILink(other), m_id(other.m_id) { ++s_alive; }
    ~CountedLink() override { --s_alive; }
    bool isEqual(const CmObject* other) const override
    {
        const CountedLink* link = castTo<CountedLink>(const_cast<CmObject*>(other));
        return link != nullptr && link->m_id == m_id;
    }
    int id() const { return m_id; }

private:
    int m_id;
};
int CountedLink::s_alive = 0;

} // namespace

CM_REGISTER_CLASS(CountedLink, 0)

TEST(Format, ByteSizes)
{
    struct Case {
        int64_t size;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 Bytes"},          {1024, "1024 Bytes"},       {1025, "1.00 KB"},
        {1536, "1.50 KB"},       {1073741825, "1.00 GB"},    {int64_t(5) << 40, "5120.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(FFormat::formatByteSize, c.size), c.text) << c.size;
}

TEST(Format, MediaProperties)
{
    struct Case {
        FFormat::Type type;
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {FFormat::Type::kSampleRate, 44100, "44.100 kHz"},
        {FFormat::Type::kChannels, 1, "Mono"},
        {FFormat::Type::kChannels, 2, "Stereo"},
        {FFormat::Type::kChannels, 6, "6 Channels"},
        {FFormat::Type::kBitDepth, 24, "24 bit"},
        {FFormat::Type::kBitDepth, 32, "32 bit float"},
        {FFormat::Type::kBitRate, 128999, "128 kBit/s"},
        {FFormat::Type::kPlain, -5000000000, "-5000000000"},
        {FFormat::Type::kDuration, 3661, "1 hour, 1 minute"},
    };
    for (const Case& c : cases) {
        Orvantide::String out;
        FFormat::formatValue(out, c.value, c.type);
        EXPECT_STREQ(out.getText(), c.text) << static_cast<int32_t>(c.type) << " " << c.value;
    }
    Orvantide::String untouched("keep");
    FFormat::formatValue(untouched, 1, static_cast<FFormat::Type>(99));
    EXPECT_STREQ(untouched.getText(), "keep");
}

TEST(Format, DurationsInWordsAndDigits)
{
    struct Words {
        int64_t seconds;
        bool drop;
        const char* text;
    };
    const Words words[] = {
        {1, false, "1 second"},        {60, false, "60 seconds"}, {61, false, "1 minute, 1 second"},
        {3600, false, "1 hour"},       {3661, true, "1 hour, 1 minute"},
        {3661, false, "1 hour, 1 minute, 1 second"}, {90000, false, "25 hours"},
    };
    for (const Words& w : words) {
        Orvantide::String out;
        FFormat::formatDurationWords(out, w.seconds, w.drop);
        EXPECT_STREQ(out.getText(), w.text) << w.seconds;
    }
    struct Digits {
        int64_t seconds;
        bool padded;
        FFormat::UnitMode unitMode;
        const char* text;
    };
    const Digits digits[] = {
        {3723, false, FFormat::UnitMode::kNoUnit, "1:02:03"},
        {3723, true, FFormat::UnitMode::kShortUnit, "01:02:03 h"},
        {125, false, FFormat::UnitMode::kWordUnit, "2:05 minutes"},
        {65, true, FFormat::UnitMode::kNoUnit, "01:05"},
        {7, true, FFormat::UnitMode::kWordUnit, "07 seconds"},
        {1, false, FFormat::UnitMode::kWordUnit, "1 second"},
    };
    for (const Digits& d : digits) {
        Orvantide::String out;
        FFormat::formatDuration(out, d.seconds, d.padded, d.unitMode);
        EXPECT_STREQ(out.getText(), d.text) << d.seconds;
    }
    Orvantide::String time;
    FFormat::formatTime(time, 59, true);
    EXPECT_STREQ(time.getText(), "00:00:59");
}

TEST(Format, Decimals)
{
    struct Case {
        double value;
        int32_t decimals;
        const char* text;
    };
    const Case cases[] = {
        {1.25, -1, "1.25"}, {1.5, -1, "1.5"}, {2.0, -1, "2"}, {-0.001, 2, "0.00"},
        {-0.001, -1, "0"},  {-1.5, 1, "-1.5"}, {3.14159, 3, "3.142"}, {10.0, 0, "10"},
    };
    for (const Case& c : cases) {
        Orvantide::String out;
        FFormat::formatDecimal(out, c.value, c.decimals);
        EXPECT_STREQ(out.getText(), c.text) << c.value << " " << c.decimals;
    }
}

TEST(Format, CopyNames)
{
    struct Case {
        const char* name;
        const char* copy;
    };
    const Case cases[] = {
        {"Take", "Take Copy"},         {"Take Copy", "Take Copy 2"}, {"Take Copy 2", "Take Copy 3"},
        {"Take Copy  9", "Take Copy 10"}, {"Copy", "Copy 2"},         {"Copy of Copy", "Copy of Copy 2"},
    };
    for (const Case& c : cases) {
        Orvantide::String name(c.name);
        FFormat::makeCopyName(name);
        EXPECT_STREQ(name.getText(), c.copy) << c.name;
    }
}

TEST(IntrusiveList, HoldsOneReferencePerElement)
{
    CountedLink::s_alive = 0;
    {
        CmILinkedList list;
        for (int i = 0; i < 3; ++i) {
            // The list's reference keeps it once the holder lets go.
            const auto link = Orvantide::IPtr<CountedLink>::adopt(new CountedLink(i));
            ASSERT_TRUE(list.append(link.get()));
        }
        EXPECT_EQ(CountedLink::s_alive, 3);
        EXPECT_EQ(list.count(), 3);
        EXPECT_TRUE(list.removeAt(1));
        EXPECT_EQ(CountedLink::s_alive, 2);
    }
    EXPECT_EQ(CountedLink::s_alive, 0);
}

TEST(IntrusiveList, RemovingKeepsHeadAndTailRight)
{
    CountedLink a(1), b(2), c(3), d(4);
    CmILinkedList list;
    ASSERT_TRUE(list.append(&a));
    EXPECT_TRUE(list.removeLink(&a));
    EXPECT_EQ(list.getHead(), nullptr);
    EXPECT_EQ(list.getTail(), nullptr);
    EXPECT_EQ(list.count(), 0);

    ASSERT_TRUE(list.append(&a));
    ASSERT_TRUE(list.append(&b));
    ASSERT_TRUE(list.append(&c));
    EXPECT_TRUE(list.removeLink(&c));
    EXPECT_EQ(list.getTail(), &b);
    ASSERT_TRUE(list.append(&d));
    EXPECT_EQ(b.getNext(), &d);
    EXPECT_EQ(list.at(2), &d);
    EXPECT_EQ(list.at(3), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);

    CountedLink stranger(9);
    EXPECT_FALSE(list.removeLink(&stranger));
    EXPECT_EQ(list.count(), 3);
    CmILink* last = list.removeLast();
    EXPECT_EQ(last, &d);
    EXPECT_EQ(list.getTail(), &b);
    last->releaseReference(); // handed over, not released by the list
    list.removeAll();
}

TEST(IntrusiveList, RefusesLinksOfAnotherListAndOtherObjects)
{
    CountedLink a(1);
    CmILinkedList first;
    CmILinkedList second;
    ASSERT_TRUE(first.append(&a));
    EXPECT_FALSE(second.append(&a));
    EXPECT_FALSE(first.append(&a)); // no cycle through itself
    CmString notALink("x");
    EXPECT_FALSE(first.append(&notALink));
    EXPECT_FALSE(first.append(nullptr));
    first.removeAll();
    EXPECT_TRUE(second.append(&a));
    second.removeAll();
}

TEST(IntrusiveList, InsertionsAndEqualitySearches)
{
    CountedLink a(1), b(2), c(3), d(4), e(5);
    const CountedLink probe(3);
    CmILinkedList list;
    ASSERT_TRUE(list.append(&b));
    ASSERT_TRUE(list.prepend(&a));
    ASSERT_TRUE(list.insertAt(2, &d));
    ASSERT_TRUE(list.insertBeforeEqual(&d, &c));
    ASSERT_TRUE(list.insertAfter(&d, &e));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<CountedLink*>(list.at(i))->id(), i + 1);
    EXPECT_EQ(list.getTail(), &e);
    EXPECT_EQ(list.findEqual(&probe), &c);
    EXPECT_EQ(list.countEqual(&probe), 1);
    EXPECT_EQ(list.indexOfEqual(&probe), 2);
    EXPECT_EQ(list.indexOf(&probe), -1);
    EXPECT_FALSE(list.contains(&probe));
    EXPECT_TRUE(list.removeIfContained(&probe));
    EXPECT_FALSE(c.isLinked());
    EXPECT_EQ(list.count(), 4);
    list.removeAll();
}

TEST(IntrusiveList, IteratorWalksBothWaysAndRemoves)
{
    CountedLink a(1), b(2), c(3);
    CmILinkedList list;
    for (CmILink* link : {&a, &b, &c})
        ASSERT_TRUE(list.append(link));
    auto iterator = list.newIterator();
    EXPECT_EQ(iterator->next(), &a);
    EXPECT_TRUE(list.removeAtIterator(*iterator)); // removes b, stands on c
    EXPECT_EQ(iterator->current(), &c);
    EXPECT_EQ(iterator->previous(), &c);
    EXPECT_EQ(iterator->current(), &a);
    EXPECT_EQ(iterator->previous(), &a); // the head: answered, then the walk ends
    EXPECT_TRUE(iterator->isDone());
    EXPECT_EQ(list.count(), 2);
    list.removeAll();
}

TEST(IntrusiveList, CopiesHoldClones)
{
    CountedLink::s_alive = 0;
    {
        CmILinkedList list;
        {
            const auto link = Orvantide::IPtr<CountedLink>::adopt(new CountedLink(7));
            ASSERT_TRUE(list.append(link.get()));
        }
        CmILinkedList copy(list);
        ASSERT_EQ(copy.count(), 1);
        EXPECT_NE(copy.at(0), list.at(0));
        EXPECT_TRUE(copy.at(0)->isEqual(list.at(0)));
        EXPECT_EQ(CountedLink::s_alive, 2);
        copy = list;
        EXPECT_EQ(copy.count(), 1);
        EXPECT_EQ(CountedLink::s_alive, 2);
    }
    EXPECT_EQ(CountedLink::s_alive, 0);
}

TEST(Stack, PushPopTopAndBottom)
{
    CmString first("first");
    CmString second("second");
    CmStack stack;
    EXPECT_EQ(stack.pop(), nullptr);
    EXPECT_EQ(stack.top(), nullptr);
    ASSERT_TRUE(stack.push(&first));
    ASSERT_TRUE(stack.push(&second));
    EXPECT_EQ(stack.top(), &second);
    EXPECT_EQ(stack.removeBottom(), &first);
    EXPECT_EQ(stack.pop(), &second);
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_EQ(stack.removeBottom(), nullptr);
}

}  // namespace util_test
