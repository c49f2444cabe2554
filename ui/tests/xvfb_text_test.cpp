// Text views drawn through SDL2 on a virtual X server of their own: a stream viewer with keywords
// in a scroll view, a string list with a selected row, an editor with wrapped lines and a
// selection, a tool box showing its tooltip after the mouse rested on it, the find panel, and an
// open pop-up list. Each window's screenshot equals its back buffer and what the headless display
// draws for the same scene; the screenshots stay behind as PNG files in the working folder.
// Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/graphics/ucolor.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"
#include "ui/composite/utoolbox.h"
#include "ui/control/uscrollview.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uiwizard.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/umatrixview.h"
#include "ui/lists/upopupselector.h"
#include "ui/lists/ustringlist.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/tests/skinmanifest.h"
#include "ui/text/ufindtextcontroller.h"
#include "ui/text/utexteditorview.h"
#include "ui/text/utextstreamviewer.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "xvfbharness.h"

namespace xvfb_text_test {

using platform::Point;
using platform::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

Orvantide::IPtr<FMemoryStream> logText()
{
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream());
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + (i % 3 == 0 ? " ERROR disk full\r\n" : " fine\tcaf\xE9 \xA9 ok\n");
    (void)stream->write(text.data(), int64_t(text.size()));
    stream->rewind();
    return stream;
}

// The pop-up's rows: their names, in the selection's colour on the highlight.
class NamedRows : public UMatrixDef {
public:
    bool drawCell(UDrawPort& port, const URect& cell, int32_t, int32_t row) override
    {
        // Text takes its font's colour: the scheme's selection text colour on the highlight.
        UFont font = UScheme::currentScheme().getFont(5);
        if (list && list->isRowSelected(row))
            font.setColor(udraw::fromPlatform(UScheme::currentScheme().getColor(31)));
        port.setFont(font);
        port.drawStringInRect("Choice " + std::to_string(row + 1), {cell.left, cell.top, cell.getWidth(), cell.getHeight()},
                              UDrawDevice::kAlignLeft, 4);
        return true;
    }
    const UMatrixView* list = nullptr;
};

constexpr platform::Point kToolBoxAt{10, 290};   // in the window
constexpr platform::Point kWindowAt{40, 40};     // on the screen

// The shipped skin while a scene is shown (the find panel's template comes from it); its look goes
// to a scratch scheme.
class TextSceneSkin {
public:
    TextSceneSkin()
    {
        UScheme::setTemporaryScheme(&m_look);
        UISkinLoader::install();
        UIViewBuilder::install();
        UIWizard& wizard = UIWizard::getInstance();
        loaded = wizard.loadSkin((skinmanifest::builtSkinFolder() + "/skin.xml").c_str());
        EXPECT_TRUE(loaded) << wizard.getErrorText();
        UISkinLoader::prepareAndNotify(wizard);
    }
    ~TextSceneSkin()
    {
        setDialogTemplates(nullptr);
        UIWizard::setTemplateBuildHook(nullptr);
        UIViewBuilder::setDocument(nullptr);
        UIWizard::destroy();
        UScheme::setTemporaryScheme(m_saved);
    }
    TextSceneSkin(const TextSceneSkin&) = delete;
    TextSceneSkin& operator=(const TextSceneSkin&) = delete;
    bool loaded = false;

private:
    UScheme m_look;
    UScheme* m_saved = UScheme::getTemporaryScheme();
};

struct TextScene {
    UIntValue tools{0, 6};
    std::unique_ptr<UDocWindow> window;
    Orvantide::IPtr<FMemoryStream> stream = logText();
    UTextStreamViewer* viewer = nullptr;
    UStringList* list = nullptr;
    UTextEditorView* editor = nullptr;
    UToolBox* toolBox = nullptr;
    Orvantide::IPtr<UTextFindConroller> find;
    Orvantide::IPtr<UWindow> findPanel;
    Orvantide::IPtr<UMatrixView> choices;
    std::unique_ptr<UMatrixPopupSelector> selector;
    UPopupSelectorWindow* popup = nullptr;
    int32_t chosenRow = -1;
    int32_t chosenColumn = -1;
    uint8_t chosen = 0;

