// The open colour-set pop-up, headless: its window's outline is the cell strip grown by one pixel
// and the text box below it, handed to the display as the window's shape.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/colour/ucolorset.h"
#include "ui/colour/ucolorsetpopup.h"
#include "ui/control/uscrollview.h"
#include "ui/lists/upopupselector.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/uwindow.h"
#include "modalsteps.h"

namespace colourpopupshape_test {

constexpr int64_t kMs = 1000000;

TEST(ColourSetPopupShape, TheOpenPopupIsCutToItsCellsAndText)
{
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display(clock);
    UController controller(display);
    UController::Setup setup;
    setup.displayName = "ColourPopupShape";
    ASSERT_TRUE(controller.initWindowSystem(setup));
    controller.setSleeper([&clock](int32_t ms) { clock.advance(ms * kMs); });
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);

    auto set = Orvantide::IPtr<UColorSet>::adopt(new UColorSet("popup"));
    for (int32_t i = 0; i < 8; ++i) {
        const UColor color = UColor::UColorWithRGB(uint32_t(0x1F1F1F * i));
        set->addColor(("p" + std::to_string(i)).c_str(), &color, -1);
    }
    modalsteps::ActionStep step;
    bool checked = false;
    step.action = [&] {
        UWindow* window = UPopupSelectorWindow::running();
        ASSERT_NE(window, nullptr);
        std::vector<UView*> strips;
        window->collectViews("UColorSetPopupView", strips, true);
        ASSERT_EQ(strips.size(), 1u);
        auto* strip = static_cast<UColorSetPopupView*>(strips[0]);
        // The pop-up's first paint comes once the loop is idle; draw the strip now.
        EXPECT_TRUE(UScrollView::paintViewNow(*strip, strip->getSizeRect(), true));
        EXPECT_NE(window->getShape(), nullptr) << "the strip gave its window an outline";
        const platform::Region* shape = display.windowShape(window->nativeWindow());
        ASSERT_NE(shape, nullptr);
        Orvantide::Point origin{0, 0};
        (void)strip->localToWindow(origin);
        const URect& cells = strip->getCellsRect();
        const URect& text = strip->getTextRect();
        ASSERT_FALSE(text.isEmpty());
        struct Probe {
            int32_t x;
            int32_t y;
            bool inside;
        };
        const Probe probes[] = {
            {cells.left, cells.top, true},           {cells.right - 1, cells.bottom - 1, true},
            {cells.left - 1, cells.top - 1, true},   {cells.right, cells.bottom, true},   // grown by one
            {cells.left - 2, cells.top, false},      {cells.right + 1, cells.top, false},
            {text.left, text.top, true},             {text.right - 1, text.bottom - 1, true},
            {text.right, text.bottom - 1, false},    {text.left, cells.bottom + 2, false},   // the gap
        };
        for (const Probe& p : probes)
            EXPECT_EQ(shape->contains({origin.x + p.x, origin.y + p.y}), p.inside) << p.x << "," << p.y;
        checked = true;
        platform::DisplayEvent escape;
        escape.type = platform::EventType::KeyDown;
        escape.key.record = UKeyCode{0, UKeyCode::kEscape, 0};
        ASSERT_TRUE(display.injectEvent(escape));
    };
    FMessenger::instance()->post(&step, new FMessage("Step"));
    display.postWakeup();
    EXPECT_EQ(chooseFromColorSet(set.get(), UColor::UColorFromTable(7), platform::Point{300, 300}, 4, 22, 22), 4)
        << "cancelled: the first cell stays";
    EXPECT_TRUE(checked);
    FMessenger::instance()->cancelPosted(&step);
}

} // namespace colourpopupshape_test
