#include "files/image/upngfilehandler.h"

#include "files/image/ucodecbridge.h"
#include "files/image/udibitmap.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/image/ugraphicformat.h"
#include "files/path/ffiletyperegistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(UPngFileHandler, 0)

namespace {

FFileType& fileType()
{
    static FFileType s_type("PNG File", "PNGf", "png", "png", "image/png", nullptr);
    return s_type;
}

const FFileType* detect(const uint8_t* bytes, int32_t count)
{
    return count >= 8 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47 ? &fileType() : nullptr;
}

} // namespace

void UPngFileHandler::registerHandler()
{
    registerFileType(&fileType());
    registerFileTypeDetector(&detect);
    (void)registerGraphicFileHandler(fileType(), new UPngFileHandler);
}

bool UPngFileHandler::readBitmap(UDIBitmap& bitmap, FStream& stream, int32_t depth, int32_t flags, UGraphicFormat* format)
{
    (void)depth;
    std::string error;
    return ucodecbridge::readBitmap(&platform::decodePng, stream, (flags & kFormatOnly) != 0, format, bitmap, error) ||
           reportError(error.c_str());
}

bool UPngFileHandler::writeBitmap(const UDIBitmap& bitmap, FStream& stream, int32_t flags)
{
    (void)flags;
    if (!bitmap.hasPixels())
        return reportError("The bitmap has no pixels!");
    platform::Image image;
    ucodecbridge::fromBitmap(bitmap, image);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::encodePng(image, bitmap.getDepth() == 32, bytes, error))
        return reportError(error.c_str());
    if (stream.write(bytes.data(), int64_t(bytes.size())) != int64_t(bytes.size()))
        return reportError("The picture could not be written!");
    return true;
}
