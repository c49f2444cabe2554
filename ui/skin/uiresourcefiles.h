#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/object/funknown.h"

class FFileSystem;
class FStream;
class UCursor;
class UDIBitmap;

// The files of one skin: the file system a description was read from and the folder of its
// description file. A skin may come from anywhere, so every file it names is opened only inside that
// file system and below the description's folder: absolute paths, drive letters and ".." that would
// climb out are refused (no file, as for a missing one). Backslashes separate folders like "/";
// when the exact name is missing, each part is matched ignoring case. Pictures and cursors are read
// with bounds a skin file cannot talk past. UI thread.
class UISkinFiles {
public:
    // Pictures larger than this many pixels (8192 x 8192) are refused, before decoding where the
    // header tells the size.
    static constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;

    // Without a file system: opens nothing.
    UISkinFiles() = default;
    // Holds a reference on the file system; the description path is relative to its root.
    UISkinFiles(FFileSystem* fileSystem, std::string_view descriptionPath);
    UISkinFiles(const UISkinFiles& other);
    UISkinFiles& operator=(const UISkinFiles& other);
    ~UISkinFiles();

    // The path below the file system's root that a name given relative to the folder stands for:
    // "/" and "\" separate, empty and "." parts drop out, ".." goes up. False for an empty name,
    // an absolute one, a part holding ":" (drive letters, schemes), or ".." above the root.
    [[nodiscard]] static bool resolvePath(std::string_view folder, std::string_view name, std::string& out);

    FFileSystem* getFileSystem() const { return m_fileSystem; }
    const std::string& getFolder() const { return m_folder; }

    // The existing file a name stands for (exact, else ignoring case); false when there is none or
    // the name is refused.
    [[nodiscard]] bool findFile(std::string_view name, std::string& path) const;
    bool exists(std::string_view name) const;
    // Opened for reading, or null; close through close().
    Orvantide::IPtr<FStream> open(std::string_view name) const;
    void close(FStream& stream) const;

    // A 32-bit picture, or null when the file is missing, refused, not a picture, or too large.
    Orvantide::IPtr<UDIBitmap> openPicture(std::string_view name) const;
    // A cursor made from the file, or null when it is missing, refused or not a good cursor file.
    Orvantide::IPtr<UCursor> openCursor(std::string_view name) const;

    // The size a picture file's header claims (PNG, BMP, JPEG within the bytes given); false when
    // it tells none.
    static bool peekPictureSize(const uint8_t* header, int64_t size, int64_t& width, int64_t& height);

private:
    bool findIgnoringCase(const std::string& exact, std::string& path) const;

    FFileSystem* m_fileSystem = nullptr; // referenced
    std::string m_folder;                // below the root, "" or ending in "/"
};
