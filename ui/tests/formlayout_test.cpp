// Form layout: the cursor through rows in each alignment, whole rows at once, the bottom rows and
// the space between, sizes from the view's scheme, the controls each add operation makes and where
// it puts them, and width equalizing.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/object/fstring.h"
#include "foundation/value/ustringvalue.h"
#include "ui/control/uformlayouter.h"
#include "ui/control/useparator.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextedit.h"
#include "ui/lists/ustringlist.h"
#include "ui/view/uframe.h"
#include "ui/view/ulabel.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"

namespace formlayout_test {

// A dialog stand-in with a scheme of its own.
class Dialog : public UView {
public:
    Dialog(int32_t width, int32_t height) : UView(URect(0, 0, width, height), nullptr) {}
    UScheme& getScheme() const override { return const_cast<UScheme&>(scheme); }
    UScheme scheme;
};

Orvantide::IPtr<Dialog> dialog(int32_t width = 300, int32_t height = 200)
{
    return Orvantide::IPtr<Dialog>::adopt(new Dialog(width, height));
}

URect rect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return URect(l, t, r, b);
}

TEST(FormLayout, FreshLayouterFillsRowsLeftToRightFromTheMargin)
{
    auto view = dialog();
    UFormLayouter form(view.get());
    EXPECT_EQ(form.getArea(), rect(0, 0, 300, 200));
    EXPECT_EQ(form.getMargin(), 8);
    EXPECT_EQ(form.getRowHeight(), 20);
    EXPECT_EQ(form.getAlignment(), UFormLayouter::kLeftToRight);
    URect r;
    form.placeRect(80, r);
    EXPECT_EQ(r, rect(8, 8, 88, 28));
    EXPECT_EQ(form.getX(), 96);
    form.placeRect(50, r);
    EXPECT_EQ(r, rect(96, 8, 146, 28));
    ASSERT_TRUE(form.takeRest(r));
    EXPECT_EQ(r, rect(154, 8, 292, 28));
    EXPECT_EQ(form.getX(), 292);
    form.nextRow();
    EXPECT_EQ(form.getY(), 36);
    EXPECT_EQ(form.getX(), 8) << "the row starts again";
}

TEST(FormLayout, CursorMovesKeepTheAlignmentsRowStart)
{
    struct Case {
        const char* what;
        void (*move)(UFormLayouter&);
        int32_t y;
    } cases[] = {
        {"nextRow", [](UFormLayouter& f) { f.nextRow(); }, 36},
        {"previousRow", [](UFormLayouter& f) { f.previousRow(); }, -20},
        {"halfRowDown", [](UFormLayouter& f) { f.halfRowDown(); }, 22},
        {"halfRowUp", [](UFormLayouter& f) { f.halfRowUp(); }, -6},
        {"moveDown", [](UFormLayouter& f) { f.moveDown(5); }, 13},
        {"moveUp", [](UFormLayouter& f) { f.moveUp(5); }, 3},
    };
    const struct {
        int16_t alignment;
        int32_t x;
    } starts[] = {{0, 150}, {1, 8}, {2, 292}, {3, 150}};
    auto view = dialog();
    for (const auto& start : starts) {
        for (const Case& c : cases) {
            UFormLayouter form(view.get());
            form.setAlignment(start.alignment);
            URect r;
            form.placeRect(40, r);
            c.move(form);
            EXPECT_EQ(form.getY(), c.y) << c.what;
            EXPECT_EQ(form.getX(), start.x) << c.what << " alignment " << start.alignment;
        }
    }
}

TEST(FormLayout, AlignmentsPlaceFromTheirEdge)
{
    auto view = dialog();
    UFormLayouter form(view.get());
    URect r;
    form.setAlignment(UFormLayouter::kRightToLeft);
    form.placeRect(80, r);
    EXPECT_EQ(r, rect(212, 8, 292, 28));
    form.placeRect(40, r);
    EXPECT_EQ(r, rect(164, 8, 204, 28));
    ASSERT_TRUE(form.takeRest(r));
    EXPECT_EQ(r, rect(8, 8, 156, 28));

    form.setAlignment(UFormLayouter::kCentred);
    form.placeRect(80, r);
    EXPECT_EQ(r, rect(110, 8, 190, 28));
    EXPECT_EQ(form.getX(), 150) << "centred places do not move the cursor";
    EXPECT_FALSE(form.takeRest(r));

    form.setAlignment(7);
    EXPECT_EQ(form.getAlignment(), UFormLayouter::kCentred) << "unknown kinds change nothing";
    EXPECT_EQ(form.getX(), 150);
}

