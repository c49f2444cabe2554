// The skin generator and the manifest it draws from: every manifest bitmap drawn at its size with
// distinct frames, the same bytes on every run and in the build, bad manifest lines refused with
// nothing written, the program cursor files, and every name the sources look up listed.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/image.h"
#include "platform/process.h"
#include "platform/tests/tempfolder.h"
#include "tools/skingen/skinpainters.h"
#include "ui/draw/ubuiltinpictures.h"

namespace skingen_test {

struct Row {
    std::string kind, name;
    std::map<std::string, std::string> fields;
};

std::string readText(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(platform::readWholeFile(path, text, 64 << 20)) << path;
    return text;
}

const std::string& manifestPath()
{
    static const std::string path = std::string(WS_SOURCE_DIR) + "/resources/skinmanifest.txt";
    return path;
}

std::vector<Row> manifestRows()
{
    std::vector<Row> rows;
    std::istringstream lines(readText(manifestPath()));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        Row row;
        if (!(words >> row.kind) || row.kind[0] == '#' || !(words >> row.name))
            continue;
        std::string word;
        while (words >> word)
            if (const size_t eq = word.find('='); eq != std::string::npos)
                row.fields[word.substr(0, eq)] = word.substr(eq + 1);
        rows.push_back(row);
    }
    return rows;
}

bool listed(const std::vector<Row>& rows, const std::string& kinds, const std::string& name)
{
    for (const Row& row : rows)
        if (row.name == name && ("|" + kinds + "|").find("|" + row.kind + "|") != std::string::npos)
            return true;
    return false;
}

std::vector<skinpainters::ManifestBitmap> manifestBitmaps()
{
    std::vector<skinpainters::ManifestBitmap> bitmaps;
    std::string error;
    EXPECT_TRUE(skinpainters::readManifestBitmaps(readText(manifestPath()), bitmaps, error)) << error;
    return bitmaps;
}

// --- Painters

std::vector<uint32_t> framePixels(const platform::Surface& s, const skinpainters::Request& r, int32_t frame)
{
    const int32_t w = r.vertical ? r.width : r.width / r.frames;
    const int32_t h = r.vertical ? r.height / r.frames : r.height;
    const int32_t left = r.vertical ? 0 : frame * w;
    const int32_t top = r.vertical ? frame * h : 0;
    std::vector<uint32_t> pixels;
    for (int32_t y = top; y < top + h; ++y)
        for (int32_t x = left; x < left + w; ++x)
            pixels.push_back(s.pixel(x, y));
    return pixels;
}

TEST(Skingen, EveryManifestBitmapIsDrawnAtItsSizeWithDistinctFrames)
{
    const auto bitmaps = manifestBitmaps();
    ASSERT_GE(bitmaps.size(), 12u);
    std::set<std::string> painters;
    for (const auto& bitmap : bitmaps) {
        SCOPED_TRACE(bitmap.name);
        painters.insert(bitmap.painter);
        platform::Surface surface;
        ASSERT_TRUE(skinpainters::paint(bitmap.painter, bitmap.request, surface));
        EXPECT_EQ(surface.width(), bitmap.request.width);
        EXPECT_EQ(surface.height(), bitmap.request.height);
        int32_t opaque = 0;
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                opaque += (surface.pixel(x, y) >> 24) == 0xFF ? 1 : 0;
        EXPECT_GT(opaque, 0);
        for (int32_t frame = 1; frame < bitmap.request.frames; ++frame)
            EXPECT_NE(framePixels(surface, bitmap.request, frame - 1), framePixels(surface, bitmap.request, frame))
                << "frame " << frame;
    }
    // About a dozen painters, each used.
    const std::vector<std::string> all = skinpainters::painterNames();
    EXPECT_EQ(painters, std::set<std::string>(all.begin(), all.end()));
    EXPECT_GE(painters.size(), 12u);
}

