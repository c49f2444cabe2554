#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "files/path/fnpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ulanguageinfo.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace paths_test {

namespace {

std::string full(const FPath& path)
{
    FString text;
    path.getFullPath(text);
    return text.getText();
}

void touch(const std::string& file)
{
    std::ofstream(file) << "x";
}

// Sets the system language for one test and puts it back.
class SystemLanguage {
public:
    explicit SystemLanguage(int32_t language) : m_saved(ULanguageInfo::instance().systemLanguage)
    {
        ULanguageInfo::instance().systemLanguage = language;
    }
    ~SystemLanguage() { ULanguageInfo::instance().systemLanguage = m_saved; }

private:
    int32_t m_saved;
};

} // namespace

TEST(NativePath, ParsesNativeAndStoredTexts)
{
    struct Case {
        const char* text;
        const char* folder;
        const char* name;
        int16_t kind;
    };
    const Case cases[] = {
        {"/home/u/Audio/Take.wav", "/home/u/Audio/", "Take.wav", FPath::kFile},
        {"/home/u/Audio/", "/home/u/", "Audio", FPath::kFile},
        {"/", "/", "", FPath::kFolder},
        {"", "", "", FPath::kFolder},
        {"./Mix.wav", "", "Mix.wav", FPath::kFile},
        {"Audio/Take.wav", "Audio/", "Take.wav", FPath::kFile},
        // stored Windows forms
        {"C:/Audio/", "/", "Audio", FPath::kFile},
        {"C:\\", "/", "", FPath::kFolder},
        {"C:", "/", "", FPath::kFolder},
        {"C:\\Audio\\Take.wav", "/Audio/", "Take.wav", FPath::kFile},
        {".\\Mix.wav", "", "Mix.wav", FPath::kFile},
        {"..\\..\\Audio\\Take.wav", "../../Audio/", "Take.wav", FPath::kFile},
        {"\\\\server\\share\\x.wav", "/server/share/", "x.wav", FPath::kFile},
    };
    for (const Case& c : cases) {
        const FNPath path(c.text, FPath::kFile);
        EXPECT_STREQ(path.folderText().getText(), c.folder) << c.text;
        EXPECT_STREQ(path.getName().getText(), c.name) << c.text;
        EXPECT_EQ(path.getKind(), c.kind) << c.text;
    }
}

TEST(NativePath, BareNameKeepsTheFolder)
{
    FNPath path("/home/u/old.wav", FPath::kFile);
    path.setNativeText("new.wav");
    EXPECT_EQ(full(path), "/home/u/new.wav");
}

