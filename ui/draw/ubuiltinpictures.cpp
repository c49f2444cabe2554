#include "ui/draw/ubuiltinpictures.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

struct GlyphStroke {
    enum Kind : uint8_t { Line, Ellipse, Box, End } kind;
    int8_t a, b, c, d;   // a line's ends, or a shape's left, top, right, bottom
};

struct CursorGlyph {
    int8_t hotX, hotY;
    std::array<GlyphStroke, 12> strokes;
};

using S = GlyphStroke;
constexpr S kEnd{S::End, 0, 0, 0, 0};

// Identifiers 1 .. 21 in order.
const std::array<CursorGlyph, 21> kGlyphs = {{
    {15, 15, {S{S::Line, 15, 1, 15, 30}, S{S::Line, 1, 15, 30, 15}, kEnd}},                         // thin-cross
    {15, 15, {S{S::Line, 15, 5, 15, 26}, S{S::Line, 12, 4, 18, 4}, S{S::Line, 12, 27, 18, 27}, kEnd}}, // beam
    {15, 15, {S{S::Line, 15, 3, 15, 28}, S{S::Line, 14, 3, 14, 28}, S{S::Line, 3, 15, 28, 15},
              S{S::Line, 3, 14, 28, 14}, kEnd}},                                                      // cross
    {12, 2, {S{S::Line, 12, 2, 12, 16}, S{S::Line, 15, 10, 15, 16}, S{S::Line, 18, 11, 18, 16},
             S{S::Line, 21, 12, 21, 17}, S{S::Box, 9, 16, 23, 28}, kEnd}},                           // pointhand
    {15, 15, {S{S::Box, 8, 10, 23, 26}, S{S::Line, 10, 4, 10, 10}, S{S::Line, 14, 2, 14, 10},
              S{S::Line, 18, 3, 18, 10}, S{S::Line, 22, 5, 22, 10}, kEnd}},                          // movehand
    {15, 15, {S{S::Line, 3, 15, 28, 15}, S{S::Line, 3, 15, 8, 10}, S{S::Line, 3, 15, 8, 20},
              S{S::Line, 28, 15, 23, 10}, S{S::Line, 28, 15, 23, 20}, kEnd}},                        // size-horizontal
    {15, 15, {S{S::Line, 15, 3, 15, 28}, S{S::Line, 15, 3, 10, 8}, S{S::Line, 15, 3, 20, 8},
              S{S::Line, 15, 28, 10, 23}, S{S::Line, 15, 28, 20, 23}, kEnd}},                        // size-vertical
    {15, 15, {S{S::Line, 13, 6, 13, 25}, S{S::Line, 17, 6, 17, 25}, S{S::Line, 3, 15, 11, 15},
              S{S::Line, 19, 15, 28, 15}, S{S::Line, 3, 15, 7, 11}, S{S::Line, 3, 15, 7, 19},
              S{S::Line, 28, 15, 24, 11}, S{S::Line, 28, 15, 24, 19}, kEnd}},                        // split-horizontal
    {15, 15, {S{S::Line, 6, 13, 25, 13}, S{S::Line, 6, 17, 25, 17}, S{S::Line, 15, 3, 15, 11},
              S{S::Line, 15, 19, 15, 28}, S{S::Line, 15, 3, 11, 7}, S{S::Line, 15, 3, 19, 7},
              S{S::Line, 15, 28, 11, 24}, S{S::Line, 15, 28, 19, 24}, kEnd}},                        // split-vertical
    {15, 15, {S{S::Line, 8, 3, 23, 3}, S{S::Line, 8, 28, 23, 28}, S{S::Line, 9, 4, 22, 27},
              S{S::Line, 22, 4, 9, 27}, kEnd}},                                                       // wait
    {2, 29, {S{S::Line, 2, 29, 24, 7}, S{S::Line, 5, 29, 27, 7}, S{S::Line, 24, 7, 27, 4},
             S{S::Line, 27, 7, 30, 4}, kEnd}},                                                        // pencil
    {4, 27, {S{S::Box, 4, 16, 20, 28}, S{S::Line, 4, 16, 14, 6}, S{S::Line, 20, 16, 30, 6},
             S{S::Line, 14, 6, 30, 6}, S{S::Line, 20, 28, 30, 18}, S{S::Line, 30, 6, 30, 18}, kEnd}}, // erasor
    {15, 4, {S{S::Line, 11, 2, 19, 18}, S{S::Line, 19, 2, 11, 18}, S{S::Ellipse, 5, 18, 13, 27},
             S{S::Ellipse, 17, 18, 25, 27}, kEnd}},                                                   // scissor
    {3, 28, {S{S::Line, 12, 19, 28, 3}, S{S::Line, 13, 20, 29, 4}, S{S::Ellipse, 3, 18, 13, 28}, kEnd}}, // brush
    {11, 11, {S{S::Ellipse, 3, 3, 20, 20}, S{S::Line, 18, 18, 28, 28}, S{S::Line, 19, 18, 29, 28}, kEnd}}, // magnifier
    {26, 26, {S{S::Box, 6, 10, 20, 26}, S{S::Line, 6, 10, 13, 3}, S{S::Line, 20, 10, 13, 3},
              S{S::Line, 20, 14, 26, 20}, S{S::Line, 26, 20, 26, 26}, kEnd}},                        // paint
    {4, 15, {S{S::Box, 4, 11, 10, 21}, S{S::Line, 10, 11, 16, 5}, S{S::Line, 10, 21, 16, 27},
             S{S::Line, 16, 5, 16, 27}, S{S::Line, 20, 11, 28, 19}, S{S::Line, 28, 11, 20, 19}, kEnd}}, // mute
    {4, 15, {S{S::Box, 4, 11, 10, 21}, S{S::Line, 10, 11, 16, 5}, S{S::Line, 10, 21, 16, 27},
             S{S::Line, 16, 5, 16, 27}, S{S::Line, 20, 12, 20, 20}, S{S::Line, 24, 9, 24, 23},
             S{S::Line, 28, 6, 28, 26}, kEnd}},                                                       // speaker
    {1, 1, {S{S::Line, 1, 1, 1, 16}, S{S::Line, 1, 1, 11, 11}, S{S::Line, 1, 16, 5, 12}, S{S::Line, 5, 12, 11, 11},
            S{S::Box, 14, 16, 29, 30}, S{S::Line, 21, 19, 21, 27}, S{S::Line, 17, 23, 25, 23}, kEnd}},       // drag-copy
    {1, 1, {S{S::Line, 1, 1, 1, 16}, S{S::Line, 1, 1, 11, 11}, S{S::Line, 1, 16, 5, 12}, S{S::Line, 5, 12, 11, 11},
            S{S::Box, 14, 16, 29, 30}, kEnd}},                                                              // drag-move
    {1, 1, {S{S::Line, 1, 1, 1, 16}, S{S::Line, 1, 1, 11, 11}, S{S::Line, 1, 16, 5, 12}, S{S::Line, 5, 12, 11, 11},
            S{S::Ellipse, 14, 16, 29, 31}, S{S::Line, 17, 19, 26, 28}, kEnd}},                              // drag-no-drop
}};

