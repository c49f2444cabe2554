// The description class "colorcell": registered at start-up, it makes a cell from a description
// node's name, style words and radius, and nothing from a node that names no colour value.

#include <gtest/gtest.h>

#include <string>

#include "foundation/value/icontroller.h"
#include "foundation/value/ucolorvalue.h"
#include "foundation/value/uintvalue.h"
#include "ui/colour/ucolorcell.h"
#include "ui/control/udescriptionviews.h"
#include "ui/draw/uidescription.h"

namespace colourcellclass_test {

class CellValues : public IController {
public:
    UValue* findValue(const char* name) override
    {
        const std::string n = name;
        return n == "swatch" ? static_cast<UValue*>(&swatch) : n == "count" ? &count : nullptr;
    }
    UColorValue swatch;
    UIntValue count;
};

UIDescriptionNode node(const char* name, const char* style, const char* radius)
{
    UIDescriptionNode made(UIDescriptionNode::kElement, "control");
    made.setAttribute("class", "colorcell");
    made.setAttribute("name", name);
    if (style)
        made.setAttribute("style", style);
    if (radius)
        made.setAttribute("radius", radius);
    return made;
}

TEST(ColourCellClass, RegisteredUnderColorcellAndBuiltFromTheNode)
{
    ASSERT_TRUE(registerColorCellClass());
    const UDescriptionViewMaker maker = findDescriptionView("colorcell");
    ASSERT_NE(maker, nullptr);
    CellValues values;
    const URect frame(4, 6, 26, 28);
    struct Case {
        const char* name;
        const char* style;
        const char* radius;
        bool made;
        uint32_t bits;
        int32_t cornerRadius;
    };
    const Case cases[] = {
        {"swatch", "border click", "4", true, UColorCell::kBorder | UColorCell::kClick, 4},
        {"swatch", "selection dblclick", nullptr, true, UColorCell::kSelection | UColorCell::kDoubleClick, 0},
        {"swatch", "outlined", "", true, 0, 0},                 // a word with letters after it does not count
        {"swatch", nullptr, "-3", true, 0, 0},                  // no negative corners
        {"swatch", "offscreen", "99999999999", true, UColorCell::kOffscreen, 1 << 16},
        {"count", "border", nullptr, false, 0, 0},              // not a colour value
        {"nothing", "border", nullptr, false, 0, 0},
    };
    for (const Case& c : cases) {
        const UIDescriptionNode description = node(c.name, c.style, c.radius);
        auto view = Orvantide::IPtr<UView>::adopt(maker(frame, description, &values));
        if (!c.made) {
            EXPECT_EQ(view.get(), nullptr) << c.name;
            continue;
        }
        auto* cell = castTo<UColorCell>(view.get());
        ASSERT_NE(cell, nullptr) << c.name << " " << (c.style ? c.style : "");
        EXPECT_EQ(cell->getFrame(), frame);
        EXPECT_EQ(cell->getValueObject(), &values.swatch);
        EXPECT_EQ(cell->getStyle(), c.bits) << (c.style ? c.style : "");
        EXPECT_EQ(cell->getRadius(), c.cornerRadius) << (c.radius ? c.radius : "");
    }
}

} // namespace colourcellclass_test
