// What the tests that show windows on a virtual X server share: the server itself, the DISPLAY
// variable pointing at it, and the window's pixels read back through xwd to compare with a surface.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/process.h"

namespace xvfbharness {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXwd = "/usr/bin/xwd";

// True where both Xvfb and xwd are installed.
bool haveTools();

// An X server of the test's own on the first free display number in [first, last); ended with the
// object. Test programs run side by side, so each kind of test keeps to a range of its own.
class Screen {
public:
    Screen(int first, int last, int32_t width = 1280, int32_t height = 1024);
    bool start();
    const std::string& name() const { return m_name; }

private:
    platform::Process m_server;
    std::string m_name;
    int m_first;
    int m_last;
    int32_t m_width;
    int32_t m_height;
};

// Points DISPLAY at a server for the object's life, then puts back what was there.
class DisplayVariable {
public:
    explicit DisplayVariable(const std::string& value);
    ~DisplayVariable();
    DisplayVariable(const DisplayVariable&) = delete;
    DisplayVariable& operator=(const DisplayVariable&) = delete;

private:
    std::optional<std::string> m_saved;
};

struct Dump {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;   // 0xffRRGGBB
};

uint32_t be32(const std::string& bytes, size_t at);

// An xwd file's pixels; nothing for a file too short or of a pixel size other than 24 or 32 bits.
std::optional<Dump> readXwd(const std::string& path);

// The X window's pixels through xwd, written to `path` on the way.
std::optional<Dump> dumpWindow(unsigned long window, const std::string& path);

// Pixels that differ, leaving out `skip`; -1 when the sizes differ.
int32_t differing(const platform::Surface& image, const Dump& dump, const platform::Rect& skip = {});

// A surface's pixels as a dump, to compare two shown states.
Dump copyOf(const platform::Surface& image);

// Pixels that differ between two dumps; -1 when the sizes differ.
int32_t differing(const Dump& a, const Dump& b);

// The dump as an opaque PNG at `path` (beside the test's other output); false when it cannot be written.
bool keepAsPng(const Dump& dump, const std::string& path);

// A folder under /tmp for the dumps, removed with all it holds when the object ends.
class TemporaryFolder {
public:
    // `stem` starts the folder's name; path() is empty when it could not be made.
    explicit TemporaryFolder(const std::string& stem);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace xvfbharness