TEST(FormLayout, WholeRowsAtOnce)
{
    struct Case {
        int16_t alignment;
        int32_t count;
        std::vector<int32_t> lefts;
    } cases[] = {
        {UFormLayouter::kSpread, 3, {30, 120, 210}},   // gap (300 - 180) / 4
        {UFormLayouter::kCentred, 3, {52, 120, 188}},  // 150 - 90 - 8
        {UFormLayouter::kCentred, 2, {86, 154}},       // 150 - 60 - 4
        {UFormLayouter::kLeftToRight, 3, {8, 76, 144}},
        {UFormLayouter::kRightToLeft, 2, {232, 164}},
        {UFormLayouter::kSpread, 0, {}},
        {UFormLayouter::kCentred, -3, {}},
    };
    auto view = dialog();
    for (const Case& c : cases) {
        UFormLayouter form(view.get());
        form.setAlignment(c.alignment);
        std::vector<URect> rects;
        form.placeRects(60, c.count, rects);
        ASSERT_EQ(rects.size(), c.lefts.size()) << c.alignment;
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_EQ(rects[i], rect(c.lefts[i], 8, c.lefts[i] + 60, 28)) << "alignment " << c.alignment << " #" << i;
    }
}

TEST(FormLayout, BottomRowsAndTheContentBetween)
{
    auto view = dialog();
    UFormLayouter form(view.get());
    URect content;
    form.contentRect(content);
    EXPECT_EQ(content, rect(8, 8, 292, 192));
    form.nextRow();
    form.bottomRow(-1);
    EXPECT_FALSE(form.isTopDown());
    EXPECT_EQ(form.getSavedY(), 36);
    EXPECT_EQ(form.getY(), 200 - 8 - 20);
    form.contentRect(content);
    EXPECT_EQ(content, rect(8, 36, 292, 164));
    form.bottomRow(30);
    EXPECT_EQ(form.getY(), 162);
    form.topRow();
    EXPECT_TRUE(form.isTopDown());
    EXPECT_EQ(form.getY(), 8);
    form.contentRect(content);
    EXPECT_EQ(content, rect(8, 8, 292, 192));
}

TEST(FormLayout, SizesFollowTheViewsScheme)
{
    auto view = dialog(200, 100);
    view->scheme.setMetric(UScheme::findMetricItem("margin"), 4);
    view->scheme.setMetric(UScheme::findMetricItem("datafieldheight"), 15);
    view->scheme.setMetric(UScheme::findMetricItem("buttonheight"), 30);
    view->scheme.setMetric(UScheme::findMetricItem("buttonwidth"), 66);
    UFormLayouter form(view.get());
    EXPECT_EQ(form.getMargin(), 4);
    EXPECT_EQ(form.getRowHeight(), 15);
    UTextButton* button = form.addStandardButton("OK", 0, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getFrame(), rect(4, 4, 70, 34));
    EXPECT_EQ(form.getRowHeight(), 30);

    // Made for a rectangle, the layouter takes the view given afterwards; reset reads it anew.
    UFormLayouter late(URect(10, 10, 110, 60));
    late.setView(view.get());
    late.reset();
    EXPECT_EQ(late.getX(), 14);
    EXPECT_EQ(late.getY(), 14);
}

