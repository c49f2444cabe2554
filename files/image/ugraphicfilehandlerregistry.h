#pragma once

#include <cstdint>
#include <vector>

#include "foundation/stream/ffiletype.h"

class FPath;
class FStream;
class UDIBitmap;
class UGraphicFileHandler;

// The program-wide map from picture file types to their handlers. Registration order is the order
// of collectGraphicFileTypes. The registry holds one reference to each handler, from registration to
// program exit. A lock guards it: any thread may register and look up.

// The file type of the path, by its extension, else by the file's first bytes.
FFileType typeOfPath(const FPath& path);

// Stands for any picture: the handler of last resort when a file's type has none.
const FFileType& getMetaBitmapImporterType();
// The "Bitmap File" type (extension "bmp").
const FFileType& getBitmapFileType();

// Takes over the caller's reference to the handler. False when an equal type is registered already:
// the handler is released and the first one stays.
bool registerGraphicFileHandler(const FFileType& type, UGraphicFileHandler* handler);
// No reference added; null when none.
UGraphicFileHandler* findGraphicFileHandler(const FFileType& type);
// Registers the BMP codec and its file type, the first time only; PNG and JPEG too.
void registerBitmapFileHandler();
// The types that have a handler, in registry order, never the fallback type; with writableOnly,
// only those whose handler can write.
std::vector<FFileType> collectGraphicFileTypes(bool writableOnly);

// Writes the bitmap with the handler of the stream's file type, BMP when it has none. The handler's
// error text is its reason on failure.
[[nodiscard]] bool saveBitmapToStream(const UDIBitmap& bitmap, FStream& stream, int32_t flags);
// Replaces or creates the file; false when it cannot be created, written or closed.
[[nodiscard]] bool saveBitmapToPath(const UDIBitmap& bitmap, const FPath& path, int32_t flags);
