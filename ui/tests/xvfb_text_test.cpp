// Text views drawn through SDL2 on a virtual X server of their own: a stream viewer with keywords
// in a scroll view, a string list with a selected row and an editor with wrapped lines and a
// selection. The window's screenshot equals its back
// buffer and what the headless display draws for the same scene; the screenshot stays behind as a
// PNG file in the working folder. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/graphics/ucolor.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"
#include "ui/control/uscrollview.h"
#include "ui/menu/ustringlist.h"
#include "ui/text/utexteditorview.h"
#include "ui/text/utextstreamviewer.h"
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

struct TextScene {
    std::unique_ptr<UDocWindow> window;
    Orvantide::IPtr<FMemoryStream> stream = logText();
    UTextStreamViewer* viewer = nullptr;
    UStringList* list = nullptr;
    UTextEditorView* editor = nullptr;
    Point keywordAt;   // a pixel inside the first "ERROR", in window coordinates

    void open()
    {
        window = std::make_unique<UDocWindow>(Rect{40, 40, 640, 420}, UWindow::kStyleSizeStored, "Text");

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

        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        viewer->scrollToLine(3);
        window->paint();
    }
};

bool keepAsPng(const xvfbharness::Dump& dump, const std::string& path)
{
    platform::Image image;
    image.width = dump.width;
    image.height = dump.height;
    image.depth = 24;
    image.pixels.reserve(dump.pixels.size() * 4);
    for (const uint32_t pixel : dump.pixels) {
        image.pixels.push_back(uint8_t(pixel));
        image.pixels.push_back(uint8_t(pixel >> 8));
        image.pixels.push_back(uint8_t(pixel >> 16));
        image.pixels.push_back(0xff);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::encodePng(image, false, bytes, error))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good();
}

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

TEST(XvfbText, TextViewsShowAsHeadless)
{
    if (!xvfbharness::haveTools())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbtext");
    ASSERT_FALSE(dumps.path().empty());
    xvfbharness::Screen screen(211, 215, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbText";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        TextScene scene;
        scene.open();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.window->paint();
        shot = xvfbharness::dumpWindow(display->x11Handles(scene.window->nativeWindow()).window,
                                       dumps.path() + "/text.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(scene.window->nativeWindow()), *shot), 0);
    }
    EXPECT_TRUE(keepAsPng(*shot, "xvfb_text_window.png"));
    // The keywords are there in their colour: the scene is shown, not only equal.
    EXPECT_GT(keywordPixels(*shot), 20);

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
    UController controller(headless, UController::kTopLevel);
    UController::Setup setup;
    setup.displayName = "XvfbText";
    ASSERT_TRUE(controller.initWindowSystem(setup));
    TextScene scene;
    scene.open();
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    scene.window->paint();
    const platform::Surface* shown = headless.screenImage(scene.window->nativeWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(xvfbharness::differing(*shown, *shot), 0);
}

} // namespace xvfb_text_test
