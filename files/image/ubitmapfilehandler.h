#pragma once

#include "files/image/ugraphicfilehandler.h"

// The codec of Windows bitmap files ("bmp"): uncompressed 1-, 4-, 8-, 16-, 24- and 32-bit pictures
// with 12-, 40- and 64-byte headers, rows bottom-up or top-down. Written files are 40-byte-header
// files; 32-bit bitmaps are written as 24 bits. Sizes, colour counts and the pixel data are checked
// against the file and UDIBitmap::kMaxPixels before anything is allocated.
class UBitmapFileHandler : public UGraphicFileHandler {
    CM_DECLARE_CLASS(UBitmapFileHandler, UGraphicFileHandler)
public:
    UBitmapFileHandler() = default;
    UBitmapFileHandler(const UBitmapFileHandler&) = default;

    bool readBitmap(UDIBitmap& bitmap, FStream& stream, int32_t depth, int32_t flags,
                    UGraphicFormat* format) override;
    bool canWrite() const override { return true; }
    bool writeBitmap(const UDIBitmap& bitmap, FStream& stream, int32_t flags) override;
};
