// The text view: a title that follows a value, redrawn only when it changes, copied to the clipboard
// from the context menu only when the view is editable, and drawn as a wrapped or shortened block.

#include <gtest/gtest.h>

#include <string>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmstring.h"
#include "foundation/util/uclipboard.h"
#include "foundation/value/ustringvalue.h"
#include "platform/draw.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/utextlayout.h"
#include "ui/view/uscheme.h"
#include "ui/view/utextview.h"

namespace textview_test {

TEST(TextView, FollowsItsValueAndLetsItGo)
{
    FDependencies* dependencies = FDependencies::instance();
    ASSERT_NE(dependencies, nullptr); // a value's change notices reach its dependents through it
    auto* value = new UStringValue("first");
    {
        UTextView view(URect(0, 0, 100, 20), "title", 0, value);
        EXPECT_EQ(view.getTitle(), "first");
        value->setString("second");
        dependencies->deliverDeferredChanges();
        EXPECT_EQ(view.getTitle(), "second");
        view.update(value, 2); // not a change of the text
        view.update(nullptr, 1);
        EXPECT_EQ(view.getTitle(), "second");
        UTextView copy(view);
        value->setString("third");
        dependencies->deliverDeferredChanges();
        EXPECT_EQ(copy.getTitle(), "third");
    }
    // Both views are gone: a change must reach no dependent.
    value->setString("fourth");
    dependencies->deliverDeferredChanges();
    value->release();
}

TEST(TextView, TakesTheSchemesFontOneAndItsOwnWhenSet)
{
    UTextView view(URect(0, 0, 100, 20), "x", 0, nullptr);
    EXPECT_EQ(view.getFont().getSize(), view.getScheme().getFont(1).getSize());
    view.setFont(UFont(1, 31));
    EXPECT_EQ(view.getFont().getSize(), 31);
}

TEST(TextView, CopiesItsTitleOnlyWhenEditable)
{
    FMessage select("MenuSelect");
    select.setInt64Arg("Tag", 1);
    UClipboard::instance().clear();
    UTextView plain(URect(0, 0, 100, 20), "plain text", 0, nullptr);
    EXPECT_EQ(plain.notify(select), 0);
    EXPECT_EQ(UClipboard::instance().count(), 0);

    UTextView editable(URect(0, 0, 100, 20), "copied text", UTextView::kEditable, nullptr);
    FMessage other("MenuSelect");
    other.setInt64Arg("Tag", 2);
    EXPECT_EQ(editable.notify(other), 0);
    EXPECT_EQ(editable.notify(select), 1);
    ASSERT_EQ(UClipboard::instance().count(), 1);
    auto* text = dynamic_cast<CmString*>(UClipboard::instance().getAt(0, nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->getText(), "copied text");
    UClipboard::instance().clear();
}

TEST(TextView, DrawsItsTitleShortenedInTheMiddleWhenAsked)
{
    const char* title = "A rather long title that cannot fit";
    UTextView view(URect(0, 0, 90, 20), title, UTextView::kShortenMiddle | 1, nullptr);
    platform::Surface drawn(90, 20);
    platform::Surface expected(90, 20);
    {
        UDrawPort port(drawn);
        port.fillRect(drawn.bounds(), platform::rgb(255, 255, 255));
        view.draw(port, drawn.bounds());
    }
    {
        UDrawPort port(expected);
        port.fillRect(expected.bounds(), platform::rgb(255, 255, 255));
        port.setFont(view.getFont());
        std::string shortened = title;
        ASSERT_TRUE(shortenToFit(port, shortened, URect(90, 20), 1));
        ASSERT_NE(shortened, title);
        // Flag 0x2000 is not an alignment bit: the line starts at the top.
        port.drawStringInRect(
            shortened,
            {0, 0, 90, UTextLayout(shortened.c_str(), URect(90, 20), view.getFont()).getLineHeight()}, 1, 0);
    }
    int32_t inked = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 90; ++x) {
            ASSERT_EQ(drawn.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            inked += drawn.pixel(x, y) != platform::rgb(255, 255, 255) ? 1 : 0;
        }
    EXPECT_GT(inked, 20);
}

} // namespace textview_test
