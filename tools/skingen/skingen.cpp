// The skin generator: writes the program's code-drawn pictures (cursor files, icons, the knob film
// strip, the joypad handle, the bitmap font strip, the shaped-window background and the check box and
// radio button states) into a folder, byte for byte the same on every run. In its second form it
// makes the shipped skin's folder: every bitmap of the manifest drawn by its painter, and the skin's
// description files copied beside them. A file whose bytes are already there is left untouched, so
// that the build does not redo what depends on it.
//
//   skingen <output folder>
//   skingen --skin <manifest> <skin source folder> <skin output folder> <description file>...

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "tools/skingen/skinpainters.h"
#include "ui/draw/ubuiltinpictures.h"

namespace {

bool writeIfChanged(const std::string& path, const std::vector<uint8_t>& bytes)
{
    {
        std::ifstream existing(path, std::ios::binary);
        if (existing) {
            const std::vector<uint8_t> old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (old == bytes)
                return true;
        }
    }
    // A new name first, so that a failed write never leaves half a file under the real one.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.good()) {
            std::fprintf(stderr, "skingen: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "skingen: cannot replace %s\n", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool pngOf(const platform::Surface& surface, std::vector<uint8_t>& out)
{
    platform::Image image;
    image.width = surface.width();
    image.height = surface.height();
    image.depth = 32;
    image.pixels.reserve(size_t(image.width) * size_t(image.height) * 4);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const platform::Color straight = platform::unpremultiplied(surface.pixel(x, y));
            image.pixels.push_back(uint8_t(straight));
            image.pixels.push_back(uint8_t(straight >> 8));
            image.pixels.push_back(uint8_t(straight >> 16));
            image.pixels.push_back(uint8_t(straight >> 24));
        }
    }
    std::string error;
    if (!platform::encodePng(image, true, out, error)) {
        std::fprintf(stderr, "skingen: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool parentFolderMade(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || platform::makeFolders(path.substr(0, slash));
}

// Names from the manifest and the command line stay inside their folder.
bool isPlainRelative(const std::string& name)
{
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos && name.find('\\') == std::string::npos;
}

int makeSkin(const std::string& manifestPath, const std::string& source, const std::string& output,
             const std::vector<std::string>& descriptions)
{
    std::string manifest;
    std::string error;
    std::vector<skinpainters::ManifestBitmap> bitmaps;
    if (!platform::readWholeFile(manifestPath, manifest, 1 << 20) ||
        !skinpainters::readManifestBitmaps(manifest, bitmaps, error)) {
        std::fprintf(stderr, "skingen: %s: %s\n", manifestPath.c_str(), error.empty() ? "cannot read" : error.c_str());
        return 1;
    }
    bool ok = platform::makeFolders(output);
    for (const skinpainters::ManifestBitmap& bitmap : bitmaps) {
        platform::Surface surface;
        std::vector<uint8_t> png;
        const std::string path = output + "/" + bitmap.file;
        if (!skinpainters::paint(bitmap.painter, bitmap.request, surface)) {
            std::fprintf(stderr, "skingen: painter \"%s\" cannot draw %s at %dx%d in %d frames\n", bitmap.painter.c_str(),
                         bitmap.name.c_str(), bitmap.request.width, bitmap.request.height, bitmap.request.frames);
            ok = false;
            continue;
        }
        ok = pngOf(surface, png) && parentFolderMade(path) && writeIfChanged(path, png) && ok;
    }
    for (const std::string& name : descriptions) {
        std::string text;
        if (!isPlainRelative(name) || !platform::readWholeFile(source + "/" + name, text, 16 << 20)) {
            std::fprintf(stderr, "skingen: cannot read %s/%s\n", source.c_str(), name.c_str());
            ok = false;
            continue;
        }
        const std::string path = output + "/" + name;
        ok = parentFolderMade(path) && writeIfChanged(path, std::vector<uint8_t>(text.begin(), text.end())) && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::string(argv[1]) == "--skin")
        return makeSkin(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <output folder>\n"
                             "       skingen --skin <manifest> <skin source folder> <skin output folder> <file>...\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<std::string> names = UBuiltinPictures::generatedFileNames();
    size_t next = 0;
    bool ok = platform::makeFolders(folder);
    for (int32_t id = UBuiltinPictures::kFirstCursor; id <= UBuiltinPictures::kLastCursor; ++id)
        ok = writeIfChanged(folder + "/" + names[next++], UBuiltinPictures::cursorFile(id)) && ok;
    for (int32_t icon = 0; icon < UBuiltinPictures::kIconCount; ++icon) {
        platform::Surface surface;
        std::vector<uint8_t> png;
        if (!UBuiltinPictures::drawIcon(icon, surface) || !pngOf(surface, png)) {
            ok = false;
            ++next;
            continue;
        }
        ok = writeIfChanged(folder + "/" + names[next++], png) && ok;
    }
    for (bool (*draw)(platform::Surface&) : {&UBuiltinPictures::drawKnobFilmStrip, &UBuiltinPictures::drawJoypadHandle,
                                                  &UBuiltinPictures::drawBitmapFontStrip, &UBuiltinPictures::drawShapedWindow,
                                                  &UBuiltinPictures::drawCheckBoxStates, &UBuiltinPictures::drawRadioButtonStates}) {
        platform::Surface surface;
        std::vector<uint8_t> png;
        const std::string& name = names[next++];
        ok = draw(surface) && pngOf(surface, png) && writeIfChanged(folder + "/" + name, png) && ok;
    }
    return ok ? 0 : 1;
}
