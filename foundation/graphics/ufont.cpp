#include "foundation/graphics/ufont.h"

#include <strings.h>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ulanguageinfo.h"

namespace {

struct FontFamily {
    const char* generic;
    const char* face;
    int16_t code;
};

constexpr FontFamily kFamilies[UFont::kFamilyCount] = {
    {"System", "System", 0x0020},      {"Geneva", "Arial", 0x0022},
    {"Helvetica", "Helv", 0x0022},     {"Courier", "Courier New", 0x0030},
    {"Times", "Times New Roman", 0x0012}, {"Symbol", "Wingdings", 0x0250},
};

constexpr int32_t kJapanese = 3;
constexpr int32_t kRussian = 23;
constexpr uint8_t kShiftJisCharSet = 128;
constexpr uint8_t kRussianCharSet = 204;

const FontFamily& familyAt(int32_t index)
{
    return kFamilies[(index < 0 || index >= UFont::kFamilyCount) ? 0 : index];
}


} // namespace

CM_REGISTER_CLASS(UFont, 0)

UFont::UFont(int32_t familyIndex, int32_t size, uint16_t style, int16_t textMode, float factor)
    : m_size(size), m_style(style), m_textMode(textMode), m_factor(factor)
{
    setFaceIndex(familyIndex);
}

UFont::UFont(int16_t faceCode, const char* faceName, int32_t size, uint16_t style, int16_t textMode, float factor)
    : m_size(size), m_style(style), m_textMode(textMode), m_factor(factor)
{
    setFace(faceCode, faceName);
}

UFont::UFont(const UFont& other) : CmObject(other)
{
    assign(other);
}

UFont::UFont(const UFont& other, int32_t size) : UFont(other)
{
    m_size = size;
}

void UFont::assign(const UFont& other)
{
    if (&other == this)
        return;
    m_size = other.m_size;
    m_style = other.m_style;
    m_textMode = other.m_textMode;
    m_factor = other.m_factor;
    m_color = other.m_color;
    m_faceObject = other.m_faceObject;
    m_faceCode = other.m_faceCode;
    m_hasFace = other.m_hasFace;
    m_faceName = other.m_faceName;
    m_logFont = other.m_logFont;
}

void UFont::setFaceIndex(int32_t familyIndex)
{
    const FontFamily& family = familyAt(familyIndex);
    setFace(family.code, family.face);
}

void UFont::setFace(int16_t faceCode, const char* faceName)
{
    m_faceObject = nullptr;
    m_logFont.reset();
    m_faceCode = faceCode;
    m_hasFace = faceName != nullptr;
    m_faceName = faceName ? faceName : "";
}

void UFont::setLogFace(const ULogFont& description)
{
    setFace(kLogFontFace, description.faceName.c_str());
    m_logFont = std::make_shared<const ULogFont>(description);
}

const char* UFont::getFaceName() const
{
    if (m_faceCode == kLogFontFace && m_logFont)
        return m_logFont->faceName.c_str();
    return m_hasFace ? m_faceName.c_str() : nullptr;
}

void UFont::toLogFont(ULogFont& out) const
{
    out = ULogFont{};
    out.charSet = uint8_t((uint16_t(m_faceCode) >> 8) & 0xFF);
    out.pitchAndFamily = uint8_t(uint16_t(m_faceCode) & 0xFF);
    const char* face = getFaceName();
    out.faceName = face ? face : "";
    if (out.charSet != kSymbolCharSet) {
        const int32_t user = ULanguageInfo::getLanguage();
        if (ULanguageInfo::getSystemLanguage() == kJapanese)
            out.charSet = kShiftJisCharSet;
        else if (user == kRussian)
            out.charSet = kRussianCharSet;
    }
    out.height = -m_size;
    out.weight = (m_style & kBold) ? 700 : 400;
    out.italic = (m_style & kItalic) ? 1 : 0;
    out.underline = (m_style & kUnderline) ? 1 : 0;
    out.strikeOut = (m_style & kStrikeOut) ? 1 : 0;
    out.outPrecision = 1;
    out.clipPrecision = 2;
    out.quality = out.charSet == kSymbolCharSet ? 3 : 4;
}

void UFont::fromLogFont(const ULogFont& description, const FaceLookup& lookup)
{
    const UFont* entry = lookup ? lookup(description.faceName.c_str()) : nullptr;
    const char* entryFace = entry ? entry->getFaceName() : nullptr;
    if (entryFace) {
        // The name is copied before setFace, which would otherwise be handed our own text when the
        // entry is this font.
        const std::string name = entryFace;
        setFace(int16_t((description.charSet << 8) | description.pitchAndFamily), name.c_str());
    } else {
        setFaceIndex(0);
    }
    m_style = 0;
    if (description.weight == 700)
        m_style |= kBold;
    if (description.italic)
        m_style |= kItalic;
    if (description.underline)
        m_style |= kUnderline;
    if (description.strikeOut)
        m_style |= kStrikeOut;
    m_size = -description.height;
}

std::string UFont::mapFace(const char* faceName)
{
    struct Alias {
        const char* face;
        const char* ours;
    };
    static constexpr Alias kAliases[] = {
        {"System", "DejaVu Sans"},           {"Helv", "DejaVu Sans"},
        {"Wingdings", "Standard Symbols PS"},            {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},  {"Times New Roman", "Liberation Serif"},
    };
    if (!faceName || !*faceName)
        return "DejaVu Sans";
    for (const Alias& alias : kAliases)
        if (strcasecmp(alias.face, faceName) == 0)
            return alias.ours;
    return faceName;
}

platform::FontDescription UFont::createFont() const
{
    ULogFont description;
    if (m_faceCode == kLogFontFace && m_logFont)
        description = *m_logFont;
    else
        toLogFont(description);
    platform::FontDescription wanted;
    wanted.face = mapFace(description.faceName.c_str());
    // The em height in pixels; text engines take 1 to 1000.
    const int32_t height = description.height < 0 ? -description.height : description.height;
    wanted.pixelSize = height < 1 ? 1 : (height > 1000 ? 1000 : height);
    wanted.weight = description.weight == 700 ? 700 : 400;
    wanted.italic = description.italic != 0;
    wanted.underline = description.underline != 0;
    wanted.strikeOut = description.strikeOut != 0;
    wanted.charSet = description.charSet;
    wanted.pitchAndFamily = description.pitchAndFamily;
    // The symbol set is asked for without antialiasing (quality 3): its glyphs are pictures.
    wanted.antialias = description.charSet != kSymbolCharSet;
    return wanted;
}

int32_t UFont::findFontFamily(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < kFamilyCount; ++i)
        if (strcasecmp(kFamilies[i].generic, name) == 0)
            return i;
    return -1;
}

const char* UFont::fontFamilyName(int32_t index)
{
    return (index < 0 || index >= kFamilyCount) ? nullptr : kFamilies[index].generic;
}
