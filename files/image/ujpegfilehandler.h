#pragma once

#include "files/image/ugraphicfilehandler.h"

// JPEG pictures ("jpg", "jpeg") through platform/image. Read pictures arrive as 24-bit bitmaps;
// written files use quality 90 unless the write flags give 1..100.
class UJpegFileHandler : public UGraphicFileHandler {
    CM_DECLARE_CLASS(UJpegFileHandler, UGraphicFileHandler)
public:
    UJpegFileHandler() = default;
    UJpegFileHandler(const UJpegFileHandler&) = default;

    bool readBitmap(UDIBitmap& bitmap, FStream& stream, int32_t depth, int32_t flags,
                    UGraphicFormat* format) override;
    bool canWrite() const override { return true; }
    bool writeBitmap(const UDIBitmap& bitmap, FStream& stream, int32_t flags) override;

    // Registers the "JPEG File" type, its content test and the handler; called once by
    // registerBitmapFileHandler.
    static void registerHandler();
};
