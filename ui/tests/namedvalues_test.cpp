// Named values: "ctrl:" values private to a controller, "glob:" values shared by the program,
// types and ranges read from the name, names that describe no value, records leaving with values.

#include <gtest/gtest.h>

#include <string>

#include "foundation/object/funknown.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/control/udescriptionviews.h"
#include "ui/control/unamedvalues.h"

namespace namedvalues_test {

using Orvantide::IPtr;

class Panel : public IController {
public:
    UValue* findValue(const char* name) override
    {
        asked.push_back(name);
        return std::string(name) == "gain" ? own.get() : nullptr;
    }
    IPtr<UIntValue> own = IPtr<UIntValue>::adopt(new UIntValue(0, 10));
    std::vector<std::string> asked;
};

class NamedValues : public ::testing::Test {
protected:
    ~NamedValues() override { UNamedValueRegistry::destroyInstance(); }
    IPtr<UValue> find(const char* name, IController* controller)
    {
        return IPtr<UValue>::adopt(findNamedValue(name, controller));
    }
    Panel a, b;
};

TEST_F(NamedValues, ControllerValuesArePrivateToTheirController)
{
    auto first = find("ctrl:bool:true", &a);
    auto again = find("ctrl:bool:true", &a);
    auto other = find("ctrl:bool:true", &b);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), again.get());
    EXPECT_NE(first.get(), other.get());
    EXPECT_EQ(first->getValue(), 1);
    EXPECT_EQ(first->getMode(), UValue::kModeTwoState);
}

TEST_F(NamedValues, GlobalValuesAreSharedAndKeptToTheEnd)
{
    UValue* raw = nullptr;
    {
        auto value = find("glob:int:0:127:64", &a);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getMin(), 0);
        EXPECT_EQ(value->getMax(), 127);
        EXPECT_EQ(value->getValue(), 64);
        raw = value.get();
    }
    auto again = find("glob:int:0:127:64", &b);
    EXPECT_EQ(again.get(), raw) << "the registry kept it";
    EXPECT_EQ(find("glob:int:0:127:64", nullptr).get(), raw);
}

TEST_F(NamedValues, NamesThatDescribeNoValue)
{
    for (const char* name : {"ctrl:float:0:1", "Ctrl:bool", "ctrl", "ctrl:", "glob", "gain", "", "glob:int:9:1",
                             "glob:int:x", "glob:int:1:99999999999", "glob:int:1:2:3x"}) {
        EXPECT_EQ(find(name, &a), nullptr) << name;
        EXPECT_EQ(find(name, &a), nullptr) << name << " asked again";
    }
    EXPECT_EQ(findNamedValue(nullptr, &a), nullptr);
}

TEST_F(NamedValues, StartValuesAndRanges)
{
    struct Case {
        const char* name;
        int32_t minimum, maximum, value;
    } cases[] = {
        {"ctrl:bool", 0, 1, 0},
        {"ctrl:bool:yes", 0, 1, 0},
        {"ctrl:int", 0, 0, 0},
        {"ctrl:int:5", 5, 5, 5},
        {"ctrl:int:-10:10", -10, 10, -10},
        {"ctrl:int:0:10:99", 0, 10, 10},   // the start is held to the range
        {"glob:int:1:1:1:extra", 1, 1, 1},
    };
    for (const Case& c : cases) {
        auto value = find(c.name, &a);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value->getMin(), c.minimum) << c.name;
        EXPECT_EQ(value->getMax(), c.maximum) << c.name;
        EXPECT_EQ(value->getValue(), c.value) << c.name;
    }
}

TEST_F(NamedValues, ControllerRecordsLeaveWithTheirValue)
{
    auto& registry = UNamedValueRegistry::instance();
    const int32_t before = registry.countControllerValues();
    {
        auto value = find("ctrl:int:0:3", &a);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(registry.countControllerValues(), before + 1);
    }
    EXPECT_EQ(registry.countControllerValues(), before);
    auto fresh = find("ctrl:int:0:3", &a);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getRefCount(), 1) << "a new value, the caller's alone";
}

TEST_F(NamedValues, DescriptionsAskNamedValuesFirstThenTheController)
{
    auto viaController = IPtr<UValue>::adopt(findDescriptionValue("gain", &a));
    EXPECT_EQ(viaController.get(), a.own.get());
    EXPECT_EQ(a.asked, std::vector<std::string>{"gain"});
    auto named = IPtr<UValue>::adopt(findDescriptionValue("ctrl:bool", &a));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(a.asked.size(), 1u) << "a named value never reaches the controller";
    auto fallback = IPtr<UValue>::adopt(findDescriptionValue("ctrl:float:0:1", &a));
    EXPECT_EQ(fallback, nullptr);
    EXPECT_EQ(a.asked.back(), "ctrl:float:0:1");
    EXPECT_EQ(findDescriptionValue("", &a), nullptr);
}

} // namespace namedvalues_test
