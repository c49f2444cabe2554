#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/value/istringlist.h"
#include "foundation/value/ustringlistvalue.h"
#include "ui/util/unamevaluetable.h"

namespace namevalue_test {

namespace {

std::vector<std::string> itemsOf(UStringListValue& value)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < value.countItems(); ++i)
        items.emplace_back(value.getItemText(i));
    return items;
}

TranslatedText s_a{"A"};
TranslatedText s_b{"B"};
TranslatedText s_c{"C"};
UStaticNameValueTable::Entry s_entries[] = {{1, &s_a}, {2, &s_b}, {1, &s_c}};

} // namespace

// Both kinds answer alike for the same entries: (1, "A"), (2, "B"), (1, "C").
TEST(NameValueTable, LooksUpBothWaysFirstMatchWins)
{
    UNameValueList list;
    list.add(1, "A");
    list.add(2, "B");
    list.add(1, "C");
    UStaticNameValueTable fixed(s_entries, 3);
    for (const UNameValueTable* table : {static_cast<const UNameValueTable*>(&list),
                                         static_cast<const UNameValueTable*>(&fixed)}) {
        ASSERT_EQ(table->count(), 3);
        EXPECT_STREQ(table->textOfValue(1), "A");
        EXPECT_EQ(table->valueOfName("C"), 1);
        EXPECT_EQ(table->valueOfName("B"), 2);
        EXPECT_EQ(table->valueOfName("c"), -1) << "case matters";
        EXPECT_EQ(table->valueOfName("Z"), -1);
        EXPECT_EQ(table->textOfValue(7), nullptr);

        Orvantide::String name("kept");
        EXPECT_FALSE(table->nameOfValue(7, name));
        EXPECT_STREQ(name.getText(), "kept");
        EXPECT_TRUE(table->nameOfValue(2, name));
        EXPECT_STREQ(name.getText(), "B");

        UStringListValue strings;
        strings.getStringList()->addItem("old");
        table->fillStringList(*strings.getStringList());
        EXPECT_EQ(itemsOf(strings), (std::vector<std::string>{"A", "B", "C"}));
        const int32_t values[] = {2, 7, 1};
        table->fillStringListFromValues(*strings.getStringList(), values);
        EXPECT_EQ(itemsOf(strings), (std::vector<std::string>{"B", "A"}));
    }
}

} // namespace namevalue_test