void strokeGlyph(platform::Painter& painter, const CursorGlyph& glyph, const platform::Pen& pen)
{
    painter.setPen(pen);
    for (const GlyphStroke& s : glyph.strokes) {
        if (s.kind == S::End)
            break;
        switch (s.kind) {
        case S::Line:
            painter.drawLine({s.a, s.b}, {s.c, s.d});
            break;
        case S::Ellipse:
            painter.frameEllipse({s.a, s.b, s.c - s.a, s.d - s.b});
            break;
        case S::Box:
            painter.frameRect({s.a, s.b, s.c - s.a, s.d - s.b});
            break;
        case S::End:
            break;
        }
    }
}

void putWord(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putLong(std::vector<uint8_t>& out, uint32_t value)
{
    putWord(out, value & 0xFFFF);
    putWord(out, value >> 16);
}

// 5 x 7 glyphs of 0x20 .. 0x7E, one byte per column, the lowest bit the top row.
const uint8_t kBuiltinFontColumns[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x08, 0x14, 0x54, 0x54, 0x3C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x00, 0x7F, 0x10, 0x28, 0x44}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x08, 0x04, 0x08, 0x10, 0x08},
};

} // namespace

std::vector<uint8_t> UBuiltinPictures::cursorFile(int32_t identifier)
{
    if (identifier < kFirstCursor || identifier > kLastCursor)
        return {};
    const CursorGlyph& glyph = kGlyphs[size_t(identifier - kFirstCursor)];
    constexpr int32_t side = kCursorSide;
    platform::Surface surface(side, side);
    {
        platform::Painter painter(surface);
        painter.setAntialias(false);
        // A white rim under black strokes keeps the shape visible on any background.
        strokeGlyph(painter, glyph, platform::Pen{platform::rgb(255, 255, 255), 3, false, platform::PenMode::Copy});
        strokeGlyph(painter, glyph, platform::Pen{platform::rgb(0, 0, 0), 1, false, platform::PenMode::Copy});
    }
    // Masks bottom row first, as cursor files keep them.
    std::vector<uint8_t> xorRows(side * 4, 0);
    std::vector<uint8_t> andRows(side * 4, 0);
    for (int32_t y = 0; y < side; ++y) {
        const int32_t fileRow = side - 1 - y;
        for (int32_t x = 0; x < side; ++x) {
            const platform::Color pixel = surface.pixel(x, y);
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            if ((pixel >> 24) == 0)
                andRows[size_t(fileRow * 4 + x / 8)] |= bit;                     // transparent
            else if ((pixel & 0xFFFFFF) != 0)
                xorRows[size_t(fileRow * 4 + x / 8)] |= bit;                     // white
        }
    }
    std::vector<uint8_t> file;
    putWord(file, 0);
    putWord(file, 2);
    putWord(file, 1);
    constexpr uint32_t imageSize = 40 + 8 + 2 * 128;
    file.push_back(uint8_t(side));
    file.push_back(uint8_t(side));
    file.push_back(2);
    file.push_back(0);
    putWord(file, uint32_t(glyph.hotX));
    putWord(file, uint32_t(glyph.hotY));
    putLong(file, imageSize);
    putLong(file, 22);
    putLong(file, 40);
    putLong(file, side);
    putLong(file, side * 2);
    putWord(file, 1);
    putWord(file, 1);
    for (int i = 0; i < 6; ++i)
        putLong(file, i == 1 ? 2 * 128 : 0);
    putLong(file, 0x00000000);
    putLong(file, 0x00FFFFFF);
    file.insert(file.end(), xorRows.begin(), xorRows.end());
    file.insert(file.end(), andRows.begin(), andRows.end());
    return file;
}

