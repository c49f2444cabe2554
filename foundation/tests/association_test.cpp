// Key-value pairs: equality, order and hash follow the key alone; copies hold clones.

#include <gtest/gtest.h>

#include <string>

#include "foundation/object/cmassociation.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/funknown.h"

namespace association_test {

using Orvantide::IPtr;

std::string textOf(const CmObject* object)
{
    const auto* text = dynamic_cast<const CmString*>(object);
    return text ? std::string(text->getText()) : std::string("<none>");
}

TEST(Association, EqualKeysMakeEqualAssociationsWhateverTheValues)
{
    CmString key1("tempo"), key2("tempo"), other("gain"), value1("120"), value2("90");
    CmAssociation a(&key1, &value1), b(&key2, &value2), c(&other, &value1);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_EQ(a.compare(&b), 0);
    EXPECT_EQ(a.hashCode(101), b.hashCode(101));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_EQ(a.compare(&c) > 0, std::string("tempo") > std::string("gain"));
    EXPECT_EQ(c.compare(&a) < 0, a.compare(&c) > 0) << "order is the keys' order";
    // Another kind of object is never equal, even when it equals the key.
    EXPECT_FALSE(a.isEqual(&key2));
    EXPECT_EQ(a.compare(&key2), -1);
}

TEST(Association, WithoutKeyItEqualsNothingAndComparesBelowEverything)
{
    CmString key("k"), value("v");
    CmAssociation keyless(nullptr, &value), keyless2(nullptr, &value), keyed(&key, &value);
    EXPECT_FALSE(keyless.isEqual(&keyless2));
    EXPECT_FALSE(keyless.isEqual(&keyless));
    EXPECT_FALSE(keyless.isEqual(&keyed));
    EXPECT_FALSE(keyed.isEqual(&keyless)) << "the other's missing key is never asked for";
    EXPECT_EQ(keyless.compare(&keyed), -1);
    EXPECT_EQ(keyless.compare(&keyless2), -1);
    EXPECT_EQ(keyed.compare(&keyless), -1);
    for (const int32_t n : {1, 7, 1000003})
        EXPECT_GE(keyless.hashCode(n), 0) << n;
}

TEST(Association, CopiesCloneAndAssignmentCloneKeyAndValue)
{
    CmString key("name"), value("Bass");
    CmAssociation original(&key, &value);

    IPtr<CmObject> cloned = IPtr<CmObject>::adopt(original.clone());
    auto* copy = dynamic_cast<CmAssociation*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    IPtr<CmObject> copyKey = IPtr<CmObject>::adopt(copy->getKey());
    IPtr<CmObject> copyValue = IPtr<CmObject>::adopt(copy->getValue());
    EXPECT_NE(copy->getKey(), &key);
    EXPECT_NE(copy->getValue(), &value);
    EXPECT_EQ(textOf(copy->getKey()), "name");
    EXPECT_EQ(textOf(copy->getValue()), "Bass");

    CmString otherKey("old"), otherValue("x");
    CmAssociation assigned(&otherKey, &otherValue);
    assigned = original;
    IPtr<CmObject> assignedKey = IPtr<CmObject>::adopt(assigned.getKey());
    IPtr<CmObject> assignedValue = IPtr<CmObject>::adopt(assigned.getValue());
    EXPECT_NE(assigned.getKey(), &key);
    EXPECT_EQ(textOf(assigned.getKey()), "name");
    EXPECT_EQ(textOf(assigned.getValue()), "Bass");
    EXPECT_TRUE(assigned.isEqual(&original));

    // Assigning an association to itself keeps its own key and value.
    CmAssociation& same = original;
    original = same;
    EXPECT_EQ(original.getKey(), &key);
    EXPECT_EQ(original.getValue(), &value);

    // Null stays null.
    CmAssociation empty;
    CmAssociation fromEmpty(empty);
    EXPECT_EQ(fromEmpty.getKey(), nullptr);
    EXPECT_EQ(fromEmpty.getValue(), nullptr);
}

} // namespace association_test