TEST(Skingen, PaintersRefuseWhatTheyCannotDraw)
{
    platform::Surface surface;
    const struct {
        const char* painter;
        skinpainters::Request request;
    } cases[] = {
        {"nothing", {16, 16, 1, false, 0}},
        {"led", {10, 4, 3, false, 0}},      // frames do not divide the width
        {"led", {4, 10, 3, true, 0}},       // nor the height
        {"led", {0, 4, 1, false, 0}},
        {"meter", {4, 4, 0, false, 0}},
        {"checkbox", {15, 84, 6, true, 0}},  // the built-in pictures have a size of their own
        {"colorcircle", {100, 100, 1, false, 0}},
        {"scrollbar", {18, 36, 2, true, 16}},
        {"preview", {10, 10, 1, false, 0}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(skinpainters::paint(c.painter, c.request, surface))
            << c.painter << " " << c.request.width << "x" << c.request.height << "/" << c.request.frames;
}

// --- The program

std::map<std::string, std::string> filesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).generic_string()] = readText(entry.path().string());
    return files;
}

int32_t runSkingen(const std::vector<std::string>& arguments)
{
    int32_t exitCode = -1;
    EXPECT_TRUE(platform::runProgram(WS_SKINGEN, arguments, exitCode));
    return exitCode;
}

std::string skinSource()
{
    return std::string(WS_SOURCE_DIR) + "/resources/Skins/skin";
}

std::vector<std::string> descriptionFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(skinSource()))
        if (entry.path().extension() == ".xml")
            files.push_back(std::filesystem::relative(entry.path(), skinSource()).generic_string());
    return files;
}

TEST(Skingen, DrawsTheSameBytesOnEveryRunAsTheBuildDid)
{
    TempFolder first, second;
    ASSERT_FALSE(first.path().empty());
    ASSERT_FALSE(second.path().empty());
    for (const TempFolder* folder : {&first, &second}) {
        std::vector<std::string> arguments = {"--skin", manifestPath(), skinSource(), folder->file("skin")};
        for (const std::string& file : descriptionFiles())
            arguments.push_back(file);
        ASSERT_EQ(runSkingen(arguments), 0);
        ASSERT_EQ(runSkingen({folder->file("builtin")}), 0);
    }
    const auto a = filesUnder(first.path()), b = filesUnder(second.path());
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(bytes == b.at(name)) << name;
    }
    // Every bitmap of the manifest, the descriptions, the same bytes as the build's skin folder.
    const auto built = filesUnder(WS_SHIPPED_SKIN_DIR);
    EXPECT_EQ(built.size(), manifestBitmaps().size() + descriptionFiles().size());
    for (const auto& [name, bytes] : built) {
        ASSERT_TRUE(a.count("skin/" + name)) << name;
        EXPECT_TRUE(bytes == a.at("skin/" + name)) << name;
    }
    for (const std::string& file : descriptionFiles())
        EXPECT_EQ(a.at("skin/" + file), readText(skinSource() + "/" + file)) << file;
    // The embedded set is the program's own drawing, cursor files among it.
    for (int32_t id = UBuiltinPictures::kFirstCursor; id <= UBuiltinPictures::kLastCursor; ++id) {
        const std::vector<uint8_t> cursor = UBuiltinPictures::cursorFile(id);
        const std::string name = "builtin/cursor" + std::to_string(1000 + id) + ".cur";
        ASSERT_TRUE(a.count(name)) << name;
        EXPECT_TRUE(a.at(name) == std::string(cursor.begin(), cursor.end())) << name;
    }
    // A picture decodes to its manifest size.
    for (const auto& bitmap : manifestBitmaps()) {
        const std::string& bytes = a.at("skin/" + bitmap.file);
        platform::Image image;
        std::string error;
        ASSERT_TRUE(platform::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()), 1 << 24, image,
                                        error))
            << bitmap.file << ": " << error;
        EXPECT_EQ(image.width, bitmap.request.width) << bitmap.file;
        EXPECT_EQ(image.height, bitmap.request.height) << bitmap.file;
    }
}