    ~TextScene()
    {
        if (popup) {
            UPopupSelectorWindow::setRunning(nullptr);
            if (popup->nativeWindow())
                popup->closeWindow();
            (void)popup->removeSubview(choices.get());
            popup->release();
        }
        if (findPanel && findPanel->nativeWindow())
            findPanel->performClose();
    }

    void open()
    {
        window = std::make_unique<UDocWindow>(Rect{kWindowAt.x, kWindowAt.y, 640, 420}, UWindow::kStyleSizeStored, "Text");

        const char* words[] = {"ERROR", nullptr};
        auto keywords = Orvantide::IPtr<UKeywordList>::adopt(new UKeywordList(words));
        keywords->setColor(UColor::UColorWithRGB(0xD01010));
        viewer = new UTextStreamViewer(URect(0, 0, 380, 260), stream.get());
        viewer->setKeywords(keywords.get());
        auto* scroll = new UScrollView(URect(10, 10, 390, 270), 147, viewer);
        EXPECT_TRUE(window->addView(scroll));

        list = new UStringList(URect(400, 10, 620, 200), 0, 0, nullptr);
        for (const char* row : {"Recent", "song.prj", "~-~", "mix.prj", "other.prj"})
            list->addString(row);
        list->setSelection(1);
        EXPECT_TRUE(window->addView(list));

        // The editor wraps its lines at word boundaries and shows a selection.
        editor = new UTextEditorView(URect(400, 210, 620, 400), nullptr, UTextEditorView::kWrapLines);
        editor->setText("The quick brown fox jumps over the lazy dog, then rests beside the river bank "
                        "until the evening light fades.\nSecond paragraph here.");
        editor->setSelection(4, 19);
        EXPECT_TRUE(window->addView(editor));

        // Seven tools in three columns, the third current.
        tools.setValue(2);
        toolBox = new UToolBox(URect(kToolBoxAt.x, kToolBoxAt.y, kToolBoxAt.x + 10, kToolBoxAt.y + 10), "Tools", &tools,
                               3, nullptr);
        EXPECT_TRUE(window->addView(toolBox));

        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        viewer->scrollToLine(3);
        window->paint();
    }

    // The find panel beside the window, searching the editor; no field keeps a blinking caret.
    void openFindPanel()
    {
        find = Orvantide::IPtr<UTextFindConroller>::adopt(new UTextFindConroller(editor, "XvfbTextFind"));
        findPanel = find->openDialog(window.get(), nullptr);
        ASSERT_TRUE(findPanel);
        findPanel->moveTo({700, 40});
        findPanel->setFocusView(nullptr);
        findPanel->paint();
    }

    // Six named rows in a pop-up below the find panel, the third highlighted.
    void openPopup()
    {
        auto* rows = new NamedRows;
        choices = Orvantide::IPtr<UMatrixView>::adopt(
            new UMatrixView(URect(0, 0, 160, 96), UMatrixView::kSingleSelection, rows, nullptr, 0, 0));
        rows->list = choices.get();
        choices->setRowMetric(16);
        (void)choices->setRowCount(6);
        selector = std::make_unique<UMatrixPopupSelector>(choices.get());
        popup = new UPopupSelectorWindow(selector.get(), 0, choices.get(), {700, 200, 160, 96}, &chosenRow, &chosenColumn,
                                         &chosen);
        UPopupSelectorWindow::setRunning(popup);
        EXPECT_TRUE(popup->open());
        (void)popup->onMouseMove({20, 2 * 16 + 8});
        popup->paint();
    }
};

// Clearly red pixels: the keyword colour, antialiased edges left out.
int32_t keywordPixels(const xvfbharness::Dump& dump)
{
    int32_t count = 0;
    for (const uint32_t pixel : dump.pixels) {
        const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
        count += r > 150 && g < 90 && b < 90 ? 1 : 0;
    }
    return count;
}