TEST(NativePath, SplitsStoredTextsAsWindowsDoes)
{
    // ntpath is the reference for where a Windows text splits into folder and name.
    const char* texts[] = {"C:\\Audio\\Take 1.wav", "D:\\A\\B\\C\\", "..\\Song\\Mix.wav", "Take.wav",
                           "\\\\srv\\share\\dir\\f.txt", "C:\\x\\.hidden"};
    std::string script = "import ntpath\nfor t in [";
    for (const char* t : texts) {
        std::string quoted;
        for (const char* p = t; *p; ++p)
            quoted += *p == '\\' ? std::string("\\\\") : std::string(1, *p);
        script += "'" + quoted + "',";
    }
    script += "]:\n    print(ntpath.basename(t.rstrip('\\\\')))\n";
    // A folder of its own: TMPDIR may name a folder another test has removed, and test programs of
    // several builds may run at once.
    const TempFolder folder;
    const std::string file = folder.file("ntpath_oracle.py");
    std::ofstream(file) << script;
    FILE* pipe = ::popen(("python3 " + file).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    for (const char* t : texts) {
        ASSERT_NE(std::fgets(line, sizeof(line), pipe), nullptr);
        std::string expected(line);
        expected.erase(expected.find_last_not_of('\n') + 1);
        EXPECT_EQ(FNPath(t, FPath::kFile).getName().getText(), expected) << t;
    }
    EXPECT_EQ(::pclose(pipe), 0);
}

TEST(NativePath, DoubleByteCharacterEndingIn5CIsNoSeparator)
{
    const SystemLanguage japanese(3);
    // "\x95\x5C" is one Shift-JIS character whose second byte is a backslash.
    FNPath path("C:\\Data\\\x95\x5C", FPath::kFile);
    EXPECT_STREQ(path.folderText().getText(), "/Data/");
    EXPECT_STREQ(path.getName().getText(), "\x95\x5C");

    const SystemLanguage english(0);
    FNPath plain("C:\\Data\\\x95\x5C", FPath::kFile);
    // Read as single bytes the 0x5C is a separator, and the final one is dropped.
    EXPECT_STREQ(plain.getName().getText(), "\x95");
    EXPECT_STREQ(plain.folderText().getText(), "/Data/");
}

TEST(NativePath, DescendAddsTheMissingSeparator)
{
    FNPath path(FPath::kFolder);
    path.setFolder("/Audio");
    EXPECT_STREQ(path.folderText().getText(), "/Audio/");
    FNPath raw("", FPath::kFolder, 0, -1, FFileType(), "/Audio");
    raw.descend("Take.wav", FPath::kFile);
    EXPECT_EQ(full(raw), "/Audio/Take.wav");
    raw.descend("inner", FPath::kFolder);
    EXPECT_EQ(full(raw), "/Audio/Take.wav/inner");
}

TEST(NativePath, AscendWalksUpToTheRoot)
{
    FNPath path("/Audio/Take.wav", FPath::kFile);
    ASSERT_TRUE(path.ascend());
    EXPECT_STREQ(path.folderText().getText(), "/");
    EXPECT_STREQ(path.getName().getText(), "Audio");
    EXPECT_TRUE(path.isFolder());
    ASSERT_TRUE(path.ascend());
    EXPECT_EQ(full(path), "/");
    EXPECT_TRUE(path.isRoot());
    EXPECT_FALSE(path.ascend());
    EXPECT_EQ(full(path), "/");
}

TEST(NativePath, EmptyFolderCountsAsRootOnlyForNativePaths)
{
    FNPath native("Take.wav", FPath::kFile);
    EXPECT_TRUE(native.ascend());
    EXPECT_EQ(full(native), "");
    FPath generic("Take.wav", "", FPath::kFile);
    EXPECT_FALSE(generic.ascend());
}

TEST(NativePath, AscendOfARelativeFolderKeepsTheText)
{
    FNPath path("Audio/Take.wav", FPath::kFile);
    ASSERT_TRUE(path.ascend());
    EXPECT_EQ(full(path), "Audio");
    EXPECT_STREQ(path.folderText().getText(), "");
}

TEST(NativePath, InsideNeedsAComponentBoundary)
{
    const FNPath folder("/data/Audio", FPath::kFolder);
    EXPECT_TRUE(FNPath("/data/Audio/Take.wav", FPath::kFile).isInside(folder));
    EXPECT_TRUE(FNPath("/data/Audio", FPath::kFolder).isInside(folder));
    EXPECT_FALSE(FNPath("/data/AudioBackup/Take.wav", FPath::kFile).isInside(folder));
    EXPECT_FALSE(FNPath("/data/audio/Take.wav", FPath::kFile).isInside(folder));
    EXPECT_FALSE(FNPath("/data/Audio/Take.wav", FPath::kFile).isInside(FNPath("/data/Audio", FPath::kFile)));
    EXPECT_TRUE(FNPath("/x", FPath::kFile).isInside(FNPath("/", FPath::kFolder)));
}

TEST(NativePath, AbsoluteAndRootRules)
{
    EXPECT_TRUE(FNPath("/a/b", FPath::kFile).isAbsolute());
    EXPECT_FALSE(FNPath("a/b", FPath::kFile).isAbsolute());
    EXPECT_FALSE(FNPath("../a/b", FPath::kFile).isAbsolute());
    EXPECT_FALSE(FNPath("b", FPath::kFile).isAbsolute());
    const FNPath any;
    EXPECT_TRUE(any.isRootText("/"));
    EXPECT_TRUE(any.isRootText(""));
    EXPECT_FALSE(any.isRootText("/a"));
    EXPECT_FALSE(any.isRootText("C:"));
}

TEST(NativePath, Extensions)
{
    static const FFileType wave("Wave File", "WAVE", "wav", "wav", "audio/wav", nullptr);
    struct Case {
        const char* name;
        bool typed;
        const char* extension; // null: none
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"Take 1.wav", true, "wav", "Take 1"},
        {"Take.WAV", true, "WAV", "Take"},
        {"notes.txt", true, nullptr, "notes.txt"},
        {"Mix 1.2 final", false, nullptr, "Mix 1.2 final"},
        {"noext", false, nullptr, "noext"},
        {"archive.tar.gz", false, "gz", "archive.tar"},
    };
    for (const Case& c : cases) {
        FNPath path(c.name, FPath::kFile);
        if (c.typed)
            path.setFileType(wave);
        FString extension;
        EXPECT_EQ(path.getExtension(extension), c.extension != nullptr) << c.name;
        if (c.extension) {
            EXPECT_STREQ(extension.getText(), c.extension) << c.name;
        }
        FString stem;
        EXPECT_TRUE(path.getNameWithoutExtension(stem, true));
        EXPECT_STREQ(stem.getText(), c.withoutExtension) << c.name;
    }
}

