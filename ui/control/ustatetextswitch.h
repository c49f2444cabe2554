#pragma once

#include <string>

#include "foundation/graphics/ufont.h"
#include "foundation/graphics/urect.h"
#include "ui/control/uswitch.h"

// A switch that shows one of two texts (off, on) in its own font each, and nothing while the value
// is disabled. Momentary kinds show the on text while pressed; toggles and set-on switches while
// on. UI thread only.
class UStateTextSwitch : public USwitch {
    CM_DECLARE_CLASS(UStateTextSwitch, USwitch)
public:
    UStateTextSwitch() { resetFonts(); }
    UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char* offText, const char* onText, uint32_t style);
    UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char* offText, const char* onText, UValue* value,
                     uint32_t style);
    UStateTextSwitch(const UStateTextSwitch& other) = default;

    // Both fonts become the scheme's font 6 in the colour of table entry 0.
    void resetFonts();
    // Empty: the whole frame.
    void setTextRect(const URect& rect) { m_textRect = rect; }
    void setOnFont(const UFont& font) { m_onFont = font; }
    void setOffFont(const UFont& font) { m_offFont = font; }
    const std::string& getOnText() const { return m_onText; }
    const std::string& getOffText() const { return m_offText; }
    // Whether the on text shows now; false when nothing shows.
    bool showsOnText() const;

    void draw(UDrawPort& port, const platform::Rect& update) override;

private:
    UFont m_onFont;
    UFont m_offFont;
    std::string m_onText;
    std::string m_offText;
    URect m_textRect;
};
