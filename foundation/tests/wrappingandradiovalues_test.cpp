#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/value/ualphavalue.h"
#include "foundation/value/uradiovaluegroup.h"
#include "foundation/value/uvalue.h"

namespace wrappingandradiovalues_test {

namespace {

// Counts what a value's target is told.
class TargetCounter : public CmObject {
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == UValue::kMessageChanged)
            ++sends;
    }
    int32_t sends = 0;
};

void deliver()
{
    FDependencies::instance()->deliverDeferredChanges();
}

} // namespace

TEST(AlphaValue, WrapsAtItsLimits)
{
    enum class Op { kDecrement, kIncrement, kDecrease, kIncrease };
    struct Case {
        int32_t start;
        Op op;
        int32_t n;
        int32_t expected;
    };
    const Case cases[] = {
        {0, Op::kDecrement, 0, 1000},  {1000, Op::kIncrement, 0, 0},  {5, Op::kDecrement, 0, 4},
        {5, Op::kIncrement, 0, 6},     {0, Op::kDecrease, 1, 999},    {998, Op::kIncrease, 5, 3},
        {998, Op::kIncrease, 5000, 1000}, {2, Op::kDecrease, 5000, 0}, {500, Op::kIncrease, 20, 520},
        // The arithmetic itself must not wrap.
        {998, Op::kIncrease, INT32_MAX, 1000}, {2, Op::kDecrease, INT32_MAX, 0},
    };
    for (const Case& c : cases) {
        UAlphaValue value(0, 1000);
        TargetCounter target;
        value.setValue(c.start);
        value.setTarget(&target, 7, false);
        switch (c.op) {
        case Op::kDecrement: value.decrement(); break;
        case Op::kIncrement: value.increment(); break;
        case Op::kDecrease: value.decrease(c.n); break;
        case Op::kIncrease: value.increase(c.n); break;
        }
        EXPECT_EQ(value.getValue(), c.expected) << "start " << c.start << " op " << static_cast<int>(c.op) << " n " << c.n;
        EXPECT_EQ(target.sends, 1) << "a change is stored and sent, start " << c.start;
        value.setTarget(nullptr, 0, false);
    }
}

TEST(AlphaValue, IsAnIntegerValueOfItsOwnClass)
{
    UAlphaValue value(0, 1000);
    EXPECT_TRUE(value.isA("UAlphaValue"));
    EXPECT_TRUE(value.isA("UIntValue"));
    CmObject* copy = value.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isA("UAlphaValue"));
    copy->releaseReference();
}

class RadioGroup : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_group = new URadioValueGroup;
        m_group->addValue(m_first, "");
        m_group->addValue(m_second, "Second");
    }
    void TearDown() override
    {
        m_group->releaseReference();
        m_first->releaseReference();
        m_second->releaseReference();
        deliver();
    }
    URadioValueGroup* m_group = nullptr;
    UValue* m_first = new UValue;
    UValue* m_second = new UValue;
};

TEST_F(RadioGroup, SwitchingOneOnSwitchesTheOthersOff)
{
    m_first->setValueAndSend(1);
    deliver();
    EXPECT_EQ(m_group->getIndexValue().getValue(), 0);

    m_second->setValueAndSend(1);
    deliver();
    EXPECT_EQ(m_first->getValue(), 0);
    EXPECT_EQ(m_second->getValue(), 1);
    EXPECT_EQ(m_group->getIndexValue().getValue(), 1);

    // Switching the only member that is on off leaves all off.
    m_second->setValueAndSend(0);
    deliver();
    EXPECT_EQ(m_first->getValue(), 0);
    EXPECT_EQ(m_second->getValue(), 0);
}

TEST_F(RadioGroup, ChoosingAnIndexSwitchesThatMemberOn)
{
    m_second->setValueAndSend(1);
    deliver();
    m_group->getIndexValue().setValueAndSend(0);
    deliver();
    EXPECT_EQ(m_first->getValue(), 1);
    EXPECT_EQ(m_second->getValue(), 0);
    EXPECT_EQ(m_group->getIndexValue().getValue(), 0);
}

TEST_F(RadioGroup, FindsTheIndexAndTheMembersByPosition)
{
    struct Case {
        const char* name;
        UValue* expected;
    };
    const Case cases[] = {
        {"index", &m_group->getIndexValue()}, {"0", m_first}, {"1", m_second}, {"01", m_second},
        {"2", nullptr}, {"-1", nullptr}, {"1x", nullptr}, {"", nullptr}, {"99999999999999999999", nullptr},
        {"Second", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_group->findValue(c.name), c.expected) << c.name;
    // An empty name lists the member by its position.
    EXPECT_STREQ(m_group->getIndexValue().getItemText(0), "0");
    EXPECT_STREQ(m_group->getIndexValue().getItemText(1), "Second");
}

TEST_F(RadioGroup, ACopySharesTheMembersAndTheIndex)
{
    auto* copy = static_cast<URadioValueGroup*>(m_group->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getValue(1), m_second);
    EXPECT_EQ(&copy->getIndexValue(), &m_group->getIndexValue());
    copy->releaseReference();
    // The original still works after its copy went.
    m_second->setValueAndSend(1);
    deliver();
    EXPECT_EQ(m_group->getIndexValue().getValue(), 1);
}

} // namespace wrappingandradiovalues_test
