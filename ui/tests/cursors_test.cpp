#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/path/fnpath.h"
#include "files/ui/uresourceref.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/fdataresource.h"
#include "platform/cursor.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/draw/ucursor.h"

namespace cursors_test {

const std::string kData = WS_TEST_DATA;

// Holds one reference and gives it up at the end of the scope.
struct Held {
    UCursor* cursor;
    explicit Held(UCursor* c) : cursor(c) {}
    ~Held()
    {
        if (cursor)
            cursor->releaseReference();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

FNPath dataPath(const std::string& name)
{
    FNPath path;
    path.setSystemText(kData + "/" + name, FPath::kFile);
    return path;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::unique_ptr<platform::Cursor> parse(std::vector<uint8_t> bytes)
{
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    stream->constructOnMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
    return UResourceRef::readCursorFile(*stream);
}

TEST(CursorNames, NamesAndIdentifiersMatchTheList)
{
    const char* names[] = {"arrow",         "thin-cross",     "beam",   "cross",  "pointhand", "movehand", "size-horizontal",
                           "size-vertical", "split-horizontal", "split-vertical", "wait", "pencil", "erasor", "scissor",
                           "brush",         "magnifier",      "paint",  "mute",   "speaker"};
    for (int32_t id = 0; id < UCursor::kCursorCount; ++id) {
        EXPECT_EQ(UCursor::cursorIdentifier(names[id]), id) << names[id];
        EXPECT_STREQ(UCursor::cursorName(id), names[id]);
    }
    EXPECT_EQ(UCursor::cursorIdentifier("erasor"), 12);
    for (const char* unknown : {"Erasor", "ERASOR", "eraser", "erasor ", "", "Arrow"})
        EXPECT_EQ(UCursor::cursorIdentifier(unknown), -1) << unknown;
    EXPECT_EQ(UCursor::cursorIdentifier(nullptr), -1);
    EXPECT_EQ(UCursor::cursorName(19), nullptr);
    EXPECT_EQ(UCursor::cursorName(-1), nullptr);
    EXPECT_EQ(UCursor::getByName("Erasor"), nullptr);
}

TEST(CursorCache, SameIdentifierGivesTheSameObject)
{
    Held first(UCursor::get(12));
    Held second(UCursor::getByName("erasor"));
    ASSERT_NE(first.cursor, nullptr);
    EXPECT_EQ(first.cursor, second.cursor);
    Held arrow(UCursor::get(0));
    ASSERT_NE(arrow.cursor->handle(), nullptr);
    EXPECT_TRUE(arrow.cursor->handle()->isSystem());
    EXPECT_EQ(arrow.cursor->handle()->shape(), platform::SystemCursor::Arrow);

    // A replacement takes the identifier's place; release makes the cache build anew.
    Held replacement(UCursor::getSystem(4));
    UCursor::setCached(12, replacement.cursor);
    Held after(UCursor::get(12));
    EXPECT_EQ(after.cursor, replacement.cursor);
    UCursor::releaseCachedCursors();
    Held rebuilt(UCursor::get(12));
    EXPECT_NE(rebuilt.cursor, replacement.cursor);
    EXPECT_EQ(UCursor::getSystem(12), nullptr);
}

TEST(CursorFiles, ReadsTheFirst32By32ImageWithItsHotSpot)
{
    std::unique_ptr<platform::Cursor> shape = parse(readFile(kData + "/good.cur"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->width(), 32);
    EXPECT_EQ(shape->height(), 32);
    EXPECT_EQ(shape->hotSpot(), (platform::Point{5, 7}));
    // The file keeps the bottom row first: these three pixels are the top row's.
    EXPECT_EQ(shape->pixel(0, 0), platform::CursorPixel::Black);
    EXPECT_EQ(shape->pixel(1, 0), platform::CursorPixel::White);
    EXPECT_EQ(shape->pixel(2, 0), platform::CursorPixel::Inverted);
    EXPECT_EQ(shape->pixel(3, 0), platform::CursorPixel::Transparent);
    EXPECT_EQ(shape->pixel(0, 31), platform::CursorPixel::Transparent);
}

TEST(CursorFiles, BadFilesGiveTheArrow)
{
    for (const char* name : {"count0.cur", "offsetpast.cur", "only16.cur", "shortdir.cur"}) {
        std::vector<uint8_t> bytes = readFile(kData + "/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(parse(bytes), nullptr) << name;
        Held cursor(UCursor::fromFile(dataPath(name)));
        ASSERT_NE(cursor.cursor, nullptr) << name;
        EXPECT_TRUE(cursor.cursor->cursor().isSystem()) << name;
        EXPECT_FALSE(cursor.cursor->isCreated()) << name;
    }
    // Every cut of a good file is refused, never read past its end.
    const std::vector<uint8_t> good = readFile(kData + "/good.cur");
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(parse(std::vector<uint8_t>(good.begin(), good.begin() + long(cut))), nullptr) << cut;
    EXPECT_EQ(UCursor::fromFile(dataPath("missing.cur")), nullptr);
}

TEST(CursorFiles, ACloneSharesTheShapeBeyondTheOriginal)
{
    UCursor* original = UCursor::fromFile(dataPath("good.cur"));
    ASSERT_NE(original, nullptr);
    ASSERT_TRUE(original->isCreated());
    auto* copy = static_cast<UCursor*>(original->clone());
    const platform::Cursor* shape = original->handle();
    EXPECT_EQ(copy->handle(), shape);
    original->releaseReference();
    // Run under AddressSanitizer: a shape destroyed with the original is a use after free here.
    EXPECT_EQ(copy->handle()->hotSpot(), (platform::Point{5, 7}));
    copy->releaseReference();
}

TEST(CursorResources, LoadsCursorsOfAModuleByNumberOnlyForKindCursor)
{
    std::vector<uint8_t> good = readFile(kData + "/good.cur");
    const FBuiltinResource module[] = {{"cursor1005.cur", good.data(), uint32_t(good.size())}, {nullptr, nullptr, 0}};
    UResourceRef cursorRef(UResourceRef::kCursor, 1005, module);
    EXPECT_NE(cursorRef.loadCursor(), nullptr);
    UResourceRef rawRef(UResourceRef::kRawData, 1005, module);
    EXPECT_EQ(rawRef.loadCursor(), nullptr);
    UResourceRef missing(UResourceRef::kCursor, 1006, module);
    EXPECT_EQ(missing.loadCursor(), nullptr);

    Held fromModule(UCursor::getFromModule(1005, module));
    ASSERT_NE(fromModule.cursor->handle(), nullptr);
    EXPECT_EQ(fromModule.cursor->handle()->hotSpot(), (platform::Point{5, 7}));
    Held absent(UCursor::getFromModule(1006, module));
    EXPECT_EQ(absent.cursor->handle(), nullptr);   // a missing resource: no shape
}

TEST(CursorResources, EveryCursorNameHasAGeneratedFileTheBuildShips)
{
    std::set<std::string> shipped;
    std::ifstream list(std::string(WS_SOURCE_DIR) + "/resources/skingen.list");
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            shipped.insert(line);
    const std::vector<std::string> generated = UBuiltinPictures::generatedFileNames();
    EXPECT_EQ(std::set<std::string>(generated.begin(), generated.end()), shipped);
    for (int32_t id = 1; id < UCursor::kCursorCount; ++id) {
        char name[24];
        UResourceRef::cursorFileName(UCursor::kResourceBase + id, name);
        EXPECT_EQ(shipped.count(name), 1u) << UCursor::cursorName(id);
        std::unique_ptr<platform::Cursor> shape = parse(UBuiltinPictures::cursorFile(id));
        ASSERT_NE(shape, nullptr) << UCursor::cursorName(id);
        EXPECT_EQ(shape->width(), 32);
        EXPECT_EQ(UBuiltinPictures::cursorFile(id), UBuiltinPictures::cursorFile(id));   // the same bytes every time
    }
    // Where the build embeds the generated files, the program's own cursors come from them.
    const FDataResource embedded("cursor1012.cur");
    if (embedded.exists()) {
        Held erasor(UCursor::getByName("erasor"));
        ASSERT_NE(erasor.cursor->handle(), nullptr);
        EXPECT_FALSE(erasor.cursor->handle()->isSystem());
    }
}

} // namespace cursors_test
