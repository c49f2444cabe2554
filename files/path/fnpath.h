#pragma once

#include <cstdint>
#include <string>

#include "files/path/fpath.h"
#include "foundation/object/funknown.h"

// The path of the disk: a POSIX path ("/home/u/Audio/Take.wav"), case-sensitive like the file
// system under it. Its root is "/"; an empty folder counts as a root too (a bare name).
//
// Texts stored by older versions of the program may be Windows paths: backslashes, drive letters
// ("C:\Audio\"), network shares and "..\" steps. setNativeText and the readers of the stored forms
// map them: every backslash becomes '/' (the second byte of a double-byte character never counts,
// see mapStoredText), a drive letter gives way to the root ("C:\Audio" is "/Audio"), and a share
// "\\server\share\x" becomes "/server/share/x". Nothing is mapped back on writing.
//
// Path texts are the file system's own bytes (UTF-8 by convention, but any bytes but '/' and NUL
// in a name), so every entry the system lists can be reached again under its own name. Texts in
// the program's 8-bit code page meet them only at the edges: the stored forms (see writeObject)
// and the component interfaces convert, and only where the conversion comes back to the same
// bytes. A path is a value owned by whoever made it; one thread at a time.
class FNPath : public FPath {
    CM_DECLARE_CLASS(FNPath, FPath)
public:
    // Standard locations of constructInLocation and setLocation.
    static constexpr int32_t kSettingsLocation = 1;
    static constexpr int32_t kTemporaryLocation = 2;
    static constexpr int32_t kProgramLocation = 3;
    static constexpr int32_t kSystemLocation = 4;

    // The size of the buffer of getNativeText, terminator included.
    static constexpr int32_t kNativeTextSize = 260;
    // The "PathType" of an attribute form whose texts are the file system's bytes.
    static constexpr int64_t kSystemBytesPathType = 3;

    explicit FNPath(int16_t kind = kFile);
    // constructFromString: parsed with setNativeText.
    FNPath(const char* fullText, int16_t kind);
    // constructInFolder: the folder becomes the folder path's folder, its name and a separator.
    FNPath(const char* name, const FPath& folder, int16_t kind);
    // constructCopy.
    FNPath(const char* name, int16_t kind, uint16_t attributeBits, int32_t entrySize, const FFileType& type,
           const char* folder);
    // A complete copy, attribute bits and entry size included (clone uses it).
    FNPath(const FNPath& other);
    // Copies name, kind, file type and folder; keeps this path's attribute bits and entry size.
    FNPath& operator=(const FNPath& other);
    ~FNPath() override = default;

    // Re-initialises this path with the name and kind in a standard location (setLocation);
    // attribute bits 0, entry size unknown. False as setLocation; the folder stays as set so far.
    [[nodiscard]] bool constructInLocation(const char* name, int32_t location, int16_t kind, const char* subFolder,
                                           bool create);
    // Re-initialises this path as an empty path made relative with makeRelative.
    bool constructRelative(const FPath& base, const FPath& target);

    // --- operations of FPath
    bool makeUniqueName() override;
    void appendTypeExtension(bool replace) override;
    void determineFileType(bool readContent) override;
    // Native: the folder begins with '/'.
    bool isAbsolute() const override;
    // The stored-defaults set of default paths: one full path text per key ("Global Default",
    // or per file type: Default Path for ".wav" Files).
    static constexpr const char* kDefaultPathsSet = "Default Paths";
    // Nothing for an empty key, nor for a path without a code-page form (the settings carry only
    // code-page text; a converted one could name another folder).
    void storeDefaultPath(const char* key) const;
    // Name, file type and folder from the stored text; kind and attribute bits stay this path's own.
    // False, and the path unchanged, when nothing is stored.
    [[nodiscard]] bool loadDefaultPath(const char* key);

    bool getFullPath(Orvantide::String& out) const override;
    void setFullPath(const char* text, int16_t kind) override;
    // The file system under native paths tells letter cases apart.
    bool isCaseSensitive() const override { return true; }
    // Native roots: "" and "/".
    bool isRootText(const char* text) const override;

