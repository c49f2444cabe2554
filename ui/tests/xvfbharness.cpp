#include "xvfbharness.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/image.h"

namespace xvfbharness {

bool haveTools()
{
    return std::filesystem::exists(kXvfb) && std::filesystem::exists(kXwd);
}

Screen::Screen(int first, int last, int32_t width, int32_t height)
    : m_first(first), m_last(last), m_width(width), m_height(height)
{
}

bool Screen::start()
{
    for (int number = m_first; number < m_last; ++number) {
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
            std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        m_name = ":" + std::to_string(number);
        const std::string size = std::to_string(m_width) + "x" + std::to_string(m_height) + "x24";
        if (!m_server.start(kXvfb, {m_name, "-screen", "0", size, "-nolisten", "tcp"}))
            return false;
        for (int i = 0; i < 200; ++i) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    return false;
}

DisplayVariable::DisplayVariable(const std::string& value)
{
    if (const char* old = std::getenv("DISPLAY"))
        m_saved = old;
    ::setenv("DISPLAY", value.c_str(), 1);
}

DisplayVariable::~DisplayVariable()
{
    if (m_saved)
        ::setenv("DISPLAY", m_saved->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

uint32_t be32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

std::optional<Dump> readXwd(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (bytes.size() < 100)
        return std::nullopt;
    const uint32_t headerSize = be32(bytes, 0);
    const uint32_t byteOrder = be32(bytes, 28);
    const uint32_t bitsPerPixel = be32(bytes, 44);
    const uint32_t bytesPerLine = be32(bytes, 48);
    const uint32_t colors = be32(bytes, 76);
    Dump dump;
    dump.width = static_cast<int32_t>(be32(bytes, 16));
    dump.height = static_cast<int32_t>(be32(bytes, 20));
    const size_t start = size_t{headerSize} + size_t{colors} * 12;
    // Once windows of several visuals are mapped (a tip), xwd packs 24-bit pixels in three bytes
    // while keeping the 32-bit line length: rows go by the line length, pixels by their bits.
    const size_t pixelBytes = bitsPerPixel / 8;
    if ((bitsPerPixel != 32 && bitsPerPixel != 24) || dump.width <= 0 || dump.height <= 0 ||
        bytesPerLine < uint64_t(uint32_t(dump.width)) * pixelBytes ||
        bytes.size() < start + size_t(bytesPerLine) * size_t(dump.height))
        return std::nullopt;
    dump.pixels.reserve(size_t(dump.width) * size_t(dump.height));
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x) {
            const size_t at = start + size_t(y) * bytesPerLine + size_t(x) * pixelBytes;
            uint32_t value = 0;
            for (size_t i = 0; i < pixelBytes; ++i) {
                const uint32_t byte = uint8_t(bytes[at + i]);
                value |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (pixelBytes - 1 - i));
            }
            dump.pixels.push_back(0xff000000u | (value & 0xffffffu));
        }
    return dump;
}

std::optional<Dump> dumpWindow(unsigned long window, const std::string& path)
{
    int32_t code = -1;
    if (!platform::runProgram(kXwd, {"-id", std::to_string(window), "-silent", "-out", path}, code) || code != 0)
        return std::nullopt;
    return readXwd(path);
}

int32_t differing(const platform::Surface& image, const Dump& dump, const platform::Rect& skip)
{
    if (image.width() != dump.width || image.height() != dump.height)
        return -1;
    int32_t count = 0;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x)
            if (!skip.contains({x, y}))
                count += (image.pixel(x, y) | 0xff000000u) != dump.pixels[size_t(y) * size_t(dump.width) + size_t(x)];
    return count;
}

Dump copyOf(const platform::Surface& image)
{
    Dump copy;
    copy.width = image.width();
    copy.height = image.height();
    for (int32_t y = 0; y < copy.height; ++y)
        for (int32_t x = 0; x < copy.width; ++x)
            copy.pixels.push_back(image.pixel(x, y) | 0xff000000u);
    return copy;
}

int32_t differing(const Dump& a, const Dump& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int32_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        count += a.pixels[i] != b.pixels[i];
    return count;
}

TemporaryFolder::TemporaryFolder(const std::string& stem)
{
    std::string pattern = "/tmp/" + stem + "-XXXXXX";
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

bool keepAsPng(const Dump& dump, const std::string& path)
{
    platform::Image image;
    image.width = dump.width;
    image.height = dump.height;
    image.depth = 24;
    image.pixels.reserve(dump.pixels.size() * 4);
    for (const uint32_t pixel : dump.pixels) {
        image.pixels.push_back(uint8_t(pixel));
        image.pixels.push_back(uint8_t(pixel >> 8));
        image.pixels.push_back(uint8_t(pixel >> 16));
        image.pixels.push_back(0xff);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::encodePng(image, false, bytes, error))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good();
}

} // namespace xvfbharness