TEST(FormLayout, AddedControlsLandInTheViewAtTheirPlaces)
{
    auto view = dialog();
    UFormLayouter form(view.get());

    UTextButton* button = form.addButton(70, "Apply", UView::kAttachRight | UView::kAttachBottom, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getFrame(), rect(8, 8, 78, 30));
    EXPECT_EQ(button->getTitle(), "Apply");
    EXPECT_EQ(button->getAutosizeFlags(), uint32_t(UView::kAttachRight | UView::kAttachBottom));
    EXPECT_EQ(form.getRowHeight(), 22);
    form.nextRow();
    EXPECT_EQ(form.getY(), 38);

    UTextEdit* edit = form.addFullTextEdit(-1, "Name", "Bass", 0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getFrame().left, 8);
    EXPECT_EQ(edit->getFrame().top, 38);
    auto* text = dynamic_cast<UStringValue*>(edit->getValueObject());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->getText() == "Bass");
    EXPECT_EQ(form.getY(), 38 + 8 + 20) << "a text edit ends its row";
    EXPECT_EQ(form.getX(), 8);

    UFrame* box = form.addFullFrame(40, 2, "Group");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getFrame(), rect(8, 66, 292, 106));
    EXPECT_EQ(form.getY(), 114);

    USeparator* line = form.addSeparator();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getFrame(), rect(0, 118, 300, 122));
    EXPECT_EQ(form.getY(), 130);

    // The lists make the string lists, through the factory they install at start-up.
    UFormLayouter::setStringListFactory(nullptr);
    EXPECT_EQ(form.addStringList(100, 40), nullptr);
    UFormLayouter::setStringListFactory(&makeFormStringList);
    UStringList* list = castTo<UStringList>(form.addStringList(100, 40));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getFrame().left, 8);
    EXPECT_EQ(list->getFrame().top, 130);
    EXPECT_EQ(form.getY(), 178);

    form.setAlignment(UFormLayouter::kRightToLeft);
    ULabel* label = form.addLabel(60, "Level", 0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAlignment(), 1) << "left aligned in rows that run either way";
    EXPECT_EQ(label->getFrame().top, 178);
    EXPECT_EQ(form.getRowHeight(), 20);
    form.setAlignment(UFormLayouter::kCentred);
    ULabel* centred = form.addFittedLabel("Pan", 0);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->getAlignment(), 0);

    const std::vector<UView*> expected{button, edit, box, line, list, label, centred};
    EXPECT_EQ(view->subviews(), expected);
}

TEST(FormLayout, WithoutAViewNothingIsMade)
{
    UFormLayouter form(URect(0, 0, 100, 100));
    EXPECT_EQ(form.getMargin(), 8) << "the current scheme's sizes";
    EXPECT_EQ(form.addStandardButton("OK", 0, 0), nullptr);
    EXPECT_EQ(form.addFittedLabel("Text", 0), nullptr);
    EXPECT_EQ(form.addTextEdit(50, -1, "T", "x", 0), nullptr);
    EXPECT_EQ(form.addFrame(50, 20, 0, nullptr), nullptr);
    EXPECT_EQ(form.addFullStringList(30), nullptr);
    EXPECT_EQ(form.addSeparator(), nullptr);
    EXPECT_GT(form.getY(), 8) << "the cursor still moves, as it would with a view";
}

TEST(FormLayout, EqualizeWidthsGivesAllTheWidestWidth)
{
    auto target = dialog();
    std::vector<UView*> buttons{
        new UTextButton(URect(0, 0, 70, 22), 0, nullptr, "A"),
        new UTextButton(URect(100, 0, 180, 22), 0, nullptr, "B"),
        new UTextButton(URect(200, 0, 275, 22), 0, nullptr, "C"),
    };
    EXPECT_EQ(UFormLayouter::equalizeWidths(buttons, target.get(), 0), 280);
    for (UView* b : buttons)
        EXPECT_EQ(b->getFrame().getWidth(), 80);
    EXPECT_EQ(buttons[1]->getFrame().left, 100) << "left edges stay";
    EXPECT_EQ(target->countSubviews(), 3);

    UView* lone = new UView(URect(10, 0, 30, 5), nullptr);
    EXPECT_EQ(UFormLayouter::equalizeWidths({lone}, nullptr, 50), 60) << "the minimum wins";
    EXPECT_EQ(UFormLayouter::equalizeWidths({}, nullptr, 50), 0);
    lone->releaseReference();
}

TEST(FormLayout, CopiesShareTheViewAndTheCursor)
{
    auto view = dialog();
    UFormLayouter form(view.get());
    form.setAlignment(UFormLayouter::kRightToLeft);
    form.nextRow();
    form.bottomRow(-1);
    auto copy = Orvantide::IPtr<UFormLayouter>::adopt(static_cast<UFormLayouter*>(form.clone()));
    EXPECT_EQ(copy->getView(), view.get());
    EXPECT_EQ(copy->getX(), form.getX());
    EXPECT_EQ(copy->getY(), form.getY());
    EXPECT_EQ(copy->getSavedY(), form.getSavedY());
    EXPECT_EQ(copy->getAlignment(), form.getAlignment());
    EXPECT_EQ(copy->isTopDown(), form.isTopDown());
}

} // namespace formlayout_test
