// The program's own font dialog, built headless: the style boxes, the size limits, and what OK,
// Cancel and Apply do with the choice.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/graphics/ufontdesc.h"
#include "foundation/value/uintvalue.h"
#include "ui/colour/ucolorcell.h"
#include "ui/composite/ufontdialog.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/utextbutton.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/ufonttable.h"
#include "ui/lists/umatrixview.h"

namespace fontdialog_test {

// Keeps the fonts the Apply button sends.
class ApplyLog : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        const auto* font = static_cast<const UFont*>(sender);
        faces.emplace_back(font->getFaceName());
        sizes.push_back(font->getSize());
        messages.push_back(message);
    }
    std::vector<std::string> faces;
    std::vector<int32_t> sizes;
    std::vector<int32_t> messages;
};

// Keeps the font in force for every text drawn in a rectangle.
class FacePort : public UDrawPort {
public:
    explicit FacePort(platform::Surface& surface) : UDrawPort(surface) {}
    void drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment, int32_t margin) override
    {
        texts.emplace_back(text);
        faces.emplace_back(getFont().getFaceName());
        UDrawPort::drawStringInRect(text, rect, alignment, margin);
    }
    std::vector<std::string> texts;
    std::vector<std::string> faces;
};

class FontDialog : public ::testing::Test {
protected:
    FontDialog() : table(std::vector<UFontDesc>{UFontDesc(1, "Alpha"), UFontDesc(2, "Beta"), UFontDesc(3, "Gamma")}) {}

    Orvantide::IPtr<UFontDialog> make(CmObject* target = nullptr)
    {
        return Orvantide::IPtr<UFontDialog>::adopt(new UFontDialog(target, &table));
    }
    static void press(UFontDialog& dialog, int32_t tag)
    {
        UControl* button = findControlByTag(&dialog, tag);
        ASSERT_NE(button, nullptr) << tag;
        UValue* value = button->getValueObject();
        value->setValueAndSend(value->getMax());
    }
    static UFont font(const char* face, int32_t size, uint16_t style)
    {
        UFont made(0, face, size, style);
        made.setColor(UColor::UColorFromTable(2));
        return made;
    }

    UFontTable table;
};

TEST_F(FontDialog, StyleWordRoundTripsThroughTheCheckBoxes)
{
    auto dialog = make();
    UFontStyleFrame* frame = dialog->getStyleFrame();
    EXPECT_TRUE(frame->isClass("UFrame"));
    for (uint16_t style : {0x0, 0x5, 0xA, 0xF}) {
        frame->setStyleBits(style);
        EXPECT_EQ(frame->getStyleBits(), style);
        for (int32_t i = 0; i < UFontStyleFrame::kStyles; ++i)
            EXPECT_EQ(frame->getCheckBox(i)->getValue(), (style >> i) & 1) << style << " " << i;
    }
    // Ticking a box by its value shows in the word.
    frame->setStyleBits(0);
    frame->getCheckBox(2)->setValue(1);
    EXPECT_EQ(frame->getStyleBits(), 0x4);
}

TEST_F(FontDialog, ShowsTheFontAndKeepsSizesWithinOneToTwoHundred)
{
    auto dialog = make();
    EXPECT_EQ(dialog->getFontList()->getRowCount(), 3);
    EXPECT_EQ(dialog->getApplyButton(), nullptr);
    dialog->setFont(font("Beta", 12, 0x3));
    EXPECT_EQ(dialog->getFontList()->getFirstSelectedRow(), 1);
    EXPECT_EQ(dialog->getStyleFrame()->getStyleBits(), 0x3);
    EXPECT_EQ(dialog->getSizeValue()->getValue(), 12);
    EXPECT_EQ(dialog->getColorCell()->getColor().red, UColor::UColorFromTable(2).red);
    for (auto [asked, shown] : {std::pair{0, 1}, std::pair{-4, 1}, std::pair{200, 200}, std::pair{500, 200}}) {
        dialog->setFont(font("Beta", asked, 0));
        EXPECT_EQ(dialog->getSizeValue()->getValue(), shown) << asked;
    }
}

TEST_F(FontDialog, EachRowIsDrawnInItsOwnFace)
{
    auto dialog = make();
    UMatrixDef* def = dialog->getFontList()->getMatrixDef();
    ASSERT_NE(def, nullptr);
    platform::Surface surface(200, 20);
    FacePort port(surface);
    for (int32_t row = 0; row < 4; ++row)
        (void)def->drawCell(port, URect(0, 0, 200, 20), 0, row);
    EXPECT_EQ(port.texts, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(port.faces, port.texts);
}

TEST_F(FontDialog, OkTakesTheChoiceAndCancelLeavesTheFont)
{
    auto dialog = make();
    dialog->setFont(font("Alpha", 10, 0));
    dialog->getFontList()->deselectAll();
    dialog->getFontList()->selectRow(2);
    dialog->getStyleFrame()->setStyleBits(0x9);
    dialog->getSizeValue()->setValue(30);
    press(*dialog, UFontDialog::kOk);
    EXPECT_FALSE(dialog->isCancelled());
    EXPECT_STREQ(dialog->getFont().getFaceName(), "Gamma");
    EXPECT_EQ(dialog->getFont().getStyle(), 0x9);
    EXPECT_EQ(dialog->getFont().getSize(), 30);

    // A face the table lacks: no row, and OK keeps that face with the new style and size.
    auto missing = make();
    missing->setFont(font("Nowhere", 10, 0));
    EXPECT_EQ(missing->getFontList()->getFirstSelectedRow(), -1);
    missing->getSizeValue()->setValue(14);
    press(*missing, UFontDialog::kOk);
    EXPECT_STREQ(missing->getFont().getFaceName(), "Nowhere");
    EXPECT_EQ(missing->getFont().getSize(), 14);

    auto cancelled = make();
    cancelled->setFont(font("Alpha", 10, 0));
    cancelled->getSizeValue()->setValue(99);
    press(*cancelled, UFontDialog::kCancel);
    EXPECT_TRUE(cancelled->isCancelled());
    EXPECT_EQ(cancelled->getFont().getSize(), 10);
}

TEST_F(FontDialog, ApplySendsTheChoiceAndKeepsTheDialogOpen)
{
    ApplyLog log;
    auto dialog = make(&log);
    ASSERT_NE(dialog->getApplyButton(), nullptr);
    dialog->setFont(font("Nowhere", 10, 0));
    press(*dialog, UFontDialog::kApply);
    EXPECT_TRUE(log.faces.empty());

    dialog->getFontList()->selectRow(0);
    dialog->getSizeValue()->setValue(18);
    press(*dialog, UFontDialog::kApply);
    EXPECT_EQ(log.faces, (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(log.sizes, (std::vector<int32_t>{18}));
    EXPECT_EQ(log.messages, (std::vector<int32_t>{1}));
    EXPECT_TRUE(dialog->isCancelled());
    EXPECT_STREQ(dialog->getFont().getFaceName(), "Nowhere");
}

} // namespace fontdialog_test