bool UBuiltinPictures::drawIcon(int32_t icon, platform::Surface& into)
{
    if (icon < 0 || icon >= kIconCount || !into.resize(kIconSide, kIconSide))
        return false;
    platform::Painter painter(into);
    painter.setAntialias(false);
    const platform::Color white = platform::rgb(255, 255, 255);
    platform::Pen mark{white, 3, false, platform::PenMode::Copy};
    switch (icon) {
    case kQuestion:
        painter.fillEllipse({1, 1, 30, 30}, platform::rgb(40, 90, 200));
        painter.setPen(mark);
        painter.drawLine({11, 10}, {15, 7});
        painter.drawLine({15, 7}, {20, 10});
        painter.drawLine({20, 10}, {16, 16});
        painter.drawLine({16, 16}, {16, 19});
        painter.fillRect({15, 22, 3, 3}, white);
        break;
    case kWarning: {
        const platform::Point triangle[] = {{16, 1}, {31, 29}, {1, 29}};
        painter.fillPolygon(triangle, 3, platform::rgb(250, 200, 20));
        painter.setPen(platform::Pen{platform::rgb(0, 0, 0), 3, false, platform::PenMode::Copy});
        painter.drawLine({16, 10}, {16, 20});
        painter.fillRect({15, 23, 3, 3}, platform::rgb(0, 0, 0));
        break;
    }
    case kInformation:
        painter.fillEllipse({1, 1, 30, 30}, platform::rgb(40, 90, 200));
        painter.fillRect({15, 7, 3, 3}, white);
        painter.setPen(mark);
        painter.drawLine({16, 13}, {16, 24});
        break;
    case kProgram:
        painter.fillRoundRect({1, 1, 30, 30}, 8, platform::rgb(30, 30, 40));
        painter.setPen(platform::Pen{platform::rgb(80, 200, 120), 2, false, platform::PenMode::Copy});
        for (int32_t x = 6; x <= 26; x += 4)
            painter.drawLine({x, 16 - (x % 8)}, {x, 16 + (x % 8)});
        break;
    default:
        return false;
    }
    return true;
}

