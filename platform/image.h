#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG and JPEG pictures in memory, over libpng and libjpeg. Pixels cross this boundary as rows of
// 4 bytes per pixel (blue, green, red, alpha; straight, not premultiplied), top row first.
// Decoding checks the picture's size against the caller's pixel limit before it allocates; damaged
// data gives an error text, never a crash. Any thread; no shared state.
namespace platform {

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 24;            // bits per pixel the file stored (24, or 32 with alpha)
    std::vector<uint8_t> pixels;   // width * 4 bytes per row, top row first
};

[[nodiscard]] bool decodePng(const uint8_t* data, int64_t size, int64_t maxPixels, Image& image, std::string& error);
// Writes alpha only when withAlpha is set.
[[nodiscard]] bool encodePng(const Image& image, bool withAlpha, std::vector<uint8_t>& out, std::string& error);

[[nodiscard]] bool decodeJpeg(const uint8_t* data, int64_t size, int64_t maxPixels, Image& image, std::string& error);
// Quality 1..100; alpha is dropped.
[[nodiscard]] bool encodeJpeg(const Image& image, int32_t quality, std::vector<uint8_t>& out, std::string& error);

} // namespace platform
