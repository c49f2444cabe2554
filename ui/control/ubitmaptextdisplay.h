#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/funknown.h"
#include "ui/control/utextdisplay.h"

class UBitmapFont;
class UDIBitmap;

// A text display that draws its text with a skin's bitmap font, without the data field's frame and
// label: its bounds are its whole frame. UI thread.
class UBitmapTextDisplay : public UTextDisplay {
    CM_DECLARE_CLASS(UBitmapTextDisplay, UTextDisplay)
public:
    // Display flags of the bitmap displays besides the text display's.
    static constexpr uint32_t kTurnLeft = 0x8000;      // 90 degrees counter-clockwise: reads upwards
    static constexpr uint32_t kTurnOver = 0x10000;     // 180 degrees
    static constexpr uint32_t kTurnRight = 0x20000;    // 90 degrees clockwise: reads downwards
    static constexpr uint32_t kNoTurn = 0x40000;
    static constexpr uint32_t kOpaqueImage = 0x80000;  // the rendered picture's alpha is 255
    static constexpr int32_t kTextMargin = 4;

    UBitmapTextDisplay();
    // Without a value the display shows its title.
    UBitmapTextDisplay(const URect& frame, uint32_t displayFlags, UValue* value, UBitmapFont* font,
                       const char* title, int32_t fieldWidth = -1);
    UBitmapTextDisplay(const UBitmapTextDisplay& other);
    ~UBitmapTextDisplay() override;

    UBitmapFont* getBitmapFont() const { return m_font; }

    virtual void drawBitmapText(UDrawDevice& port, const URect& rect);
    // Texts under 8 characters stay (false); a text too wide loses its middle to "..." until it
    // fits (true, also when none fits).
    virtual bool shortenToFit(std::string& text, const URect& rect);
    // Announces a change (1) when the font differs.
    virtual void setBitmapFont(UBitmapFont* font);

    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;
    void updateBounds() override;

private:
    UBitmapFont* m_font = nullptr;   // one reference
};

// A bitmap text display rendered once into a picture and shown turned by 90, 180 or 270 degrees
// (display flags above). The picture keeps the control's size at attach time.
class UBitmapRotateTextDisplay : public UBitmapTextDisplay {
    CM_DECLARE_CLASS(UBitmapRotateTextDisplay, UBitmapTextDisplay)
public:
    UBitmapRotateTextDisplay() = default;
    UBitmapRotateTextDisplay(const URect& frame, uint32_t displayFlags, UValue* value, UBitmapFont* font,
                             const char* title, int32_t fieldWidth = -1);
    UBitmapRotateTextDisplay(const UBitmapRotateTextDisplay& other);
    ~UBitmapRotateTextDisplay() override;

    // Null until attached.
    UDIBitmap* getImage() const { return m_image.get(); }
    // Renders the text into the picture again; nothing without a picture.
    void render();

    void attached(UView* to) override;
    void update(CmObject* sender, int32_t message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;

private:
    Orvantide::IPtr<UDIBitmap> m_image;
};
