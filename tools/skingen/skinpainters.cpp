#include "tools/skingen/skinpainters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "ui/colour/ucolorpictures.h"
#include "ui/draw/ubuiltinpictures.h"

namespace skinpainters {
namespace {

using platform::Color;
using platform::Painter;
using platform::Point;
using platform::Rect;
using platform::rgb;

constexpr Color kDialog = rgb(212, 208, 200);
constexpr Color kDark = rgb(64, 64, 64);
constexpr Color kShadow = rgb(128, 128, 128);
constexpr Color kLight = rgb(255, 255, 255);

// The rectangle of frame i within the picture.
Rect frameRect(const Request& r, int32_t i)
{
    if (r.vertical) {
        const int32_t h = r.height / r.frames;
        return {0, i * h, r.width, h};
    }
    const int32_t w = r.width / r.frames;
    return {i * w, 0, w, r.height};
}

void bevel(Painter& p, const Rect& r, Color topLeft, Color bottomRight)
{
    p.fillRect({r.x, r.y, r.width, 1}, topLeft);
    p.fillRect({r.x, r.y, 1, r.height}, topLeft);
    p.fillRect({r.x, r.bottom() - 1, r.width, 1}, bottomRight);
    p.fillRect({r.right() - 1, r.y, 1, r.height}, bottomRight);
}

// Normal, hover, pressed, disabled.
bool paintButton(const Request& r, platform::Surface& s)
{
    Painter p(s);
    p.setAntialias(false);
    for (int32_t i = 0; i < r.frames; ++i) {
        const Rect f = frameRect(r, i);
        const int32_t state = i % 4;
        const Color face = state == 1 ? rgb(232, 230, 225) : state == 2 ? rgb(190, 186, 178) : kDialog;
        p.fillRect(f, face);
        p.fillRect({f.x, f.y, f.width, 1}, kDark);
        p.fillRect({f.x, f.bottom() - 1, f.width, 1}, kDark);
        p.fillRect({f.x, f.y, 1, f.height}, kDark);
        p.fillRect({f.right() - 1, f.y, 1, f.height}, kDark);
        const Rect inner{f.x + 1, f.y + 1, f.width - 2, f.height - 2};
        if (state == 2)
            bevel(p, inner, kShadow, face);
        else
            bevel(p, inner, kLight, state == 3 ? face : kShadow);
    }
    return true;
}

// Off, then on: a round lamp on the dialog colour.
bool paintLed(const Request& r, platform::Surface& s)
{
    Painter p(s);
    p.setAntialias(false);
    for (int32_t i = 0; i < r.frames; ++i) {
        const Rect f = frameRect(r, i);
        const bool on = i % 2 == 1;
        p.fillRect(f, kDialog);
        p.fillEllipse({f.x + 1, f.y + 1, f.width - 2, f.height - 2}, kDark);
        p.fillEllipse({f.x + 2, f.y + 2, f.width - 4, f.height - 4}, on ? rgb(255, 40, 30) : rgb(90, 20, 16));
        if (on)
            p.fillRect({f.x + f.width / 3, f.y + f.height / 3, 2, 2}, rgb(255, 200, 190));
    }
    return true;
}

// A fader cap climbing a slot from the bottom (first frame) to the top (last).
bool paintFader(const Request& r, platform::Surface& s)
{
    Painter p(s);
    p.setAntialias(false);
    for (int32_t i = 0; i < r.frames; ++i) {
        const Rect f = frameRect(r, i);
        p.fillRect(f, kDialog);
        const int32_t slotX = f.x + f.width / 2 - 2;
        p.fillRect({slotX, f.y + 4, 4, f.height - 8}, rgb(40, 40, 44));
        const int32_t cap = std::max(6, f.height / 8);
        const int32_t travel = f.height - cap;
        const int32_t top = f.y + (r.frames > 1 ? travel - (travel * i) / (r.frames - 1) : travel / 2);
        p.fillRect({f.x + 2, top, f.width - 4, cap}, rgb(70, 74, 82));
        bevel(p, {f.x + 2, top, f.width - 4, cap}, rgb(150, 154, 162), rgb(30, 30, 34));
        p.fillRect({f.x + 4, top + cap / 2, f.width - 8, 1}, kLight);
    }
    return true;
}

// Segments from green over yellow to red, unlit in the first frame and lit in the second.
bool paintMeter(const Request& r, platform::Surface& s)
{
    Painter p(s);
    p.setAntialias(false);
    for (int32_t i = 0; i < r.frames; ++i) {
        const Rect f = frameRect(r, i);
        const bool lit = i % 2 == 1;
        p.fillRect(f, rgb(20, 20, 22));
        const int32_t segments = std::max(1, (f.height - 2) / 4);
        for (int32_t k = 0; k < segments; ++k) {
            const int32_t y = f.bottom() - 2 - (k + 1) * 4 + 1;
            const int32_t level = (k * 100) / segments;   // percent from the bottom
            Color c = level < 70 ? rgb(40, 200, 60) : level < 90 ? rgb(230, 210, 40) : rgb(230, 40, 30);
            if (!lit)
                c = rgb(uint8_t(((c >> 16) & 0xFF) / 4), uint8_t(((c >> 8) & 0xFF) / 4), uint8_t((c & 0xFF) / 4));
            p.fillRect({f.x + 1, y, f.width - 2, 3}, c);
        }
    }
    return true;
}

// Seven-segment digits 0 to 9, then a minus sign; further frames are blank.
bool paintDigits(const Request& r, platform::Surface& s)
{
    // Bits a (top), b (upper right), c (lower right), d (bottom), e (lower left), f (upper left), g (middle).
    static constexpr uint8_t kSegments[11] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x40};
    Painter p(s);
    p.setAntialias(false);
    const Color on = rgb(120, 230, 255);
    for (int32_t i = 0; i < r.frames; ++i) {
        const Rect f = frameRect(r, i);
        p.fillRect(f, rgb(10, 12, 16));
        if (i >= 11)
            continue;
        const uint8_t bits = kSegments[i];
        const int32_t l = f.x + 2, t = f.y + 1, w = f.width - 4, h = f.height - 2;
        const int32_t mid = t + h / 2;
        const Rect seg[7] = {{l + 1, t, w - 2, 2},           {l + w - 2, t + 1, 2, h / 2 - 1},
                             {l + w - 2, mid, 2, h / 2 - 1}, {l + 1, t + h - 2, w - 2, 2},
                             {l, mid, 2, h / 2 - 1},         {l, t + 1, 2, h / 2 - 1},
                             {l + 1, mid - 1, w - 2, 2}};
        for (int32_t k = 0; k < 7; ++k)
            if (bits & (1 << k))
                p.fillRect(seg[k], on);
    }
    return true;
}

// Transport symbols: stop, play, record, cycle, rewind, forward, on a transparent ground.
bool paintIcons(const Request& r, platform::Surface& s)
{
    Painter p(s);
    p.setAntialias(false);
    const Color ink = rgb(30, 30, 36);
    for (int32_t i = 0; i < r.frames; ++i) {
        const Rect f = frameRect(r, i);
        const int32_t m = std::max(1, std::min(f.width, f.height) / 6);
        const Rect b{f.x + m, f.y + m, f.width - 2 * m, f.height - 2 * m};
        switch (i % 6) {
        case 0:
            p.fillRect(b, ink);
            break;
        case 1: {
            const Point tri[] = {{b.x, b.y}, {b.right() - 1, b.y + b.height / 2}, {b.x, b.bottom() - 1}};
            p.fillPolygon(tri, 3, rgb(30, 150, 60));
            break;
        }
        case 2:
            p.fillEllipse(b, rgb(210, 30, 30));
            break;
        case 3: {
            p.setPen({ink, 2, false, platform::PenMode::Copy});
            p.frameRect({b.x, b.y + 2, b.width, b.height - 4});
            const Point head[] = {{b.right() - 4, b.y}, {b.right(), b.y + 2}, {b.right() - 4, b.y + 5}};
            p.fillPolygon(head, 3, ink);
            break;
        }
        case 4:
        case 5: {
            const bool back = i % 6 == 4;
            const int32_t half = b.width / 2;
            for (int32_t k = 0; k < 2; ++k) {
                const int32_t x0 = b.x + k * half;
                const Point tri[] = {{back ? x0 + half - 1 : x0, b.y},
                                     {back ? x0 : x0 + half - 1, b.y + b.height / 2},
                                     {back ? x0 + half - 1 : x0, b.bottom() - 1}};
                p.fillPolygon(tri, 3, ink);
            }
            break;
        }
        }
    }
    return true;
}

// Arrows up, down, left, right on the dialog colour.
bool paintArrows(const Request& r, platform::Surface& s)
{
    Painter p(s);
    p.setAntialias(false);
    for (int32_t i = 0; i < r.frames; ++i) {
        const Rect f = frameRect(r, i);
        p.fillRect(f, kDialog);
        const int32_t l = f.x + 1, t = f.y + 1, rr = f.right() - 2, bb = f.bottom() - 2;
        const int32_t cx = f.x + f.width / 2, cy = f.y + f.height / 2;
        Point tri[3];
        switch (i % 4) {
        case 0: tri[0] = {cx, t}; tri[1] = {rr, bb}; tri[2] = {l, bb}; break;
        case 1: tri[0] = {l, t}; tri[1] = {rr, t}; tri[2] = {cx, bb}; break;
        case 2: tri[0] = {l, cy}; tri[1] = {rr, t}; tri[2] = {rr, bb}; break;
        default: tri[0] = {l, t}; tri[1] = {rr, cy}; tri[2] = {l, bb}; break;
        }
        p.fillPolygon(tri, 3, rgb(0, 0, 0));
    }
    return true;
}

// A small picture of a skinned window: title bar, two panels and a row of buttons.
bool paintPreview(const Request& r, platform::Surface& s)
{
    if (r.width < 40 || r.height < 30)
        return false;
    Painter p(s);
    p.setAntialias(false);
    const int32_t w = r.width, h = r.height;
    p.fillRect({0, 0, w, h}, kDialog);
    p.fillRect({0, 0, w, 12}, rgb(10, 36, 106));
    p.fillRect({4, 3, w / 3, 6}, kLight);
    p.fillRect({4, 16, w / 2 - 6, h - 40}, kLight);
    bevel(p, {4, 16, w / 2 - 6, h - 40}, kShadow, kLight);
    p.fillRect({w / 2 + 2, 16, w / 2 - 6, h - 40}, rgb(20, 20, 22));
    for (int32_t k = 0; k < 4; ++k)
        p.fillRect({w / 2 + 6 + k * ((w / 2 - 14) / 4), h - 28 - (k + 1) * ((h - 48) / 5), (w / 2 - 14) / 4 - 2,
                    (k + 1) * ((h - 48) / 5)},
                   rgb(40, 200, 60));
    for (int32_t k = 0; k < 3; ++k) {
        const Rect b{w - 4 - (k + 1) * 36, h - 20, 32, 14};
        p.fillRect(b, kDialog);
        bevel(p, b, kLight, kDark);
    }
    return true;
}

// The built-in pictures, drawn at their own size, which the manifest must repeat.
bool paintBuiltin(bool (*draw)(platform::Surface&), const Request& r, platform::Surface& s)
{
    platform::Surface drawn;
    if (!draw(drawn) || drawn.width() != r.width || drawn.height() != r.height)
        return false;
    s = std::move(drawn);
    return true;
}

struct NamedPainter {
    const char* name;
    bool (*paint)(const Request&, platform::Surface&);
};

const NamedPainter kPainters[] = {
    {"button4", &paintButton},
    {"led", &paintLed},
    {"fader", &paintFader},
    {"meter", &paintMeter},
    {"digits", &paintDigits},
    {"icons", &paintIcons},
    {"arrows", &paintArrows},
    {"colorcircle", [](const Request& r, platform::Surface& s) { return paintBuiltin(&UColorPictures::drawColorCircle, r, s); }},
    {"scrollbar",
     [](const Request& r, platform::Surface& s) {
         platform::Surface drawn;
         if (!UColorPictures::drawScrollBarBitmap(r.part, drawn) || drawn.width() != r.width || drawn.height() != r.height)
             return false;
         s = std::move(drawn);
         return true;
     }},
    {"preview", &paintPreview},
    {"knob", [](const Request& r, platform::Surface& s) { return paintBuiltin(&UBuiltinPictures::drawKnobFilmStrip, r, s); }},
    {"joypad", [](const Request& r, platform::Surface& s) { return paintBuiltin(&UBuiltinPictures::drawJoypadHandle, r, s); }},
    {"checkbox", [](const Request& r, platform::Surface& s) { return paintBuiltin(&UBuiltinPictures::drawCheckBoxStates, r, s); }},
    {"radiobutton",
     [](const Request& r, platform::Surface& s) { return paintBuiltin(&UBuiltinPictures::drawRadioButtonStates, r, s); }},
    {"fontstrip", [](const Request& r, platform::Surface& s) { return paintBuiltin(&UBuiltinPictures::drawBitmapFontStrip, r, s); }},
};

bool parseSize(const std::string& text, int32_t& width, int32_t& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x)
        return false;
    const long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

} // namespace

