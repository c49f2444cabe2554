#include "platform/image.h"

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <png.h>

namespace platform {

namespace {

// libpng and libjpeg report fatal errors by longjmp; nothing with a destructor may live between
// the setjmp and the library calls, so the state below is plain data owned by the callers.

struct PngReadSource {
    const uint8_t* data;
    int64_t size;
    int64_t position;
};

void pngRead(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngReadSource*>(png_get_io_ptr(png));
    if (int64_t(count) > source->size - source->position)
        png_error(png, "The file ends inside the picture");
    std::memcpy(out, source->data + source->position, count);
    source->position += int64_t(count);
}

void pngWrite(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        png_error(png, "Out of memory");
    }
}

void pngFlush(png_structp) {}

struct PngErrorText {
    char text[200] = {0};
};

void pngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

bool sizeAllowed(int64_t width, int64_t height, int64_t maxPixels)
{
    return width > 0 && height > 0 && width <= INT32_MAX / 4 && width * height <= maxPixels;
}

} // namespace

bool decodePng(const uint8_t* data, int64_t size, int64_t maxPixels, Image& image, std::string& error)
{
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "PNG signature not found!";
        return false;
    }
    PngErrorText errorText;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errorText, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "Out of memory";
        return false;
    }
    PngReadSource source{data, size, 0};
    // Declared before the jump target, so the jump back skips no destructor.
    std::vector<png_bytep> rows;
    volatile bool tooLarge = false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = tooLarge ? "Picture too large!" : errorText.text;
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!sizeAllowed(width, height, maxPixels)) {
        tooLarge = true;
        png_error(png, "too large");
    }
    const int colorType = png_get_color_type(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
        png_error(png, "Unexpected PNG row layout");

    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.depth = hasAlpha ? 32 : 24;
    image.pixels.assign(size_t(width) * height * 4, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.pixels.data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool encodePng(const Image& image, bool withAlpha, std::vector<uint8_t>& out, std::string& error)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() < size_t(image.width) * image.height * 4) {
        error = "No picture to write!";
        return false;
    }
    PngErrorText errorText;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errorText, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "Out of memory";
        return false;
    }
    out.clear();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = errorText.text;
        return false;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    if (!withAlpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int32_t y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixels.data() + size_t(y) * image.width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->text);
    std::longjmp(error->jump, 1);
}

void jpegSilent(j_common_ptr, int) {}

} // namespace

bool decodeJpeg(const uint8_t* data, int64_t size, int64_t maxPixels, Image& image, std::string& error)
{
    if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8) {
        error = "JPEG signature not found!";
        return false;
    }
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.manager);
    jerr.manager.error_exit = jpegErrorExit;
    jerr.manager.emit_message = jpegSilent;
    jerr.text[0] = 0;
    volatile bool tooLarge = false;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = tooLarge ? "Picture too large!" : jerr.text;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height, maxPixels)) {
        tooLarge = true;
        std::longjmp(jerr.jump, 1);
    }
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.depth = 24;
    image.pixels.assign(size_t(width) * height * 4, 0);
    while (cinfo.output_scanline < height) {
        JSAMPROW target = image.pixels.data() + size_t(cinfo.output_scanline) * width * 4;
        jpeg_read_scanlines(&cinfo, &target, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool encodeJpeg(const Image& image, int32_t quality, std::vector<uint8_t>& out, std::string& error)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() < size_t(image.width) * image.height * 4) {
        error = "No picture to write!";
        return false;
    }
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.manager);
    jerr.manager.error_exit = jpegErrorExit;
    jerr.manager.emit_message = jpegSilent;
    jerr.text[0] = 0;
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        error = jerr.text;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &bufferSize);
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW source = const_cast<JSAMPROW>(image.pixels.data() + size_t(cinfo.next_scanline) * image.width * 4);
        jpeg_write_scanlines(&cinfo, &source, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    bool ok = true;
    try {
        out.assign(buffer, buffer + bufferSize);
    } catch (const std::bad_alloc&) {
        error = "Out of memory";
        ok = false;
    }
    std::free(buffer);
    return ok;
}

} // namespace platform
