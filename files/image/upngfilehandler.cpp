#include "files/image/upngfilehandler.h"

#include "files/image/ucodecbridge.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/image/ugraphicformat.h"
#include "files/path/ffiletyperegistry.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UPngFileHandler, 0)

namespace {

FFileType& pngFileType()
{
    static FFileType s_type("PNG File", "PNGf", "png", "png", "image/png", nullptr);
    return s_type;
}

const FFileType* detectPng(const uint8_t* bytes, int32_t count)
{
    return count >= 8 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E && bytes[3] == 0x47 ? &pngFileType() : nullptr;
}

// The alpha channel goes into the file only for 32-bit bitmaps, which fromBitmap marks by the depth.
bool encodePng(const platform::Image& image, int32_t, std::vector<uint8_t>& out, std::string& error)
{
    return platform::encodePng(image, image.depth == 32, out, error);
}

} // namespace

void UPngFileHandler::registerHandler()
{
    registerFileType(&pngFileType());
    registerFileTypeDetector(&detectPng);
    (void)registerGraphicFileHandler(pngFileType(), new UPngFileHandler);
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
    std::string error;
    return ucodecbridge::writeBitmap(&encodePng, bitmap, stream, flags, error) || reportError(error.c_str());
}
