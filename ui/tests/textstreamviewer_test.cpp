// The text stream viewer: its line index (every kind of line break, across read blocks), letters
// and tokens with keywords drawn in their colour, its size rules, search, and the controller that
// opens files into it and saves what it shows without ever truncating the file first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "files/system/ffilesystem.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/message/fmessage.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/uvalue.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/tests/scriptedviewhost.h"
#include "ui/text/utextstreamviewer.h"

namespace textstreamviewer_test {

using Orvantide::IPtr;

IPtr<FMemoryStream> streamOf(const std::string& bytes)
{
    auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream());
    EXPECT_EQ(stream->write(bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
    stream->rewind();
    return stream;
}

// The line rule read straight off: CR, LF, CR LF and LF CR each end one line.
std::vector<int64_t> referenceStarts(const std::string& text)
{
    std::vector<int64_t> starts{0};
    int state = 0;
    for (size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        switch (state) {
        case 0:
            state = c == '\r' ? 1 : (c == '\n' ? 2 : 0);
            break;
        case 1:
            if (c == '\n') {
                state = 3;
                break;
            }
            starts.push_back(int64_t(p));
            state = c == '\r' ? 1 : 0;
            break;
        case 2:
            if (c == '\r') {
                state = 4;
                break;
            }
            starts.push_back(int64_t(p));
            state = c == '\n' ? 2 : 0;
            break;
        default:
            starts.push_back(int64_t(p));
            state = c == '\r' ? 1 : (c == '\n' ? 2 : 0);
            break;
        }
    }
    return starts;
}

TEST(TextStreamLines, EveryKindOfBreakEndsOneLine)
{
    const struct {
        const char* text;
        std::vector<int64_t> starts;
    } cases[] = {
        {"a\r\nb", {0, 3}},     {"a\n\nb", {0, 2, 3}}, {"a\r\n", {0}},   {"a\r\n\r\n", {0, 3}},
        {"", {0}},              {"\r\r", {0, 1}},      {"a\n\rb", {0, 3}}, {"x\ry\nz", {0, 2, 4}},
        {"\n\r\n\r", {0, 2}},
    };
    for (const auto& c : cases) {
        auto stream = streamOf(c.text);
        EXPECT_EQ(UTextStreamViewer::indexLines(*stream), c.starts) << c.text;
    }
}

TEST(TextStreamLines, LongTextsMatchTheRuleAcrossReadBlocks)
{
    std::mt19937 random(54);
    const char alphabet[] = {'a', 'b', ' ', '\r', '\n', '\xE9'};
    std::string text;
    for (int i = 0; i < 300000; ++i)
        text.push_back(alphabet[random() % (random() % 4 == 0 ? 6 : 3)]);
    auto stream = streamOf(text);
    UTextStreamViewer viewer(URect(0, 0, 100, 100), stream.get());
    EXPECT_EQ(viewer.lineStarts(), referenceStarts(text));
    EXPECT_GT(viewer.countLines(), 1000);
}

TEST(TextStreamLines, LettersAndTextBytes)
{
    EXPECT_TRUE(UTextStreamViewer::isLetterByte(0xE9));
    EXPECT_FALSE(UTextStreamViewer::isLetterByte(0xA9));
    EXPECT_FALSE(UTextStreamViewer::isTextByte(0xA9));
    EXPECT_TRUE(UTextStreamViewer::isLetterByte('q'));
    EXPECT_FALSE(UTextStreamViewer::isLetterByte('7'));
    EXPECT_TRUE(UTextStreamViewer::isTextByte('7'));
    EXPECT_FALSE(UTextStreamViewer::isTextByte('\t'));
}

// The columns (x) where the surface has a clearly red pixel.
std::vector<int32_t> redColumns(const platform::Surface& surface)
{
    std::vector<int32_t> columns;
    for (int32_t x = 0; x < surface.width(); ++x)
        for (int32_t y = 0; y < surface.height(); ++y) {
            const platform::Color c = surface.pixel(x, y);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            if (r > 150 && g < 90 && b < 90) {
                columns.push_back(x);
                break;
            }
        }
    return columns;
}

platform::Surface paint(UTextStreamViewer& viewer, int32_t width, int32_t height)
{
    platform::Surface surface(width, height);
    UDrawPort port(surface);
    viewer.drawTree(port, {0, 0, width, height});
    return surface;
}

TEST(TextStreamDrawing, OnlyWholeLetterTokensOfTheListAreKeywords)
{
    const char* words[] = {"abc", "123", nullptr};
    auto keywords = IPtr<UKeywordList>::adopt(new UKeywordList(words));
    keywords->setColor(UColor::UColorWithRGB(0xFF0000));
    EXPECT_TRUE(keywords->contains("abc"));
    EXPECT_FALSE(keywords->contains("ab"));
    EXPECT_FALSE(keywords->contains(nullptr));

    // "abc123": two tokens, both words of the list. "xabc": one token, not in the list.
    for (const auto& [text, red] : std::vector<std::pair<std::string, bool>>{{"abc123", true}, {"xabc zz", false},
                                                                             {"zz\tabc", true}}) {
        auto stream = streamOf(text);
        UTextStreamViewer viewer(URect(0, 0, 300, 40), stream.get());
        viewer.setKeywords(keywords.get());
        EXPECT_EQ(!redColumns(paint(viewer, 300, 40)).empty(), red) << text;
    }

    // The second token of "abc123" is drawn right of the first: both are red, beside each other.
    auto stream = streamOf("abc123");
    UTextStreamViewer viewer(URect(0, 0, 300, 40), stream.get());
    viewer.setKeywords(keywords.get());
    const std::vector<int32_t> columns = redColumns(paint(viewer, 300, 40));
    ASSERT_FALSE(columns.empty());
    EXPECT_GT(columns.back() - columns.front(), 30);
}

TEST(TextStreamDrawing, ANullStreamKeepsTheIndexButDrawsOnlyTheBackground)
{
    auto stream = streamOf("first\nsecond\n");
    UTextStreamViewer viewer(URect(0, 0, 200, 60), stream.get());
    const platform::Surface before = paint(viewer, 200, 60);
    viewer.setStream(stream.get());
    EXPECT_EQ(viewer.countLines(), 2);
    viewer.setStream(nullptr);
    EXPECT_EQ(viewer.countLines(), 2);
    const platform::Surface after = paint(viewer, 200, 60);
    const platform::Color background = after.pixel(0, 0);
    int32_t differentBefore = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            EXPECT_EQ(after.pixel(x, y), background);
            differentBefore += before.pixel(x, y) != background ? 1 : 0;
        }
    EXPECT_GT(differentBefore, 0);
}

TEST(TextStreamSize, NeverNarrowerThan2500OrItsParent)
{
    auto stream = streamOf("one\ntwo\nthree");
    UTextStreamViewer alone(URect(10, 20, 100, 50), stream.get());
    alone.updateSize();
    EXPECT_EQ(alone.getFrame(), URect(10, 20, 10 + 2500, 20 + 14 * 4));

    UView parent(URect(0, 0, 3000, 900), "parent");
    auto* viewer = new UTextStreamViewer(URect(0, 0, 100, 50), stream.get());
    EXPECT_TRUE(parent.addView(viewer));   // attached: sized at once
    EXPECT_EQ(viewer->getWidth(), 3000);
    EXPECT_EQ(viewer->getHeight(), 900);
}

TEST(TextStreamSearch, FindsTheFirstLineFromTheGivenOneAndScrollsThere)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + (i == 150 ? " needle" : "") + "\r\n";
    auto stream = streamOf(text);
    auto* viewer = new UTextStreamViewer(URect(0, 0, 300, 100), stream.get());
    UScrollView scroll(URect(0, 0, 300, 100), 147, viewer);
    EXPECT_TRUE(viewer->findText("needle", 0));
    EXPECT_EQ(scroll.getVerticalPosition(), 14 * 150);
    EXPECT_FALSE(viewer->findText("needle", 151));
    EXPECT_FALSE(viewer->findText("Needle", 0));    // bytes, case and all
    EXPECT_FALSE(viewer->findText("\r\nline", 0));  // never across a break
    EXPECT_TRUE(viewer->findText("line 3", 0));
    EXPECT_EQ(scroll.getVerticalPosition(), 14 * 3);
}