// Opens every view, lets the mouse rest on a tool until its tooltip shows (`rest` lets the
// display's clock run on), then opens the pop-up last so that nothing takes its activation.
void showEverything(UController& controller, platform::Display& display, TextScene& scene,
                    const std::function<void()>& rest)
{
    auto settle = [&] {
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(controller.hasPendingMessages() ? 0 : 10);
    };
    scene.open();
    settle();
    scene.openFindPanel();
    settle();

    // The pointer on the window gives it the focus on the X server; the headless display needs
    // telling, and only the active window follows the mouse.
    scene.window->activate();
    settle();
    const Point onTool{kToolBoxAt.x + 40, kToolBoxAt.y + 10};
    const Point onScreen{kWindowAt.x + onTool.x, kWindowAt.y + onTool.y};
    display.warpMouse(onScreen);
    platform::DisplayEvent move;
    move.type = platform::EventType::MouseMove;
    move.window = scene.window->nativeWindow();
    move.mouse.position = onTool;
    move.mouse.screen = onScreen;
    // The first move finds the view under the mouse, the next one reaches it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(display.injectEvent(move));
        settle();
    }
    EXPECT_EQ(scene.toolBox->getHoveredRow(), 0);
    rest();
    settle();
    EXPECT_TRUE(scene.toolBox->isTooltipShown());

    scene.openPopup();
    settle();
    EXPECT_NE(scene.popup->nativeWindow(), 0u) << "the pop-up stays open";
    EXPECT_TRUE(scene.choices->isRowSelected(2));
    scene.window->paint();
    scene.findPanel->paint();
    scene.popup->paint();
}

std::vector<UWindow*> windowsOf(TextScene& scene)
{
    return {scene.window.get(), scene.findPanel.get(), scene.popup};
}

TEST(XvfbText, TextViewsShowAsHeadless)
{
    if (!xvfbharness::haveTools())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbtext");
    ASSERT_FALSE(dumps.path().empty());
    xvfbharness::Screen screen(211, 215, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    const char* const pngs[] = {"xvfb_text_window.png", "xvfb_text_find.png", "xvfb_text_popup.png"};
    std::vector<xvfbharness::Dump> shots;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbText";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        const TextSceneSkin shipped;
        ASSERT_TRUE(shipped.loaded);
        TextScene scene;
        showEverything(controller, *display, scene,
                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(UToolBox::kTooltipDelay + 100)); });
        if (::testing::Test::HasFatalFailure())
            return;
        for (UWindow* window : windowsOf(scene)) {
            const auto shot = xvfbharness::dumpWindow(display->x11Handles(window->nativeWindow()).window,
                                                      dumps.path() + "/text.xwd");
            ASSERT_TRUE(shot);
            EXPECT_EQ(xvfbharness::differing(*display->backBuffer(window->nativeWindow()), *shot), 0)
                << pngs[shots.size()];
            shots.push_back(*shot);
        }
    }
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_TRUE(xvfbharness::keepAsPng(shots[i], pngs[i]));
    // The keywords are there in their colour: the scene is shown, not only equal.
    EXPECT_GT(keywordPixels(shots[0]), 20);

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
    UController controller(headless, UController::kTopLevel);
    UController::Setup setup;
    setup.displayName = "XvfbText";
    ASSERT_TRUE(controller.initWindowSystem(setup));
    const TextSceneSkin shipped;
    ASSERT_TRUE(shipped.loaded);
    TextScene scene;
    // The idle handlers run every 10 ms of the clock.
    showEverything(controller, headless, scene, [&] {
        for (int64_t ms = 0; ms <= UToolBox::kTooltipDelay + 100; ms += 10) {
            clock.advance(10 * 1000000);
            while (controller.hasPendingMessages())
                (void)controller.processMessage(0);
        }
    });
    const std::vector<UWindow*> windows = windowsOf(scene);
    for (size_t i = 0; i < windows.size(); ++i) {
        const platform::Surface* shown = headless.screenImage(windows[i]->nativeWindow());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(xvfbharness::differing(*shown, shots[i]), 0) << pngs[i];
    }
}

} // namespace xvfb_text_test
