#include "ui/skin/uiresourcefiles.h"

#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "files/image/udibitmap.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/path/fpath.h"
#include "files/system/ffileiterator.h"
#include "files/system/ffilesystem.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "ui/draw/ucursor.h"

namespace {

void skinFilesSplit(std::string_view text, std::vector<std::string>& parts)
{
    std::string part;
    for (char c : text) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else
            part.push_back(c);
    }
    if (!part.empty())
        parts.push_back(part);
}

std::string skinFilesJoin(const std::vector<std::string>& parts, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out;
}

constexpr size_t kSkinFilesHeaderBytes = 64 * 1024;

uint32_t skinFilesBig32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t skinFilesLittle32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

UISkinFiles::UISkinFiles(FFileSystem* fileSystem, std::string_view descriptionPath) : m_fileSystem(fileSystem)
{
    if (m_fileSystem)
        m_fileSystem->addRef();
    std::vector<std::string> parts;
    skinFilesSplit(descriptionPath, parts);
    if (!parts.empty())
        parts.pop_back();
    // The description's own folder is taken as given: it is where the skin was opened, not what
    // the skin names.
    m_folder = skinFilesJoin(parts, parts.size());
    if (!m_folder.empty())
        m_folder += '/';
}

UISkinFiles::UISkinFiles(const UISkinFiles& other) : m_fileSystem(other.m_fileSystem), m_folder(other.m_folder)
{
    if (m_fileSystem)
        m_fileSystem->addRef();
}

UISkinFiles& UISkinFiles::operator=(const UISkinFiles& other)
{
    if (this != &other) {
        if (other.m_fileSystem)
            other.m_fileSystem->addRef();
        if (m_fileSystem)
            m_fileSystem->release();
        m_fileSystem = other.m_fileSystem;
        m_folder = other.m_folder;
    }
    return *this;
}

UISkinFiles::~UISkinFiles()
{
    if (m_fileSystem)
        m_fileSystem->release();
}

bool UISkinFiles::resolvePath(std::string_view folder, std::string_view name, std::string& out)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    std::vector<std::string> parts;
    skinFilesSplit(folder, parts);
    std::vector<std::string> named;
    skinFilesSplit(name, named);
    for (const std::string& part : named) {
        if (part.find(':') != std::string::npos)
            return false;
        if (part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty())
        return false;
    out = skinFilesJoin(parts, parts.size());
    return true;
}

bool UISkinFiles::findFile(std::string_view name, std::string& path) const
{
    std::string exact;
    if (!m_fileSystem || !resolvePath(m_folder, name, exact))
        return false;
    if (m_fileSystem->fileExists(FPath(exact.c_str(), FPath::kFile))) {
        path = exact;
        return true;
    }
    return findIgnoringCase(exact, path);
}

bool UISkinFiles::findIgnoringCase(const std::string& exact, std::string& path) const
{
    std::vector<std::string> parts;
    skinFilesSplit(exact, parts);
    std::vector<std::string> found;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string folder = found.empty() ? std::string("/") : skinFilesJoin(found, found.size());
        auto iterator = m_fileSystem->newIterator(FPath(folder.c_str(), FPath::kFolder), 0);
        if (!iterator)
            return false;
        bool matched = false;
        while (FPath* entry = iterator->next()) {
            const char* entryName = entry->getName().getText();
            if (entryName && strcasecmp(entryName, parts[i].c_str()) == 0 && entry->isFolder() != last) {
                found.push_back(entryName);
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    path = skinFilesJoin(found, found.size());
    return m_fileSystem->fileExists(FPath(path.c_str(), FPath::kFile));
}

bool UISkinFiles::exists(std::string_view name) const
{
    std::string path;
    return findFile(name, path);
}

Orvantide::IPtr<FStream> UISkinFiles::open(std::string_view name) const
{
    std::string path;
    if (!findFile(name, path))
        return {};
    return m_fileSystem->openFile(FPath(path.c_str(), FPath::kFile), FFileSystem::kInternalRead, nullptr);
}

void UISkinFiles::close(FStream& stream) const
{
    // Read-only: a failed close loses nothing.
    if (m_fileSystem)
        (void)m_fileSystem->closeStream(stream);
}

bool UISkinFiles::peekPictureSize(const uint8_t* header, int64_t size, int64_t& width, int64_t& height)
{
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 24 && std::memcmp(header, kPng, 8) == 0 && std::memcmp(header + 12, "IHDR", 4) == 0) {
        width = skinFilesBig32(header + 16);
        height = skinFilesBig32(header + 20);
        return true;
    }
    if (size >= 26 && header[0] == 'B' && header[1] == 'M') {
        width = int32_t(skinFilesLittle32(header + 18));
        height = int32_t(skinFilesLittle32(header + 22));
        if (width < 0)
            width = -width;
        if (height < 0)
            height = -height;
        return true;
    }
    if (size >= 4 && header[0] == 0xFF && header[1] == 0xD8) {
        // JPEG: walk the marker segments to the frame header.
        int64_t at = 2;
        while (at + 4 <= size && header[at] == 0xFF) {
            const uint8_t marker = header[at + 1];
            const int64_t length = int64_t(header[at + 2]) << 8 | header[at + 3];
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                if (at + 9 > size)
                    return false;
                height = int64_t(header[at + 5]) << 8 | header[at + 6];
                width = int64_t(header[at + 7]) << 8 | header[at + 8];
                return true;
            }
            if (length < 2)
                return false;
            at += 2 + length;
        }
    }
    return false;
}

Orvantide::IPtr<UDIBitmap> UISkinFiles::openPicture(std::string_view name) const
{
    auto stream = open(name);
    if (!stream)
        return {};
    registerBitmapFileHandler();
    // Enough of the file for the headers that tell a picture's size.
    std::vector<uint8_t> header(kSkinFilesHeaderBytes);
    const int64_t got = stream->read(header.data(), int64_t(header.size()));
    int64_t width = 0;
    int64_t height = 0;
    Orvantide::IPtr<UDIBitmap> picture;
    const bool tooLarge = got > 0 && peekPictureSize(header.data(), got, width, height) && width * height > kMaxPicturePixels;
    if (!tooLarge && stream->seek(0, FStream::kSeekSet) == 0) {
        picture = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(*stream, 32));
        if (!picture->hasPixels() || int64_t(picture->getWidth()) * picture->getHeight() > kMaxPicturePixels)
            picture = {};
    }
    close(*stream);
    return picture;
}

Orvantide::IPtr<UCursor> UISkinFiles::openCursor(std::string_view name) const
{
    auto stream = open(name);
    if (!stream)
        return {};
    // The reader checks every size and offset against the file and stops reading a file too large
    // to be a cursor.
    auto cursor = Orvantide::IPtr<UCursor>::adopt(UCursor::fromStream(*stream));
    // A bad file gives the arrow, which is not this skin's cursor.
    if (cursor && !cursor->isCreated())
        cursor = {};
    close(*stream);
    return cursor;
}
