// UFontSelector::choose runs the program's own font dialog modally, headless, whatever the stored
// system-dialog flag says: what OK, Cancel and Apply leave in the selector.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/graphics/ufontdesc.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/composite/ufontdialog.h"
#include "ui/control/ucontrol.h"
#include "ui/draw/ufonttable.h"
#include "ui/lists/umatrixview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "modalsteps.h"

namespace fontselector_test {

constexpr int64_t kMs = 1000000;

// Runs inside the modal loop when the posted message arrives.
class AppliedFonts : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        sizes.push_back(static_cast<const UFont*>(sender)->getSize());
        messages.push_back(message);
    }
    std::vector<int32_t> sizes;
    std::vector<int32_t> messages;
};

class FontSelectorChoose : public ::testing::Test {
protected:
    FontSelectorChoose() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "FontSelector";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    ~FontSelectorChoose() override { FMessenger::instance()->cancelPosted(&step); }

    void postStep(std::function<void()> action)
    {
        step.action = std::move(action);
        FMessenger::instance()->post(&step, new FMessage("Step"));
        display.postWakeup();
    }
    UFontDialog* openDialog()
    {
        const std::vector<UWindow*>& modal = controller.desktop().windows(UDesktop::kModal);
        return modal.empty() ? nullptr : castTo<UFontDialog>(modal.back());
    }
    static void press(UFontDialog& dialog, int32_t tag)
    {
        UControl* button = findControlByTag(&dialog, tag);
        ASSERT_NE(button, nullptr) << tag;
        if (UValue* value = button->getValueObject()) {
            value->setValueAndSend(value->getMax());
            return;
        }
        // Buttons without a value of their own report to their target with their tag.
        auto pressed = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
        pressed->setTag(tag);
        pressed->setValue(1);
        dialog.update(pressed.get(), UValue::kMessageChanged);
    }
    // A face the program's table has, so that the dialog selects its row.
    static UFont tableFont(int32_t size, uint16_t style)
    {
        const UFontDesc* face = UFontTable::get().getFace(0);
        return UFont(face ? face->getFaceCode() : 0, face ? face->getFaceName() : "", size, style);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    modalsteps::ActionStep step;
};

TEST_F(FontSelectorChoose, OkKeepsTheChoiceEvenWithTheSystemFlagSet)
{
    ASSERT_GT(UFontTable::get().countFaces(), 0);
    UFontSelector selector(tableFont(12, 0), 1);
    bool ranOwnDialog = false;
    postStep([&] {
        UFontDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << "no system dialog here: the program's own one runs";
        ranOwnDialog = true;
        EXPECT_EQ(dialog->getFontList()->getFirstSelectedRow(), 0) << "the font's face is selected";
        dialog->getSizeValue()->setValueAndSend(30);
        dialog->getStyleFrame()->setStyleBits(0x3);
        press(*dialog, UFontDialog::kOk);
    });
    EXPECT_TRUE(selector.choose(nullptr));
    EXPECT_TRUE(ranOwnDialog);
    EXPECT_EQ(selector.getFont().getSize(), 30);
    EXPECT_EQ(selector.getFont().getStyle(), 0x3);
    EXPECT_EQ(std::string(selector.getFont().getFaceName()), UFontTable::get().getFace(0)->getFaceName());
    EXPECT_EQ(selector.getUseSystemDialog(), 1) << "the flag stays as stored";
    EXPECT_TRUE(controller.desktop().windows(UDesktop::kModal).empty());
}

TEST_F(FontSelectorChoose, CancelAndEscapeLeaveTheFont)
{
    for (const bool escape : {false, true}) {
        UFontSelector selector(tableFont(14, 0x4), 0);
        postStep([&] {
            UFontDialog* dialog = openDialog();
            ASSERT_NE(dialog, nullptr);
            dialog->getSizeValue()->setValueAndSend(40);
            if (escape) {
                platform::DisplayEvent event;
                event.type = platform::EventType::KeyDown;
                event.key.record = UKeyCode{0, UKeyCode::kEscape, 0};
                ASSERT_TRUE(display.injectEvent(event));
            } else {
                press(*dialog, UFontDialog::kCancel);
            }
        });
        EXPECT_FALSE(selector.choose(nullptr)) << "escape " << escape;
        EXPECT_EQ(selector.getFont().getSize(), 14);
        EXPECT_EQ(selector.getFont().getStyle(), 0x4);
        EXPECT_TRUE(controller.desktop().windows(UDesktop::kModal).empty());
    }
}

TEST_F(FontSelectorChoose, ApplySendsWhileTheDialogStaysOpen)
{
    AppliedFonts applied;
    UFontSelector selector(tableFont(10, 0), 0);
    postStep([&] {
        UFontDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->getApplyButton(), nullptr) << "an apply target brings the button";
        dialog->getSizeValue()->setValueAndSend(22);
        press(*dialog, UFontDialog::kApply);
        EXPECT_EQ(openDialog(), dialog) << "still open after Apply";
        press(*dialog, UFontDialog::kOk);
    });
    EXPECT_TRUE(selector.choose(&applied));
    EXPECT_EQ(applied.sizes, std::vector<int32_t>{22});
    EXPECT_EQ(applied.messages, std::vector<int32_t>{1});
    EXPECT_EQ(selector.getFont().getSize(), 22);
}

} // namespace fontselector_test
