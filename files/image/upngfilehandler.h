#pragma once

#include "files/image/ugraphicfilehandler.h"

// PNG pictures ("png") through platform/image. Read pictures arrive as 32-bit bitmaps (alpha
// premultiplied) when the file has transparency, else as 24-bit ones. Any depth is written as
// 8-bit RGB, with alpha for 32-bit bitmaps.
class UPngFileHandler : public UGraphicFileHandler {
    CM_DECLARE_CLASS(UPngFileHandler, UGraphicFileHandler)
public:
    UPngFileHandler() = default;
    UPngFileHandler(const UPngFileHandler&) = default;

    bool readBitmap(UDIBitmap& bitmap, FStream& stream, int32_t depth, int32_t flags,
                    UGraphicFormat* format) override;
    bool canWrite() const override { return true; }
    bool writeBitmap(const UDIBitmap& bitmap, FStream& stream, int32_t flags) override;

    // Registers the "PNG File" type, its content test and the handler; called once by
    // registerBitmapFileHandler.
    static void registerHandler();
};
