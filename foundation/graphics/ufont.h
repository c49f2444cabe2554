#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/graphics/ucolor.h"
#include "platform/text.h"

// A complete system font description, the form font dialogs hand back (face code -1 of a UFont).
struct ULogFont {
    int32_t height = 0;   // negative: the character height without internal leading
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::string faceName;
};

// How text is drawn: size (character height in device units), style bits, text mode (1 opaque),
// colour, a factor fonts only carry, an optional reference-counted face object, and the face: a
// face code (high byte character set, low byte pitch and family) and a face name the font owns.
// Face code -1 holds a complete ULogFont of its own, whose face name is the font's. Draw routines
// build fonts on the stack; devices copy them. Not kept in object archives. One thread at a time.
class UFont : public CmObject {
    CM_DECLARE_CLASS(UFont, CmObject)
public:
    static constexpr uint16_t kBold = 0x1;
    static constexpr uint16_t kItalic = 0x2;
    static constexpr uint16_t kUnderline = 0x4;
    static constexpr uint16_t kStrikeOut = 0x8;
    static constexpr int16_t kOpaque = 1;
    static constexpr int16_t kLogFontFace = -1;
    static constexpr int32_t kFamilyCount = 6;
    static constexpr uint8_t kSymbolCharSet = 2;

    UFont() = default;
    // An index outside 0..5 is taken as 0 ("System").
    UFont(int32_t familyIndex, int32_t size, uint16_t style = 0, int16_t textMode = 0, float factor = 1.0f);
    UFont(int16_t faceCode, const char* faceName, int32_t size, uint16_t style = 0, int16_t textMode = 0,
          float factor = 1.0f);
    UFont(const UFont& other);
    UFont(const UFont& other, int32_t size);
    UFont& operator=(const UFont& other)
    {
        assign(other);
        return *this;
    }
    ~UFont() override = default;

    // Every field; safe when `other` is this font.
    void assign(const UFont& other);

    int32_t getSize() const { return m_size; }
    void setSize(int32_t size) { m_size = size; }
    uint16_t getStyle() const { return m_style; }
    void setStyle(uint16_t style) { m_style = style; }
    void addStyle(uint16_t bits) { m_style = uint16_t(m_style | bits); }
    void removeStyle(uint16_t bits) { m_style = uint16_t(m_style & ~bits); }
    int16_t getTextMode() const { return m_textMode; }
    void setTextMode(int16_t mode) { m_textMode = mode; }
    float getFactor() const { return m_factor; }
    void setColor(const UColor& color) { m_color = color; }
    UColor& getColor() { return m_color; }
    const UColor& getColor() const { return m_color; }

    // Releases the face object; face code and name from the family table (outside 0..5: 0).
    void setFaceIndex(int32_t familyIndex);
    // Releases the face object. Null: no face. Face code -1 takes its description through setLogFace.
    void setFace(int16_t faceCode, const char* faceName);
    // Face code -1 with a copy of the description.
    void setLogFace(const ULogFont& description);
    int16_t getFaceCode() const { return m_faceCode; }
    // Null when the font has no face.
    const char* getFaceName() const;
    bool sameFaceCode(const UFont& other) const { return m_faceCode == other.m_faceCode; }
    CmObject* getFaceObject() const { return m_faceObject.get(); }
    // Holds a reference; copies share it; changing the face releases it.
    void setFaceObject(CmObject* object) { m_faceObject = Orvantide::IPtr<CmObject>::share(object); }

    void toLogFont(ULogFont& out) const;
    // The program's font list: the entry for a face name, or null.
    using FaceLookup = std::function<const UFont*(const char* faceName)>;
    void fromLogFont(const ULogFont& description, const FaceLookup& lookup);
    // The font spec the text engine opens: the system description (toLogFont, or the held one for
    // face code -1) with its face mapped onto the faces we ship (mapFace).
    platform::FontDescription createFont() const;
    // "System" and "Helv": DejaVu Sans; "Wingdings": a symbol face; "Arial", "Courier New" and
    // "Times New Roman": their Liberation equivalents; any other face as it is.
    static std::string mapFace(const char* faceName);

    // 0..5 for a generic family name, ignoring case; -1 for any other name.
    static int32_t findFontFamily(const char* name);
    // Null outside 0..5.
    static const char* fontFamilyName(int32_t index);

    // Fonts are not kept in object archives: nothing is written or read.
    bool readObject(FObjectArchiveBase&) override { return true; }
    bool writeObject(FObjectArchiveBase&) override { return true; }

private:
    int32_t m_size = 12;
    uint16_t m_style = 0;
    int16_t m_textMode = 0;
    float m_factor = 1.0f;
    UColor m_color = UColor::UColorFromTable(0);
    Orvantide::IPtr<CmObject> m_faceObject;
    int16_t m_faceCode = 0;
    bool m_hasFace = false;
    std::string m_faceName;
    std::shared_ptr<const ULogFont> m_logFont;   // face code -1 only; never changed once held
};