bool UBuiltinPictures::drawKnobFilmStrip(platform::Surface& into)
{
    if (!into.resize(kKnobFrames * kKnobSide, kKnobSide))
        return false;
    platform::Painter painter(into);
    painter.setAntialias(false);
    constexpr double kPi = 3.14159265358979323846;
    constexpr int32_t r = kKnobSide / 2;
    for (int32_t frame = 0; frame < kKnobFrames; ++frame) {
        const int32_t left = frame * kKnobSide;
        // Opaque on the dialog colour, so that the strip draws in the plain copy mode.
        painter.fillRect({left, 0, kKnobSide, kKnobSide}, platform::rgb(212, 208, 200));
        painter.fillEllipse({left + 1, 1, kKnobSide - 2, kKnobSide - 2}, platform::rgb(60, 64, 72));
        painter.fillEllipse({left + 4, 4, kKnobSide - 8, kKnobSide - 8}, platform::rgb(110, 116, 128));
        // The same sweep as the drawn knob: 225 degrees at the first frame, clockwise by 270.
        const double x = double(frame) / double(kKnobFrames - 1);
        const double angle = 5.0 * kPi / 4.0 + x * 3.0 * kPi / 2.0;
        const int32_t tipX = left + r + int32_t(std::lround((r - 5) * std::sin(angle)));
        const int32_t tipY = r - int32_t(std::lround((r - 5) * std::cos(angle)));
        painter.setPen(platform::Pen{platform::rgb(250, 250, 250), 3, false, platform::PenMode::Copy});
        painter.drawLine({left + r, r}, {tipX, tipY});
    }
    return true;
}

bool UBuiltinPictures::drawJoypadHandle(platform::Surface& into)
{
    if (!into.resize(kJoypadHandleSide, kJoypadHandleSide))
        return false;
    platform::Painter painter(into);
    painter.setAntialias(false);
    painter.fillRect({0, 0, kJoypadHandleSide, kJoypadHandleSide}, platform::rgb(30, 30, 40));
    painter.fillRect({2, 2, kJoypadHandleSide - 4, kJoypadHandleSide - 4}, platform::rgb(240, 160, 40));
    painter.fillRect({kJoypadHandleSide / 2 - 1, kJoypadHandleSide / 2 - 1, 2, 2}, platform::rgb(30, 30, 40));
    return true;
}

namespace {

// One state square of a mark: pressed states darken the face, disabled ones grey the frame and the mark.
bool builtinDrawMarkStates(platform::Surface& into, bool round)
{
    constexpr int32_t side = UBuiltinPictures::kMarkSide;
    if (!into.resize(side, side * UBuiltinPictures::kMarkStates))
        return false;
    platform::Painter painter(into);
    painter.setAntialias(false);
    for (int32_t state = 0; state < UBuiltinPictures::kMarkStates; ++state) {
        const int32_t top = state * side;
        const bool on = state >= 3;
        const bool pressed = state % 3 == 1;
        const bool disabled = state % 3 == 2;
        const platform::Color frame = disabled ? platform::rgb(160, 160, 160) : platform::rgb(64, 64, 64);
        const platform::Color face = pressed ? platform::rgb(190, 190, 190)
                                             : (disabled ? platform::rgb(212, 208, 200) : platform::rgb(255, 255, 255));
        const platform::Color mark = disabled ? platform::rgb(128, 128, 128) : platform::rgb(0, 0, 0);
        painter.fillRect({0, top, side, side}, platform::rgb(212, 208, 200));
        if (round) {
            painter.fillEllipse({0, top, side, side}, frame);
            painter.fillEllipse({2, top + 2, side - 4, side - 4}, face);
            if (on)
                painter.fillEllipse({4, top + 4, side - 8, side - 8}, mark);
        } else {
            painter.fillRect({0, top, side, side}, frame);
            painter.fillRect({1, top + 1, side - 2, side - 2}, face);
            if (on) {
                // A tick of 2-pixel strokes: down to the lower third, then up to the right.
                for (int32_t x = 3; x <= 5; ++x)
                    painter.fillRect({x, top + x + 2, 2, 2}, mark);
                for (int32_t x = 6; x <= 10; ++x)
                    painter.fillRect({x, top + 13 - x, 2, 2}, mark);
            }
        }
    }
    return true;
}

} // namespace