TEST(NativePath, AppendTypeExtensionReplacesAndCutsToTheNameLimit)
{
    static const FFileType wave("Wave File", "WAVE", "wav", "wav", nullptr, nullptr);
    FNPath path("/a/Take.aif", FPath::kFile);
    path.setFileType(wave);
    path.appendTypeExtension(true);
    EXPECT_STREQ(path.getName().getText(), "Take.wav");
    path.appendTypeExtension(true);
    EXPECT_STREQ(path.getName().getText(), "Take.wav");

    FNPath keep("/a/Take.aif", FPath::kFile);
    keep.setFileType(wave);
    keep.appendTypeExtension(false);
    EXPECT_STREQ(keep.getName().getText(), "Take.aif.wav");

    FNPath longName((std::string("/a/") + std::string(300, 'n')).c_str(), FPath::kFile);
    longName.setFileType(wave);
    longName.appendTypeExtension(false);
    EXPECT_EQ(longName.getName().length(), 255);
    EXPECT_STREQ(longName.getName().getText() + 251, ".wav");
}

TEST(NativePath, NativeTextRefusesWhatDoesNotFit)
{
    char buffer[FNPath::kNativeTextSize];
    const std::string fits = "/" + std::string(258, 'a');
    FNPath(fits.c_str(), FPath::kFile).getNativeText(buffer);
    EXPECT_EQ(std::string(buffer), fits);
    const std::string tooLong = "/" + std::string(259, 'a');
    FNPath(tooLong.c_str(), FPath::kFile).getNativeText(buffer);
    EXPECT_STREQ(buffer, "");
    // The platform text has no such limit.
    const std::string deep = "/" + std::string(400, 'b');
    EXPECT_EQ(FNPath(deep.c_str(), FPath::kFile).getSystemText(), deep);
}

TEST(NativePath, SystemTextIsTheFileSystemsOwnBytes)
{
    struct Case {
        const char* text;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/tmp/Caf\xC3\xA9.wav", "/tmp/", "Caf\xC3\xA9.wav"},
        {"/tmp/\xE6\x97\xA5.wav", "/tmp/", "\xE6\x97\xA5.wav"},
        {"/tmp/bad\xFF", "/tmp/", "bad\xFF"},
        {"/tmp/C:\\a\\b.wav", "/tmp/", "C:\\a\\b.wav"}, // no stored form is mapped
        {"/tmp/folder/", "/tmp/", "folder"},
    };
    for (const Case& c : cases) {
        FNPath path(FPath::kFile);
        path.setSystemText(c.text, FPath::kFile);
        EXPECT_STREQ(path.folderText().getText(), c.folder) << c.text;
        EXPECT_STREQ(path.getName().getText(), c.name) << c.text;
    }
}

