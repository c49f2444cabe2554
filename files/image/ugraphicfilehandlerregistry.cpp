#include "files/image/ugraphicfilehandlerregistry.h"

#include <cstddef>
#include <mutex>

#include "files/image/ubitmapfilehandler.h"
#include "files/image/udibitmap.h"
#include "files/image/ujpegfilehandler.h"
#include "files/image/upngfilehandler.h"
#include "files/path/ffiletyperegistry.h"
#include "files/path/fpath.h"
#include "files/system/fnfilesystem.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"

namespace {

struct Entry {
    FFileType type;
    Orvantide::IPtr<UGraphicFileHandler> handler;
};

struct Registry {
    std::mutex lock;
    std::vector<Entry> entries;
};

Registry& registry()
{
    static Registry s_registry;
    return s_registry;
}

FFileType& bitmapType()
{
    static FFileType s_type("Bitmap File", "BMP", "bmp", "bmp", "image/bitmap", nullptr);
    return s_type;
}

const FFileType* isBitmapFile(const uint8_t* bytes, int32_t count)
{
    return count >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? &bitmapType() : nullptr;
}

} // namespace

FFileType typeOfPath(const FPath& path)
{
    // The type is worked out on a copy: the caller's path stays untouched.
    Orvantide::IPtr<FPath> copy = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(path.clone()));
    return copy ? copy->getFileType() : FFileType();
}

const FFileType& getMetaBitmapImporterType()
{
    static const FFileType s_type("Meta Bitmap Importer", "****", "*", "*", "image/***", nullptr);
    return s_type;
}

const FFileType& getBitmapFileType()
{
    return bitmapType();
}

bool registerGraphicFileHandler(const FFileType& type, UGraphicFileHandler* handler)
{
    auto owned = Orvantide::IPtr<UGraphicFileHandler>::adopt(handler);
    if (!owned)
        return false;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    for (const Entry& entry : r.entries)
        if (entry.type.isEqual(&type))
            return false;
    r.entries.push_back(Entry{type, std::move(owned)});
    return true;
}

UGraphicFileHandler* findGraphicFileHandler(const FFileType& type)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    for (const Entry& entry : r.entries)
        if (entry.type.isEqual(&type))
            return entry.handler.get();
    return nullptr;
}

void registerBitmapFileHandler()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        bitmapType().setDescription(translateText("Bitmap File"));
        registerFileType(&bitmapType());
        registerFileTypeDetector(&isBitmapFile);
        (void)registerGraphicFileHandler(bitmapType(), new UBitmapFileHandler);
        UPngFileHandler::registerHandler();
        UJpegFileHandler::registerHandler();
    });
}

std::vector<FFileType> collectGraphicFileTypes(bool writableOnly)
{
    registerBitmapFileHandler();
    std::vector<FFileType> types;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    for (const Entry& entry : r.entries) {
        if (entry.type.isEqual(&getMetaBitmapImporterType()))
            continue;
        if (writableOnly && !entry.handler->canWrite())
            continue;
        types.push_back(entry.type);
    }
    return types;
}

bool saveBitmapToStream(const UDIBitmap& bitmap, FStream& stream, int32_t flags)
{
    registerBitmapFileHandler();
    UGraphicFileHandler* handler = findGraphicFileHandler(stream.getFileType());
    if (!handler)
        handler = findGraphicFileHandler(bitmapType());
    return handler && handler->writeBitmap(bitmap, stream, flags);
}

bool saveBitmapToPath(const UDIBitmap& bitmap, const FPath& path, int32_t flags)
{
    FNFileSystem& fileSystem = FNFileSystem::global();
    auto stream = fileSystem.createFile(path, FFileSystem::kWrite, nullptr);
    if (!stream)
        return false;
    stream->setFileType(typeOfPath(path));
    const bool written = saveBitmapToStream(bitmap, *stream, flags);
    const bool closed = fileSystem.closeStream(*stream);
    return written && closed;
}
