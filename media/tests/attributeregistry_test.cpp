// The media database's attribute handlers: what a registration answers and keeps.

#include <gtest/gtest.h>

#include <memory>

#include "media/database/attributeregistry.h"

namespace attributeregistry_test {

using OvMedia::AttributeHandler;
using OvMedia::AttributeRegistry;
using OvMedia::IntAttributeHandler;

TEST(MediaAttributes, RegisteringAnswersTheHandlerFoundByItsName)
{
    AttributeRegistry registry;
    auto made = std::make_unique<IntAttributeHandler>("Rating", "rating", -1);
    AttributeHandler* expected = made.get();
    AttributeHandler* answered = registry.registerHandler(std::move(made));
    ASSERT_EQ(answered, expected);
    answered->setMarkerFlag(1);

    AttributeHandler* found = registry.find("Rating");
    ASSERT_EQ(found, expected);
    EXPECT_EQ(found->getName(), "Rating");
    EXPECT_EQ(found->getDisplayText(), "rating");
    EXPECT_EQ(found->getMarkerFlag(), 1);
    auto* integer = dynamic_cast<IntAttributeHandler*>(found);
    ASSERT_NE(integer, nullptr);
    EXPECT_EQ(integer->getValue(), -1);
    EXPECT_EQ(registry.find("rating"), nullptr) << "names are matched exactly, not by display text";
}

TEST(MediaAttributes, ANameKeepsItsFirstHandler)
{
    AttributeRegistry registry;
    AttributeHandler* first = registry.registerHandler(std::make_unique<IntAttributeHandler>("Tempo", "tempo", 120));
    first->setMarkerFlag(3);
    AttributeHandler* again = registry.registerHandler(std::make_unique<IntAttributeHandler>("Tempo", "other", 90));
    EXPECT_EQ(again, first);
    EXPECT_EQ(registry.count(), 1u);
    EXPECT_EQ(first->getDisplayText(), "tempo");
    EXPECT_EQ(first->getMarkerFlag(), 3);
}

TEST(MediaAttributes, HandlersWithoutANameAreRefused)
{
    AttributeRegistry registry;
    EXPECT_EQ(registry.registerHandler(nullptr), nullptr);
    EXPECT_EQ(registry.registerHandler(std::make_unique<IntAttributeHandler>("", "empty", 0)), nullptr);
    EXPECT_EQ(registry.registerHandler(std::make_unique<IntAttributeHandler>(nullptr, nullptr, 0)), nullptr);
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_EQ(registry.find(nullptr), nullptr);
}

} // namespace attributeregistry_test
