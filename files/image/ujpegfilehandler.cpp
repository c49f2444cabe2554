#include "files/image/ujpegfilehandler.h"

#include "files/image/ucodecbridge.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/image/ugraphicformat.h"
#include "files/path/ffiletyperegistry.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UJpegFileHandler, 0)

namespace {

FFileType& jpegFileType()
{
    static FFileType s_type("JPEG File", "JPEG", "jpg", "jpeg", "image/jpeg", "image/pjpeg");
    return s_type;
}

const FFileType* detectJpeg(const uint8_t* bytes, int32_t count)
{
    return count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF ? &jpegFileType() : nullptr;
}

bool encodeJpeg(const platform::Image& image, int32_t flags, std::vector<uint8_t>& out, std::string& error)
{
    return platform::encodeJpeg(image, flags >= 1 && flags <= 100 ? flags : 90, out, error);
}

} // namespace

void UJpegFileHandler::registerHandler()
{
    registerFileType(&jpegFileType());
    registerFileTypeDetector(&detectJpeg);
    (void)registerGraphicFileHandler(jpegFileType(), new UJpegFileHandler);
}

bool UJpegFileHandler::readBitmap(UDIBitmap& bitmap, FStream& stream, int32_t depth, int32_t flags, UGraphicFormat* format)
{
    (void)depth;
    std::string error;
    return ucodecbridge::readBitmap(&platform::decodeJpeg, stream, (flags & kFormatOnly) != 0, format, bitmap, error) ||
           reportError(error.c_str());
}

bool UJpegFileHandler::writeBitmap(const UDIBitmap& bitmap, FStream& stream, int32_t flags)
{
    std::string error;
    return ucodecbridge::writeBitmap(&encodeJpeg, bitmap, stream, flags, error) || reportError(error.c_str());
}
