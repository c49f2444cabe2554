#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/image/urect.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/object/funknown.h"

class UBitmap;
class UBrush;
class UBitmapFont;
class UDIBitmap;
class UFont;
class UFontTable;
class UIAttributeList;
class UISkinFiles;

// The values of a bitmap-kind resource of a description ("bitmap", "filmstrip", "dbitmap",
// "themebitmap", "section") that its object is made from.
struct UIBitmapResourceValues {
    int32_t kind = 8;           // the element kind
    std::string path;           // a file of the skin, else the name of another bitmap resource
    std::string data;           // data words: "reference", "temporary"
    bool hasMask = false;
    UColor mask;
    int16_t alpha = -1;         // -1: none
    int32_t frameCount = 0;     // filmstrip
    int32_t defaultFrame = 0;
    int32_t frameAlign = 0;     // 1 horizontal, 0 vertical
    int32_t interval = 100;     // milliseconds; 0 or less means 100
    int32_t style = 0;          // dbitmap
    URect centre;
    std::string group;          // themebitmap
    URect rect;                 // section
};

// The values of a "font" resource.
struct UIFontResourceValues {
    std::string name;           // the element's name: a font of the look when nothing else fits
    std::string faces;          // faces separated by ","
    int32_t size = 12;
    uint16_t style = 0;
    int16_t mode = 0;
    UColor colour;              // entry 0 of the colour table when not given
};

// Makes the objects that resource elements of a description stand for: pictures from the skin's
// files, film strips, stretchable pictures, theme pictures, sections, fonts and bitmap fonts. Every
// value read from a skin is bounded here: a film strip has at least one pixel per frame, a section
// is clipped to its picture, a bitmap font has at least one column. Nothing is cached: the node that
// asked keeps the object. UI thread.
class UIResourceBuilder {
public:
    // Another bitmap resource of the same description by name (made on first use), or null.
    using BitmapLookup = std::function<UBitmap*(std::string_view name)>;

    static constexpr int32_t kKindBitmap = 8;
    static constexpr int32_t kKindFilmStrip = 9;
    static constexpr int32_t kKindDynamicBitmap = 10;
    static constexpr int32_t kKindThemeBitmap = 11;
    static constexpr int32_t kKindSection = 13;

    // A data word counts wherever it stands in the text.
    static bool hasDataWord(std::string_view data, std::string_view word);

    // The picture file with the node's alpha (-1 keeps none) and, when asked, its mask colour as
    // the transparent colour; null when the file is missing, refused or not a picture.
    static Orvantide::IPtr<UDIBitmap> openBitmapFile(const UISkinFiles& files, const UIBitmapResourceValues& values,
                                                    bool applyMask);
    // The object of a bitmap-kind resource, by its kind; null when its source cannot be had.
    static Orvantide::IPtr<UBitmap> createResourceObject(const UISkinFiles& files, const UIBitmapResourceValues& values,
                                                        bool applyMask, const BitmapLookup& lookup);

    // A strip over the source; more frames than the source has pixels along the strip are cut to
    // one pixel each.
    static Orvantide::IPtr<UBitmap> makeFilmStrip(UBitmap* source, int32_t frameCount, int32_t frameAlign,
                                                  int32_t interval, int32_t defaultFrame);
    // Null unless the source is a 32-bit picture with pixels.
    static Orvantide::IPtr<UBitmap> makeThemeBitmap(UBitmap* source, std::string_view group);
    // The rectangle clipped to the source; null when nothing is left. With keepReference a
    // section that refers to the source, else a picture cut from it.
    static Orvantide::IPtr<UBitmap> makeSection(UBitmap* source, const URect& rect, bool keepReference);

    // Columns below 1 count as 1; a given width of 0 or less means the cell width. Null without a
    // picture.
    static Orvantide::IPtr<UBitmapFont> makeBitmapFont(UBitmap* picture, std::string_view characters,
                                                       int32_t columns, int32_t givenWidth);
    // "c=w" pairs, each ended by "," or ";"; a width with "." of at most 1 is a share of the cell.
    static void applyCharWidths(UBitmapFont& font, std::string_view text);

    // The brush of a decor element. Without "refresh-color" the brush made from its "bgcolor" when
    // it has one (null: false); with it the colour is looked up in the current look on every call, a
    // scheme colour name first, and the brush is left alone when the look knows neither (true).
    static bool getDecorBrush(const char* backgroundColour, bool refreshColour, const UBrush* made, UBrush& brush);

    // A named font of the table, else a family alias, else the look's font of the element's name;
    // false when none applies and the font is left as it was.
    static bool createFont(const UIFontResourceValues& values, UFont& font, const UFontTable& table);
    // The values of a "font" element: "name", "face", "size", "style" (bold, italic, underline,
    // strikeout), "mode" (exactly "opaque") and "color" (black when absent or unknown).
    static UIFontResourceValues fontValuesFrom(const UIAttributeList& attributes);
    // A bitmap font's fallback from its "key:value|key:value" text, made like a font element (the
    // look's fonts only when a "name" is given); else "System" 12.
    static UFont makeFallbackFont(std::string_view text, const UFontTable& table);
};