TEST(Skingen, RefusesBadManifestLinesAndWritesNothingOutside)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const struct {
        const char* what;
        const char* line;
        bool readable;   // the line reads; its picture cannot be drawn
    } cases[] = {
        {"climbs out", "bitmap bmX file=../x.png size=4x4 frames=1 painter=led", false},
        {"absolute", "bitmap bmX file=/tmp/ws-skingen-x.png size=4x4 frames=1 painter=led", false},
        {"no size", "bitmap bmX file=x.png frames=1 painter=led", false},
        {"huge", "bitmap bmX file=x.png size=100000x100000 frames=1 painter=led", false},
        {"direction", "bitmap bmX file=x.png size=4x4 frames=1 direction=diagonal painter=led", false},
        {"no painter", "bitmap bmX file=x.png size=4x4 frames=1", false},
        {"unknown painter", "bitmap bmX file=x.png size=4x4 frames=1 painter=nothing", true},
        {"frames do not divide", "bitmap bmX file=x.png size=10x4 frames=3 painter=led", true},
        {"wrong size for a fixed picture", "bitmap bmX file=x.png size=15x84 frames=6 direction=vertical painter=checkbox", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string manifest = folder.file("manifest.txt");
        std::ofstream(manifest) << "bitmap bmGood file=good.png size=12x24 frames=2 direction=vertical painter=led\n"
                                << c.line << "\n";
        const std::string output = folder.file("out");
        EXPECT_NE(runSkingen({"--skin", manifest, skinSource(), output}), 0);
        EXPECT_FALSE(std::filesystem::exists(output + "/x.png"));
        EXPECT_FALSE(std::filesystem::exists(folder.file("x.png")));
        EXPECT_FALSE(std::filesystem::exists("/tmp/ws-skingen-x.png"));
        // A line that reads still lets the good pictures be drawn; one that does not stops before any.
        EXPECT_EQ(std::filesystem::exists(output + "/good.png"), c.readable);
        std::filesystem::remove_all(output);
    }
    // Description files come only from inside the source folder.
    EXPECT_NE(runSkingen({"--skin", manifestPath(), skinSource(), folder.file("out"), "../../CMakeLists.txt"}), 0);
    EXPECT_NE(runSkingen({"--skin", manifestPath(), skinSource(), folder.file("out"), "/etc/hostname"}), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("CMakeLists.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("out/etc/hostname")));
}

// --- The manifest

TEST(SkinManifest, ProgramCursorFilesAreThirtyTwoSquareWithBothMasks)
{
    const std::string generated = readText(std::string(WS_SOURCE_DIR) + "/resources/skingen.list");
    int32_t seen = 0;
    for (const Row& row : manifestRows()) {
        if (row.kind != "cursorfile")
            continue;
        SCOPED_TRACE(row.name);
        ++seen;
        EXPECT_NE(generated.find(row.fields.at("file") + "\n"), std::string::npos);
        const std::vector<uint8_t> file = UBuiltinPictures::cursorFile(std::stoi(row.name) - 1000);
        ASSERT_GE(file.size(), size_t(6 + 16 + 40));
        auto word = [&](size_t at) { return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8; };
        auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
        EXPECT_EQ(word(0), 0u);
        EXPECT_EQ(word(2), 2u);   // a cursor, not an icon
        EXPECT_EQ(word(4), 1u);
        EXPECT_EQ(file[6], 32);
        EXPECT_EQ(file[7], 32);
        const uint32_t size = dword(6 + 8);
        const uint32_t offset = dword(6 + 12);
        ASSERT_EQ(size_t(offset) + size, file.size());
        EXPECT_EQ(dword(offset + 4), 32u);
        EXPECT_EQ(dword(offset + 8), 64u);   // the XOR rows over the AND rows
        EXPECT_EQ(word(offset + 14), 1u);
        // 40 bytes of header, two colours, then 128 bytes of XOR mask and 128 of AND mask.
        EXPECT_EQ(size, 40u + 8u + 128u + 128u);
    }
    EXPECT_EQ(seen, UBuiltinPictures::kLastCursor - UBuiltinPictures::kFirstCursor + 1);
}

struct Lookup {
    std::string name, kinds, where;
};

// The string literals of a call's first argument, up to its first ",", ";", "(" or ")" (so that a
// literal handed to a nested call is not taken for the name).
void literalsOfCalls(const std::string& line, const std::string& function, std::vector<std::string>& out)
{
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = line.find(function); at != std::string::npos; at = line.find(function, at + 1)) {
        if (at > 0 && isWord(line[at - 1]))
            continue;
        size_t open = at + function.size();
        while (open < line.size() && line[open] == ' ')
            ++open;
        if (open >= line.size() || line[open] != '(')
            continue;
        const size_t end = line.find_first_of(",;()", open + 1);
        const std::string argument = line.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
        for (size_t q = argument.find('"'); q != std::string::npos; q = argument.find('"', q + 1)) {
            const size_t close = argument.find('"', q + 1);
            if (close == std::string::npos)
                break;
            // An empty text is a fallback for a missing name, not a name.
            if (close > q + 1)
                out.push_back(argument.substr(q + 1, close - q - 1));
            q = close;
        }
    }
}

// Literal names passed to the skin's lookups, and the template-name constants.
std::vector<Lookup> scanSources()
{
    static const std::map<std::string, std::string> kCalls = {
        {"findTemplate", "template"},        {"createViewFromTemplate", "template"}, {"hasTemplate", "template"},
        {"runTemplateDialog", "template"},   {"runTemplateModal", "template"},       {"createView", "template"},
        {"registerTemplate", "template"},    {"getBitmap", "bitmap"},                {"getBitmapCollection", "collection"},
        {"getCollection", "collection"},     {"getBitmapFont", "bitmapfont"},        {"getNamedColorOrStandard", "color"},
        {"getNamedColor", "color"},          {"getSkinColor", "color"},              {"setTransparencyFromSkinColor", "color"},
        {"getColor", "color"},               {"getCursor", "cursor"},                {"getDefine", "define"},
        {"findTemplateNode", "template"},
    };
    const std::regex constant(R"re(\bk\w*TemplateName\s*=\s*"([^"]+)")re");
    std::vector<Lookup> found;
    for (const char* top : {"ui", "app", "media", "studio", "project", "midi", "score", "transport", "files", "foundation"}) {
        const std::filesystem::path folder = std::filesystem::path(WS_SOURCE_DIR) / top;
        if (!std::filesystem::exists(folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string path = entry.path().generic_string();
            const std::string extension = entry.path().extension().string();
            if ((extension != ".cpp" && extension != ".h") || path.find("/tests/") != std::string::npos ||
                path.find("/ui/skin/") != std::string::npos)   // the lookups themselves, not their users
                continue;
            std::ifstream in(entry.path());
            std::string line;
            int32_t number = 0;
            while (std::getline(in, line)) {
                ++number;
                if (line.find('"') == std::string::npos)
                    continue;
                const std::string where = path.substr(std::string(WS_SOURCE_DIR).size() + 1) + ":" + std::to_string(number);
                if (line.find("TemplateName") != std::string::npos)
                    for (auto it = std::sregex_iterator(line.begin(), line.end(), constant); it != std::sregex_iterator(); ++it)
                        found.push_back({(*it)[1], "template", where});
                for (const auto& [function, kinds] : kCalls) {
                    std::vector<std::string> names;
                    literalsOfCalls(line, function, names);
                    for (const std::string& name : names)
                        found.push_back({name, kinds, where});
                }
            }
        }
    }
    return found;
}

TEST(SkinManifest, EveryNameTheSourcesLookUpIsListed)
{
    const std::vector<Row> rows = manifestRows();
    const std::vector<Lookup> lookups = scanSources();
    std::set<std::string> names;
    for (const Lookup& lookup : lookups)
        names.insert(lookup.name);
    // The scan sees the lookups the skin was made for.
    for (const char* known : {"CustomAlert", "ProgressDialog", "PopupSliderVertical", "PopupSliderHorizontal",
                              "chooseColumnsDlg", "FindTextDialog", "CustomViewSetup", "bmCheckBox", "bmRadioButton",
                              "bmColorCircle", "valuebar", "windowTransparency", "dialogback"})
        EXPECT_TRUE(names.count(known)) << known;
    for (const Lookup& lookup : lookups)
        EXPECT_TRUE(listed(rows, lookup.kinds, lookup.name))
            << lookup.kinds << " \"" << lookup.name << "\" at " << lookup.where << " is not in resources/skinmanifest.txt";
}

TEST(SkinManifest, NamesAreUniquePerKindAndTemplatesSayWhatTheirControllerAnswers)
{
    std::set<std::string> seen;
    for (const Row& row : manifestRows()) {
        EXPECT_TRUE(seen.insert(row.kind + " " + row.name).second) << row.kind << " " << row.name;
        if (row.kind == "template") {
            EXPECT_TRUE(row.fields.count("values") || row.fields.count("views")) << row.name;
        }
    }
}

} // namespace skingen_test