    // --- native additions
    // Sanitises name and folder with the native rules; replacement 0 takes the defaults. Always true.
    virtual bool makeValidName(char replacement);
    // The entry size from directory iteration, 0 when unknown.
    virtual int32_t getEntrySize() const { return m_entrySize == -1 ? 0 : m_entrySize; }
    // The full text into a buffer of kNativeTextSize bytes; a text that does not fit leaves it empty.
    virtual void getNativeText(char* buffer) const;
    // The native grammar: stored forms mapped, a leading "./" dropped, one trailing separator
    // removed (not from "/"); a root becomes the folder of a folder path without name; otherwise the
    // text splits at its last separator (a text without one is the name; the folder stays).
    virtual void setNativeText(const char* text);

    // The full text as the platform layer takes it; unlimited in length.
    std::string getSystemText() const;
    // The same of any path: empty for a path that is not native.
    static std::string systemTextOf(const FPath& path);
    // Takes a text from the platform layer exactly as it is: no stored form is mapped, so a name
    // holding a backslash stays one name. One trailing separator is dropped (not from "/").
    void setSystemText(const std::string& text, int16_t kind);

    // The 8-bit code-page form of a path text; false, and out empty, unless converting it back gives
    // the same bytes (a name outside the code page, or bytes that are no UTF-8).
    [[nodiscard]] static bool toCodePage(const FString& text, FString& out);
    // The path text of an 8-bit code-page text (stored forms, components, translated names).
    static FString fromCodePage(const char* text);

    int32_t getRawEntrySize() const { return m_entrySize; }
    void setEntrySize(int32_t size) { m_entrySize = size; }

    // --- locations and relative paths
    // The folder becomes the location's folder (other indexes keep the folder), which must exist
    // or, with create, is made; a sub-folder text is appended (and made with create). The folder ends
    // with a separator. False when a folder is missing or cannot be made.
    [[nodiscard]] bool setLocation(int32_t location, const char* subFolder, bool create);
    // The folder of a standard location, ending with a separator; empty for other indexes.
    static FString locationFolder(int32_t location);

    // This path becomes the target relative to the base folder ("../Song/Audio/" and the target's
    // name; "." for the base itself; a copy of the target when they share no folder). False unless
    // the base is a folder and the target absolute.
    bool makeRelative(const FPath& base, const FPath& target);
    // makeRelative of this path against the base; false when this path is not absolute.
    bool makeRelativeTo(const FPath& base);
    // A new absolute path for this relative one inside the base, or null when this one is absolute.
    [[nodiscard]] Orvantide::IPtr<FNPath> resolveRelative(const FPath& base) const;
    // This path becomes resolveRelative of itself; false when it was absolute.
    bool makeAbsolute(const FPath& base);
    // The number of leading ".." components of the folder.
    int32_t countParentSteps() const;

    // --- comparison and storage
    // Name and folder equal (exactly, as the file system sees them); the other must be an FNPath.
    bool isEqual(const CmObject* other) const override;
    // -1 when the other is no FNPath; else folders, then names, three-way.
    int32_t compare(const CmObject* other) const override;
    // Name and folder equal, without the class test.
    bool isSamePath(const FPath& other) const;
    bool differsFrom(const FPath& other) const { return !isSamePath(other); }

    // Binary form: name, file type, path format, kind, folder. Written as format 2 (the folder uses
    // '/', texts in the code page) when both texts have a code-page form, else as format 3 (the
    // file system's bytes). Formats 0 (old record, folder empty), 1 (backslash folder), 2 and 3 are
    // read.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "Name", "Path", "Type", "FileType"; texts in the code page. Texts without a code-page form are
    // stored as the file system's bytes and marked with "PathType" kSystemBytesPathType (other
    // "PathType" values are read only).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Maps a stored (Windows) path text to the native form in place, as described above. A text
    // already native passes unchanged. The language decides which bytes lead double-byte characters
    // (ULanguageInfo's system language when negative).
    static void mapStoredText(Orvantide::String& text, int32_t language = -1);

private:
    // After reading a stored form: a folder without a final separator gets one when there is a name.
    void completeFolder();
    // Splits a full text into folder and name; a root becomes the folder of a folder path.
    void splitText(FString text);

    int32_t m_entrySize = -1;
};