// Answers the dialogs with fixed paths, as a user would choose them.
class ChosenPaths : public FFileSystem::DialogHook {
public:
    ChosenPaths() { FFileSystem::setDialogHook(this); }
    ~ChosenPaths() override { FFileSystem::setDialogHook(nullptr); }
    IPtr<FPath> openFileDialog(const char* title, const CmContainer* fileTypes) override
    {
        titles.emplace_back(title);
        filtered = fileTypes != nullptr;
        return pathOf(openPath);
    }
    IPtr<FPath> saveFileDialog(const char* title, const FFileType*, const char*) override
    {
        titles.emplace_back(title);
        return pathOf(savePath);
    }
    static IPtr<FPath> pathOf(const std::string& path)
    {
        if (path.empty())
            return {};
        return IPtr<FPath>::adopt(new FNPath(path.c_str(), FPath::kFile));
    }
    std::string openPath;
    std::string savePath;
    std::vector<std::string> titles;
    bool filtered = false;
};

std::string contentsOf(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(platform::readWholeFile(path, bytes, 1 << 24)) << path;
    return bytes;
}

TEST(TextEditController, OpensAndSavesThroughTheDialogsAndKeepsTheTitle)
{
    TempFolder temp;
    const std::string source = temp.file("notes.txt");
    ASSERT_TRUE(platform::writeFileReplacing(source, "alpha\nbeta\n", 11));
    auto controller = IPtr<UTextEditController>::adopt(new UTextEditController(nullptr));
    UIDescriptionNode other(UIDescriptionNode::kElement, "view");
    other.setAttribute("name", "listView");
    EXPECT_EQ(controller->createView(&other, nullptr), nullptr);
    UIDescriptionNode node(UIDescriptionNode::kElement, "view");
    node.setAttribute("name", "editView");
    node.setAttribute("size", "5, 6, 300, 200");
    IPtr<UView> made = IPtr<UView>::adopt(controller->createView(&node, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isA("UScrollView"));
    EXPECT_EQ(made->getFrame(), URect(5, 6, 305, 206));
    ASSERT_NE(controller->getViewer(), nullptr);

    FMessage beforeOpen("Before Open");
    EXPECT_EQ(controller->notify(beforeOpen), 1);
    EXPECT_EQ(controller->getTitle(), "Untitled");

    ChosenPaths dialogs;
    dialogs.openPath = source;
    controller->findValue("openFile")->setValueAndSend(1);
    EXPECT_EQ(controller->getViewer()->countLines(), 2);
    EXPECT_EQ(controller->getTitle(), "notes.txt");
    EXPECT_TRUE(dialogs.filtered);

    dialogs.savePath = temp.file("copy.txt");
    controller->findValue("saveFile")->setValueAndSend(1);
    EXPECT_EQ(contentsOf(dialogs.savePath), "alpha\nbeta\n");
    EXPECT_EQ(controller->getTitle(), dialogs.savePath);
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"Open File", "Save File"}));

    // Cancelled: nothing changes.
    dialogs.savePath.clear();
    controller->findValue("saveFile")->setValueAndSend(1);
    EXPECT_EQ(controller->getTitle(), temp.file("copy.txt"));
}