TEST(NativePath, CodePageFormOnlyWhereItComesBackTheSame)
{
    struct Case {
        const char* text;
        bool converts;
        const char* codePage;
    };
    const Case cases[] = {
        {"plain.wav", true, "plain.wav"},
        {"Caf\xC3\xA9 \xE2\x82\xAC.wav", true, "Caf\xE9 \x80.wav"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", false, ""},
        {"Caf\xE9.wav", false, ""}, // code-page bytes are no UTF-8
        {"\xEF\xBF\xBD.wav", false, ""}, // the replacement character itself
    };
    for (const Case& c : cases) {
        FString out("stale");
        EXPECT_EQ(FNPath::toCodePage(FString(c.text), out), c.converts) << c.text;
        EXPECT_STREQ(out.getText(), c.codePage) << c.text;
        if (c.converts) {
            EXPECT_STREQ(FNPath::fromCodePage(out.getText()).getText(), c.text);
        }
    }
}

TEST(NativePath, EqualityIsCaseSensitiveAndIgnoresKind)
{
    const FNPath a("/x/Take.wav", FPath::kFile);
    FNPath b("/x/Take.wav", FPath::kFolder);
    b.setAttributeBits(FPath::kHiddenBit);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_EQ(a.hashCode(1000), b.hashCode(1000));
    const FNPath c("/x/take.wav", FPath::kFile);
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_EQ(a.compare(&c), -1); // 'T' before 't'
    const FPath generic("Take.wav", "/x/", FPath::kFile);
    EXPECT_FALSE(a.isEqual(&generic));
    EXPECT_EQ(a.compare(&generic), -1);
    EXPECT_TRUE(a.isSamePath(generic));
}

TEST(NativePath, HashFoldsSignedBytes)
{
    const FNPath path("/\xE9", FPath::kFile);
    // h = ((0 * 64 + '/') * 64 + (int8_t)0xE9) mod 1000, in unsigned 32-bit arithmetic
    const uint32_t h0 = '/' % 1000u;
    const uint32_t h1 = (h0 * 64u + static_cast<uint32_t>(-23)) % 1000u;
    EXPECT_EQ(path.hashCode(1000), static_cast<int32_t>(h1));
}

TEST(NativePath, AssignmentKeepsOwnAttributesCloneCopiesAll)
{
    FNPath source("", FPath::kFile, FPath::kHiddenBit, 1234, FFileType(), "/a/");
    source.setName("x.wav");
    FNPath target(FPath::kFolder);
    target.setEntrySize(7);
    target = source;
    EXPECT_EQ(full(target), "/a/x.wav");
    EXPECT_EQ(target.getAttributeBits(), 0);
    EXPECT_EQ(target.getEntrySize(), 7);
    Orvantide::IPtr<CmObject> clone = Orvantide::IPtr<CmObject>::adopt(source.clone());
    const FNPath* copy = castTo<FNPath>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAttributeBits(), FPath::kHiddenBit);
    EXPECT_EQ(copy->getEntrySize(), 1234);
    EXPECT_EQ(FNPath().getEntrySize(), 0);
}

TEST(NativePath, MakeValidNameReplacesForbiddenCharacters)
{
    FNPath path("", FPath::kFile, 0, -1, FFileType(), "/a?b/");
    path.setName("x:y*z/w");
    path.makeValidName(0);
    EXPECT_STREQ(path.getName().getText(), "x_y_z_w");
    EXPECT_STREQ(path.folderText().getText(), "/aSb/");
    path.setName(std::string(300, 'q').c_str());
    path.makeValidName('-');
    EXPECT_EQ(path.getName().length(), 255);
}