bool UBuiltinPictures::drawCheckBoxStates(platform::Surface& into)
{
    return builtinDrawMarkStates(into, false);
}

bool UBuiltinPictures::drawRadioButtonStates(platform::Surface& into)
{
    return builtinDrawMarkStates(into, true);
}

bool UBuiltinPictures::drawBitmapFontStrip(platform::Surface& into)
{
    if (!into.resize(kFontCells * kFontCellWidth, kFontCellHeight))
        return false;
    platform::Painter painter(into);
    painter.setAntialias(false);
    painter.fillRect({0, 0, into.width(), into.height()}, kTransparentColor);
    const platform::Color white = platform::rgb(255, 255, 255);
    // One column free on the left and below the descenders, so that cells drawn side by side keep apart.
    constexpr int32_t kLeft = 1;
    constexpr int32_t kTop = 2;
    for (int32_t cell = 0; cell < kFontCells; ++cell) {
        for (int32_t column = 0; column < 5; ++column) {
            const uint8_t bits = kBuiltinFontColumns[cell][column];
            for (int32_t row = 0; row < 7; ++row)
                if ((bits >> row) & 1)
                    painter.fillRect({cell * kFontCellWidth + kLeft + column, kTop + row, 1, 1}, white);
        }
    }
    return true;
}

bool UBuiltinPictures::drawShapedWindow(platform::Surface& into)
{
    if (!into.resize(kShapedWindowWidth, kShapedWindowHeight))
        return false;
    platform::Painter painter(into);
    painter.setAntialias(false);
    painter.fillRect({0, 0, kShapedWindowWidth, kShapedWindowHeight}, kTransparentColor);
    painter.fillRoundRect({0, 0, kShapedWindowWidth, kShapedWindowHeight}, kShapedWindowCorner, platform::rgb(48, 56, 72));
    painter.fillRoundRect({4, 4, kShapedWindowWidth - 8, kShapedWindowHeight - 8}, kShapedWindowCorner - 4,
                          platform::rgb(70, 84, 108));
    return true;
}

const char* UBuiltinPictures::iconFileName(int32_t icon)
{
    static constexpr const char* kNames[] = {"iconquestion.png", "iconwarning.png", "iconinformation.png", "program.png"};
    return icon >= 0 && icon < kIconCount ? kNames[icon] : "";
}

std::vector<std::string> UBuiltinPictures::generatedFileNames()
{
    std::vector<std::string> names;
    for (int32_t id = kFirstCursor; id <= kLastCursor; ++id) {
        // The names UResourceRef::loadCursor looks for; this file stays on platform alone, so that
        // the generator builds before the libraries that embed its output.
        char name[24];
        std::snprintf(name, sizeof name, "cursor%d.cur", 1000 + id);
        names.emplace_back(name);
    }
    for (int32_t icon = 0; icon < kIconCount; ++icon)
        names.emplace_back(iconFileName(icon));
    names.emplace_back(kKnobFilmStripFile);
    names.emplace_back(kJoypadHandleFile);
    names.emplace_back(kBitmapFontFile);
    names.emplace_back(kShapedWindowFile);
    names.emplace_back(kCheckBoxFile);
    names.emplace_back(kRadioButtonFile);
    return names;
}
