// The skin colour "windowTransparency" as the colour key of skinned dialogs and alerts: asked for
// only with the skinned window flags and only when the skin has the colour; the standard white
// takes the key away.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/ualert.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/draw/udrawdevice.h"
#include "ui/view/uscheme.h"
#include "ui/view/utextview.h"
#include "ui/window/ucontroller.h"

namespace skintransparency_test {

constexpr platform::Color kMagenta = platform::rgb(255, 0, 255);

class TransparencyStep : public CmObject {
public:
    std::function<void()> action;
    int32_t notify(FMessage&) override
    {
        auto run = action;
        run();
        return 1;
    }
};

// Templates whose window flags the test chooses; "CustomAlert" shows the message, "Form" a text.
class FlagTemplates : public IDialogTemplates {
public:
    explicit FlagTemplates(uint32_t flags) : m_flags(flags) {}
    bool findTemplate(const char* name, TemplateInfo& info) override
    {
        info.windowFlags = m_flags;
        return std::string(name) == "CustomAlert" || std::string(name) == "Form";
    }
    UView* createView(const char* name, IController* controller) override
    {
        UValue* value = controller ? controller->findValue("message") : nullptr;
        if (std::string(name) == "CustomAlert")
            return new UTextView(URect(0, 0, 100, 40), "", 1, value);
        return std::string(name) == "Form" ? new UView(URect(0, 0, 120, 40), "Form") : nullptr;
    }

private:
    uint32_t m_flags;
};

class SkinTransparency : public ::testing::Test {
protected:
    SkinTransparency() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "SkinTransparency";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(int64_t(ms) * 1000000); });
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        UModalDialog::setDialogScheme(&scheme);
    }
    ~SkinTransparency() override
    {
        FMessenger::instance()->cancelPosted(&step);
        UModalDialog::setDialogScheme(nullptr);
        setDialogTemplates(nullptr);
    }
    // The key of the front modal window while it runs; the window then closes.
    void whileShown(std::optional<platform::Color>& key, bool& asked)
    {
        step.action = [this, &key, &asked] {
            auto* dialog = static_cast<UModalDialog*>(controller.desktop().front(UDesktop::kModal));
            ASSERT_NE(dialog, nullptr);
            key = dialog->transparencyKey();
            asked = true;
            dialog->performClose();
        };
        FMessenger::instance()->post(&step, new FMessage("Step"));
        display.postWakeup();
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    UScheme scheme;
    TransparencyStep step;
};

TEST_F(SkinTransparency, SkinnedFlagsTakeTheSkinsColourAsKey)
{
    struct Case {
        const char* what;
        uint32_t flags;
        std::optional<UColor> skinColour;
        std::optional<platform::Color> key;
    };
    const Case cases[] = {
        {"plain flags", 0, UColor::fromRgb8(255, 0, 255), std::nullopt},
        {"0x200", 0x200, UColor::fromRgb8(255, 0, 255), kMagenta},
        {"0x8000", 0x8000, UColor::fromRgb8(255, 0, 255), kMagenta},
        {"0x10000000", 0x10000000, UColor::fromRgb8(255, 0, 255), kMagenta},
        {"no such colour", 0x200, std::nullopt, std::nullopt},
        {"white takes it away", 0x200, UColor::UColorFromTable(1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)scheme.reset();
        if (c.skinColour)
            scheme.setSkinColor("windowTransparency", *c.skinColour);
        FlagTemplates templates(c.flags);
        setDialogTemplates(&templates);

        // The skin's alert.
        std::optional<platform::Color> key = platform::Color{1};
        bool ran = false;
        whileShown(key, ran);
        EXPECT_EQ(runAlert("Keyed", "OK", nullptr, nullptr), 0);
        ASSERT_TRUE(ran);
        EXPECT_EQ(key.has_value(), c.key.has_value());
        if (key && c.key) {
            EXPECT_EQ(*key & 0xffffffu, *c.key & 0xffffffu);
        }

        // A template dialog.
        key = platform::Color{1};
        ran = false;
        whileShown(key, ran);
        (void)runTemplateDialog("Form", nullptr);
        ASSERT_TRUE(ran);
        EXPECT_EQ(key.has_value(), c.key.has_value());
        setDialogTemplates(nullptr);
    }
}

TEST_F(SkinTransparency, ASchemeWithoutTheColourChangesNothing)
{
    auto dialog = Orvantide::IPtr<UModalDialog>::adopt(new UModalDialog({100, 100, 200, 100}, 0x200, "Keyed"));
    EXPECT_FALSE(dialog->setTransparencyFromSkinColor("windowTransparency"));
    EXPECT_FALSE(dialog->transparencyKey());
    scheme.setSkinColor("windowTransparency", UColor::fromRgb8(0, 255, 0));
    EXPECT_TRUE(dialog->setTransparencyFromSkinColor("windowTransparency"));
    ASSERT_TRUE(dialog->transparencyKey());
    EXPECT_EQ(*dialog->transparencyKey() & 0xffffffu, platform::rgb(0, 255, 0) & 0xffffffu);
    EXPECT_FALSE(dialog->setTransparencyFromSkinColor(nullptr));
    EXPECT_TRUE(dialog->transparencyKey()) << "a failed ask keeps the key";
}

} // namespace skintransparency_test