// ---- stored forms

namespace {

FMemoryStream writeRecord(FNPath& path)
{
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(path.writeObject(archive));
    stream.rewind();
    return stream;
}

void putString(FMemoryStream& stream, const char* text)
{
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    ASSERT_TRUE(stream.writeInt32(n + 1));
    ASSERT_EQ(stream.write(text, n + 1), n + 1);
}

// A record as the Windows versions wrote it: name, file type, format, kind, then the format's tail.
FMemoryStream legacyRecord(const char* name, int32_t format, const char* folder)
{
    FMemoryStream stream;
    putString(stream, name);
    EXPECT_TRUE(stream.writeUInt32(0x57415645)); // file type: "WAVE", "wav", "wav", no description
    putString(stream, "wav");
    putString(stream, "wav");
    EXPECT_TRUE(stream.writeInt32(0));
    EXPECT_TRUE(stream.writeInt32(format));
    EXPECT_TRUE(stream.writeInt16(0));
    if (format == 0) {
        const uint8_t old[40] = {};
        EXPECT_EQ(stream.write(old, sizeof(old)), 40);
    } else {
        putString(stream, folder);
    }
    stream.rewind();
    return stream;
}

} // namespace

TEST(NativePathStorage, BinaryFormRoundTrips)
{
    static const FFileType wave("Wave File", "WAVE", "wav", "wav", nullptr, nullptr);
    FNPath path("/home/u/Audio/Take.wav", FPath::kShortcut);
    path.setFileType(wave);
    FMemoryStream stream = writeRecord(path);
    FObjectArchive reader(&stream, false);
    FNPath back;
    ASSERT_TRUE(back.readObject(reader));
    EXPECT_TRUE(back.isEqual(&path));
    EXPECT_EQ(back.getKind(), FPath::kShortcut);
    EXPECT_EQ(back.fileTypeRecord().getMacType(), 0x57415645u);
}

TEST(NativePathStorage, ReadsTheOlderFormats)
{
    struct Case {
        int32_t format;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {0, nullptr, "Take.wav"},
        {1, "C:\\Audio\\Song", "/Audio/Song/Take.wav"},
        {2, "C:/Audio/Song/", "/Audio/Song/Take.wav"},
    };
    for (const Case& c : cases) {
        FMemoryStream stream = legacyRecord("Take.wav", c.format, c.folder);
        FObjectArchive reader(&stream, false);
        FNPath path;
        ASSERT_TRUE(path.readObject(reader)) << c.format;
        EXPECT_EQ(full(path), c.expected) << c.format;
        EXPECT_STREQ(path.fileTypeRecord().getDosExtension(), "wav");
    }
}