TEST(TextEditController, SavingOntoTheShownFileKeepsEveryByte)
{
    TempFolder temp;
    const std::string path = temp.file("log.txt");
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "entry " + std::to_string(i) + "\n";
    ASSERT_TRUE(platform::writeFileReplacing(path, text.data(), int64_t(text.size())));
    auto controller = IPtr<UTextEditController>::adopt(new UTextEditController(nullptr));
    ASSERT_TRUE(controller->openFile(path));
    EXPECT_TRUE(controller->saveTo(path)) << controller->lastError();
    EXPECT_EQ(contentsOf(path), text);
    std::vector<std::string> names;
    ASSERT_TRUE(platform::listFolder(temp.path(), names));
    EXPECT_EQ(names, std::vector<std::string>{"log.txt"});   // no temporary file left behind
}

// A stream whose reading fails half-way.
class FailingStream : public FMemoryStream {
public:
    int64_t read(void* buffer, int64_t count) override
    {
        if (tell() >= 8) {
            failed = true;
            return 0;
        }
        return FMemoryStream::read(buffer, std::min<int64_t>(count, 8 - tell()));
    }
    bool isValid() const override { return !failed; }
    bool failed = false;
};

TEST(TextEditController, AFailedSaveLeavesTheTargetAsItWas)
{
    TempFolder temp;
    const std::string target = temp.file("keep.txt");
    ASSERT_TRUE(platform::writeFileReplacing(target, "precious", 8));
    auto failing = IPtr<FailingStream>::adopt(new FailingStream());
    ASSERT_EQ(failing->write("0123456789abcdef", 16), 16);
    auto controller = IPtr<UTextEditController>::adopt(new UTextEditController(failing.get()));
    EXPECT_FALSE(controller->saveTo(target));
    EXPECT_FALSE(controller->lastError().empty());
    EXPECT_EQ(contentsOf(target), "precious");
    std::vector<std::string> names;
    ASSERT_TRUE(platform::listFolder(temp.path(), names));
    EXPECT_EQ(names, std::vector<std::string>{"keep.txt"});

    // A folder that is not there: refused with a reason, nothing made.
    auto stream = streamOf("text");
    auto second = IPtr<UTextEditController>::adopt(new UTextEditController(stream.get()));
    EXPECT_FALSE(second->saveTo(temp.file("missing/out.txt")));
    EXPECT_FALSE(second->lastError().empty());
}

} // namespace textstreamviewer_test