bool paint(const std::string& painter, const Request& request, platform::Surface& into)
{
    if (request.frames < 1 || request.width <= 0 || request.height <= 0 ||
        (request.vertical ? request.height : request.width) % request.frames != 0)
        return false;
    for (const NamedPainter& candidate : kPainters) {
        if (painter != candidate.name)
            continue;
        if (!into.resize(request.width, request.height))
            return false;
        std::fill(into.data(), into.data() + size_t(request.width) * size_t(request.height), 0u);
        return candidate.paint(request, into) && into.width() == request.width && into.height() == request.height;
    }
    return false;
}

std::vector<std::string> painterNames()
{
    std::vector<std::string> names;
    for (const NamedPainter& p : kPainters)
        names.emplace_back(p.name);
    return names;
}

bool readManifestBitmaps(const std::string& text, std::vector<ManifestBitmap>& bitmaps, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind != "bitmap")
            continue;
        ManifestBitmap bitmap;
        std::string field;
        std::string size;
        std::string direction;
        words >> bitmap.name;
        while (words >> field) {
            const size_t eq = field.find('=');
            if (eq == std::string::npos)
                continue;
            const std::string key = field.substr(0, eq);
            const std::string value = field.substr(eq + 1);
            if (key == "file")
                bitmap.file = value;
            else if (key == "painter")
                bitmap.painter = value;
            else if (key == "size")
                size = value;
            else if (key == "frames")
                bitmap.request.frames = std::atoi(value.c_str());
            else if (key == "direction")
                direction = value;
            else if (key == "part")
                bitmap.request.part = std::atoi(value.c_str());
        }
        bitmap.request.vertical = direction == "vertical";
        const bool safeFile = !bitmap.file.empty() && bitmap.file[0] != '/' && bitmap.file.find("..") == std::string::npos;
        if (bitmap.name.empty() || !safeFile || bitmap.painter.empty() ||
            !parseSize(size, bitmap.request.width, bitmap.request.height) || bitmap.request.frames < 1 ||
            (direction != "" && direction != "vertical" && direction != "horizontal")) {
            error = "bad bitmap line " + std::to_string(number);
            return false;
        }
        bitmaps.push_back(std::move(bitmap));
    }
    return true;
}

} // namespace skinpainters