// Names inside the code page are stored as they always were; others keep their bytes in format 3.
TEST(NativePathStorage, NamesOutsideTheCodePageKeepTheirBytes)
{
    struct Case {
        const char* folder;
        const char* name;
        int32_t format;
        const char* storedFolder;
        const char* storedName;
    };
    const Case cases[] = {
        {"/Audio/", "Take.wav", 2, "/Audio/", "Take.wav"},
        {"/Caf\xC3\xA9/", "\xC3\xA9t\xC3\xA9.wav", 2, "/Caf\xE9/", "\xE9t\xE9.wav"},
        {"/Audio/", "\xE6\x97\xA5\xE6\x9C\xAC.txt", 3, "/Audio/", "\xE6\x97\xA5\xE6\x9C\xAC.txt"},
        {"/\xE6\x97\xA5/", "??.txt", 3, "/\xE6\x97\xA5/", "??.txt"},
        {"/Audio/", "bad\xFF.txt", 3, "/Audio/", "bad\xFF.txt"},
    };
    for (const Case& c : cases) {
        FNPath path("", FPath::kFile, 0, -1, FFileType(), c.folder);
        path.setName(c.name);
        FMemoryStream written = writeRecord(path);
        FMemoryStream expected = legacyRecord(c.storedName, c.format, c.storedFolder);
        FObjectArchive reader(&written, false);
        FNPath back;
        ASSERT_TRUE(back.readObject(reader)) << c.name;
        EXPECT_TRUE(back.isSamePath(path)) << c.name << " came back as " << full(back);
        // The same record by hand, with its texts as stored, reads back the same path.
        FObjectArchive legacyReader(&expected, false);
        FNPath fromLegacy;
        ASSERT_TRUE(fromLegacy.readObject(legacyReader)) << c.name;
        EXPECT_TRUE(fromLegacy.isSamePath(path)) << c.name << " came back as " << full(fromLegacy);
        // The stored name leads the record.
        const std::string storedName(c.storedName);
        ASSERT_GE(written.getSize(), static_cast<int64_t>(4 + storedName.size() + 1));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.getData()) + 4, storedName.size() + 1),
                  std::string(storedName.c_str(), storedName.size() + 1))
            << c.name;

        FAttributes attributes;
        ASSERT_TRUE(path.storeAttributes(attributes));
        FString text;
        ASSERT_TRUE(attributes.getString("Name", text));
        EXPECT_STREQ(text.getText(), c.storedName);
        ASSERT_TRUE(attributes.getString("Path", text));
        EXPECT_STREQ(text.getText(), c.storedFolder);
        int64_t pathType = 0;
        EXPECT_EQ(attributes.getInt64("PathType", pathType), c.format == 3) << c.name;
        FNPath restored;
        ASSERT_TRUE(restored.restoreAttributes(attributes));
        EXPECT_TRUE(restored.isSamePath(path)) << c.name << " came back as " << full(restored);
    }
}

TEST(NativePathStorage, RefusesTruncatedAndUnknownRecords)
{
    FNPath original("/home/u/Audio/Take.wav", FPath::kFile);
    FMemoryStream good = writeRecord(original);
    const int64_t size = good.getSize();
    for (int64_t cut = 0; cut < size; ++cut) {
        FMemoryStream stream;
        ASSERT_EQ(stream.write(good.getData(), cut), cut);
        stream.rewind();
        FObjectArchive reader(&stream, false);
        FNPath path("/keep/me", FPath::kFile);
        EXPECT_FALSE(path.readObject(reader)) << "cut at " << cut;
        EXPECT_EQ(full(path), "/keep/me") << "cut at " << cut;
    }
    FMemoryStream unknown = legacyRecord("Take.wav", 7, "x");
    FObjectArchive reader(&unknown, false);
    FNPath path("/keep/me", FPath::kFile);
    EXPECT_FALSE(path.readObject(reader));
    EXPECT_EQ(full(path), "/keep/me");
}

TEST(NativePathStorage, AttributeForm)
{
    static const FFileType wave("Wave File", "WAVE", "wav", "wav", nullptr, nullptr);
    FNPath path("/home/u/Take.wav", FPath::kFile);
    path.setFileType(wave);
    FAttributes attributes;
    ASSERT_TRUE(path.storeAttributes(attributes));
    FString text;
    EXPECT_TRUE(attributes.getString("Name", text));
    EXPECT_TRUE(attributes.getString("Path", text));
    EXPECT_EQ(attributes.getInt64Value("Type"), 0);
    EXPECT_NE(attributes.getAttributes("FileType"), nullptr);
    FNPath back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_TRUE(back.isEqual(&path));
    EXPECT_EQ(back.fileTypeRecord().getMacType(), 0x57415645u);

    // Stored by a Windows version: backslashes, no final separator.
    FAttributes stored;
    stored.setText("Name", "Take.wav");
    stored.setText("Path", "D:\\Projects\\Song");
    stored.setInt64("Type", FPath::kFile);
    FNPath mapped;
    ASSERT_TRUE(mapped.restoreAttributes(stored));
    EXPECT_EQ(full(mapped), "/Projects/Song/Take.wav");

    // Without a name nothing is restored, and that is no failure.
    FAttributes nameless;
    nameless.setText("Path", "/x/");
    FNPath untouched("/keep/me", FPath::kFile);
    EXPECT_TRUE(untouched.restoreAttributes(nameless));
    EXPECT_EQ(full(untouched), "/keep/me");
}

