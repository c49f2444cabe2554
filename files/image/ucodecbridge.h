#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

class FStream;
class UDIBitmap;
class UGraphicFormat;

// What the PNG and JPEG handlers share: moving whole files between streams and memory, and
// pictures between platform::Image and UDIBitmap.
namespace ucodecbridge {

// The bytes from the stream's position to its end; false when they cannot be read or exceed the
// limit.
[[nodiscard]] bool readRest(FStream& stream, int64_t limit, std::vector<uint8_t>& bytes);
// 24 or 32 bits (alpha premultiplied) as the image's depth says; false without memory.
[[nodiscard]] bool toBitmap(const platform::Image& image, UDIBitmap& bitmap);
using Decoder = bool (*)(const uint8_t* data, int64_t size, int64_t maxPixels, platform::Image& image,
                        std::string& error);
// The rest of the stream decoded into the bitmap (or only its format, with formatOnly); on failure
// the error says why.
[[nodiscard]] bool readBitmap(Decoder decode, FStream& stream, bool formatOnly, UGraphicFormat* format,
                              UDIBitmap& bitmap, std::string& error);
// Straight alpha, top row first; alpha 255 below 32 bits.
void fromBitmap(const UDIBitmap& bitmap, platform::Image& image);
// Encodes the picture; the handler's write flags pass through.
using Encoder = bool (*)(const platform::Image& image, int32_t flags, std::vector<uint8_t>& out,
                        std::string& error);
// The bitmap encoded and written at the stream's position; on failure the error says why.
[[nodiscard]] bool writeBitmap(Encoder encode, const UDIBitmap& bitmap, FStream& stream, int32_t flags,
                               std::string& error);

} // namespace ucodecbridge