// ---- locations, unique and relative names

TEST(NativePathLocations, SubFolderInTheTemporaryFolderIsMadeWithCreate)
{
    TempFolder temp;
    const char* saved = std::getenv("TMPDIR");
    const std::string savedText = saved ? saved : "";
    ::setenv("TMPDIR", temp.path().c_str(), 1);
    FNPath missing(FPath::kFile);
    EXPECT_TRUE(missing.constructInLocation("x.wav", FNPath::kTemporaryLocation, FPath::kFile, "Other", false));
    EXPECT_FALSE(platform::folderExists(temp.file("Other")));
    FNPath path(FPath::kFile);
    EXPECT_TRUE(path.constructInLocation("x.wav", FNPath::kTemporaryLocation, FPath::kFile, "Render", true));
    EXPECT_TRUE(platform::folderExists(temp.file("Render")));
    EXPECT_EQ(full(path), temp.file("Render/x.wav"));
    ::setenv("TMPDIR", (temp.path() + "/missing").c_str(), 1);
    FNPath absent(FPath::kFile);
    EXPECT_FALSE(absent.setLocation(FNPath::kTemporaryLocation, nullptr, false));
    if (saved)
        ::setenv("TMPDIR", savedText.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(NativePathUnique, NumbersNamesAfterTheHighestInUse)
{
    TempFolder temp;
    struct Case {
        const char* name;
        std::vector<const char*> present;
        const char* expected;
    };
    const Case cases[] = {
        {"Song.wav", {}, "Song.wav"},
        {"Song.wav", {"Song.wav"}, "Song-01.wav"},
        {"Song.wav", {"Song.wav", "Song-01.wav"}, "Song-02.wav"},
        {"Song.wav", {"Song.wav", "Song-01.wav", "Song-02.wav", "Song-03.wav", "Song-04.wav", "Song-05.wav"},
         "Song-06.wav"},
        {"Mix-07.wav", {"Mix-07.wav"}, "Mix-08.wav"},
        {"Mix-07.wav", {"Mix-07.wav", "Mix-08.wav", "mix-11.aif"}, "Mix-12.wav"},
        {"Loop", {"Loop"}, "Loop-01"},
        {"", {"Untitled"}, "Untitled-01"},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string folder = temp.file("round" + std::to_string(round++));
        ASSERT_TRUE(platform::makeFolders(folder));
        for (const char* name : c.present)
            touch(folder + "/" + name);
        FNPath path((folder + "/" + c.name).c_str(), FPath::kFile);
        if (c.name[0] == 0)
            path = FNPath("", FPath::kFile, 0, -1, FFileType(), (folder + "/").c_str());
        static const FFileType wave("Wave File", "WAVE", "wav", "wav", nullptr, nullptr);
        path.setFileType(wave);
        EXPECT_TRUE(path.makeUniqueName()) << c.name;
        EXPECT_STREQ(path.getName().getText(), c.expected) << c.name;
    }
}

TEST(NativePathUnique, FoldersCountUpOneByOne)
{
    TempFolder temp;
    ASSERT_TRUE(platform::makeFolders(temp.file("Audio")));
    ASSERT_TRUE(platform::makeFolders(temp.file("Audio-01")));
    FNPath path(temp.file("Audio").c_str(), FPath::kFolder);
    EXPECT_TRUE(path.makeUniqueName());
    EXPECT_STREQ(path.getName().getText(), "Audio-02");
}

TEST(NativePathUnique, LongBasesAreCutSoTheNameFits)
{
    TempFolder temp;
    FNPath path((temp.path() + "/" + std::string(255 - 4, 'b') + ".wav").c_str(), FPath::kFile);
    static const FFileType wave("Wave File", "WAVE", "wav", "wav", nullptr, nullptr);
    path.setFileType(wave);
    touch(temp.path() + "/" + path.getName().getText());
    EXPECT_TRUE(path.makeUniqueName());
    EXPECT_LE(path.getName().length(), 255);
    EXPECT_STREQ(path.getName().getText() + path.getName().length() - 7, "-01.wav");

    FNPath over100((temp.path() + "/" + std::string(240, 'c') + "-150.wav").c_str(), FPath::kFile);
    over100.setFileType(wave);
    touch(temp.path() + "/" + over100.getName().getText());
    EXPECT_TRUE(over100.makeUniqueName());
    EXPECT_STREQ(over100.getName().getText() + over100.getName().length() - 8, "-151.wav");
    EXPECT_LE(over100.getName().length(), 255);
}

TEST(NativePathRelative, MakesAndResolvesRelativePaths)
{
    const FNPath target("/Projects/Song/Audio/Take.wav", FPath::kFile);
    struct Case {
        const char* base;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/Projects/Song", "Audio/", "Take.wav"},
        {"/Projects/Other", "../Song/Audio/", "Take.wav"},
        {"/Projects/Song/Audio", "", "Take.wav"},
        {"/Projects/Song/Audio/Take.wav", "", "."},
        {"/Projects/Deep/Er/Still", "../../../Song/Audio/", "Take.wav"},
    };
    for (const Case& c : cases) {
        const FNPath base(c.base, FPath::kFolder);
        FNPath relative;
        ASSERT_TRUE(relative.constructRelative(base, target)) << c.base;
        EXPECT_STREQ(relative.folderText().getText(), c.folder) << c.base;
        EXPECT_STREQ(relative.getName().getText(), c.name) << c.base;
        EXPECT_FALSE(relative.isAbsolute());
        const Orvantide::IPtr<FNPath> back = relative.resolveRelative(base);
        ASSERT_TRUE(back) << c.base;
        EXPECT_EQ(full(*back), c.name[0] == '.' ? c.base : full(target)) << c.base;
    }
    EXPECT_EQ(FNPath("../../a/b.wav", FPath::kFile).countParentSteps(), 2);
}

TEST(NativePathRelative, PathsSharingOnlyTheRootStayAbsolute)
{
    const FNPath target("/mnt/usb/Take.wav", FPath::kFile);
    FNPath relative;
    ASSERT_TRUE(relative.constructRelative(FNPath("/home/u", FPath::kFolder), target));
    EXPECT_TRUE(relative.isEqual(&target));
    EXPECT_FALSE(relative.resolveRelative(FNPath("/home/u", FPath::kFolder)));
}

TEST(NativePathRelative, RefusesFileBasesAndRelativeTargets)
{
    FNPath relative;
    EXPECT_FALSE(relative.makeRelative(FNPath("/a", FPath::kFile), FNPath("/a/b", FPath::kFile)));
    EXPECT_FALSE(relative.makeRelative(FNPath("/a", FPath::kFolder), FNPath("b/c", FPath::kFile)));
    FNPath path("/Projects/Song/Audio/Take.wav", FPath::kFile);
    ASSERT_TRUE(path.makeRelativeTo(FNPath("/Projects/Other", FPath::kFolder)));
    EXPECT_EQ(full(path), "../Song/Audio/Take.wav");
    EXPECT_FALSE(path.makeRelativeTo(FNPath("/x", FPath::kFolder)));
    ASSERT_TRUE(path.makeAbsolute(FNPath("/Projects/Other", FPath::kFolder)));
    EXPECT_EQ(full(path), "/Projects/Song/Audio/Take.wav");
    EXPECT_FALSE(path.makeAbsolute(FNPath("/Projects/Other", FPath::kFolder)));
}

}  // namespace paths_test
