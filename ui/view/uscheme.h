#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/object/cmobject.h"
#include "platform/draw.h"
#include "ui/draw/udrawdevice.h"

// The look of the user interface: colours, brushes, pens, fonts and metrics by item number, and
// the drawing of standard elements. The window layer adds three variants: a scheme that passes
// every request to another, a dialog scheme that swaps one item, and the system scheme that
// changes a few items while it draws bevels. The views issue completes the base. UI thread.
class UScheme : public CmObject {
    CM_DECLARE_CLASS(UScheme, CmObject)
public:
    static constexpr int32_t kMenuBarBrush = 34;
    static constexpr int32_t kMenuFont = 1;

    static constexpr int32_t kToolTipBackground = 32;
    static constexpr int32_t kToolTipText = 33;
    static constexpr int32_t kMetricGrip = 6;

    UScheme();
    UScheme(const UScheme& other) = default;
    UScheme& operator=(const UScheme&) = delete;

    static UScheme& defaultScheme();

    // Opaque colours; an unknown brush gives the menu-bar grey.
    platform::Color brushColor(int32_t brush) const;
    platform::Color textColor() const { return platform::rgb(0, 0, 0); }
    platform::Color mdiClientColor() const { return platform::rgb(128, 128, 128); }
    platform::Color windowColor() const { return platform::rgb(240, 240, 240); }
    platform::Color buttonFaceColor() const { return platform::rgb(212, 208, 200); }
    // Document-window captions: background and title, active and inactive.
    platform::Color captionColor(bool active) const { return active ? platform::rgb(10, 36, 106) : platform::rgb(128, 128, 128); }
    platform::Color captionTextColor(bool active) const { return active ? platform::rgb(255, 255, 255) : platform::rgb(212, 208, 200); }
    // Sizes by metric number in pixels; 6 is the size grip's square.
    int32_t metric(int32_t number) const { return number == kMetricGrip ? 16 : 0; }
    // The family and pixel size of a font number.
    std::string fontFamily(int32_t font) const;
    double fontSize(int32_t font) const;

    // The scheme's items, in the order the variants know them.
    virtual bool colorByName(const char* name, platform::Color& color) const;
    // Items outside the table are black.
    virtual platform::Color getColor(int32_t item) const;
    virtual UBrush getBrush(int32_t item) const;
    virtual UPen getPen(int32_t item) const;
    virtual UFont getFont(int32_t item) const;
    // A pressed (state 1) or raised button outline.
    virtual void drawButtonFrame(UDrawDevice& device, const platform::Rect& rect, int32_t state, int32_t option);
    virtual int32_t getMetric(int32_t item) const;
    virtual void setMetric(int32_t item, int32_t value);
    // Pen 8 around the rectangle, then pen 6 one pixel inside it.
    virtual void drawBevel(UDrawDevice& device, const platform::Rect& rect, int32_t style);
    // The base drawings: a raised (pens 3 then 4) or sunken (swapped) one-pixel frame; a text
    // left-aligned with margin 5 and centred vertically; a frame in pens 7 and 8; a cross in the
    // largest centred square; a check box of `size` centred, outlined in colour entry 11, filled
    // with brush 28, with a cross inset by 3 when on; a tick mark 7 pixels wide, centred.
    virtual void drawFrame3D(UDrawDevice& device, const platform::Rect& rect, bool sunken);
    virtual void drawTextInRect(UDrawDevice& device, std::string_view text, const platform::Rect& rect);
    virtual void drawTwoToneFrame(UDrawDevice& device, const platform::Rect& rect);
    virtual void drawCross(UDrawDevice& device, const platform::Rect& rect, platform::Color color);
    virtual void drawCheckBox(UDrawDevice& device, const platform::Rect& rect, int32_t size, bool on);
    virtual void drawTickMark(UDrawDevice& device, const platform::Rect& rect, platform::Color color);
    // Fill the tables from the system's settings; true when they were filled.
    virtual bool loadColors();
    virtual bool loadFontsAndMetrics();

    static constexpr int32_t kItemCount = 40;
    static constexpr int32_t kFontCount = 8;

protected:
    std::vector<platform::Color> m_colors;
    std::vector<UFont> m_fonts;
    std::vector<int32_t> m_metrics;
};

// Every request goes to the wrapped scheme (a reference is held), except the six base drawings,
// which run here and ask this scheme for their pens and colours; it has no tables to load.
class UDelegatingScheme : public UScheme {
    CM_DECLARE_CLASS(UDelegatingScheme, UScheme)
public:
    explicit UDelegatingScheme(UScheme* wrapped);
    UDelegatingScheme(const UDelegatingScheme& other);
    ~UDelegatingScheme() override;

    UScheme* wrappedScheme() const { return m_wrapped; }

    bool colorByName(const char* name, platform::Color& color) const override;
    platform::Color getColor(int32_t item) const override;
    UBrush getBrush(int32_t item) const override;
    UPen getPen(int32_t item) const override;
    UFont getFont(int32_t item) const override;
    void drawButtonFrame(UDrawDevice& device, const platform::Rect& rect, int32_t state, int32_t option) override;
    int32_t getMetric(int32_t item) const override;
    void setMetric(int32_t item, int32_t value) override;
    void drawBevel(UDrawDevice& device, const platform::Rect& rect, int32_t style) override;
    bool loadColors() override { return false; }
    bool loadFontsAndMetrics() override { return false; }

private:
    UScheme* m_wrapped;
};

// A dialog's scheme: item 17's colour, brush and pen are the wrapped scheme's item 18.
class UDialogScheme : public UDelegatingScheme {
    CM_DECLARE_CLASS(UDialogScheme, UDelegatingScheme)
public:
    explicit UDialogScheme(UScheme* wrapped) : UDelegatingScheme(wrapped) {}
    UDialogScheme(const UDialogScheme& other) = default;

    platform::Color getColor(int32_t item) const override;
    UBrush getBrush(int32_t item) const override;
    UPen getPen(int32_t item) const override;
};

// A scheme with its own tables; while it draws a bevel, item 8 is item 17. Fonts 4 and 5 are
// font 0.
class USystemScheme : public UScheme {
    CM_DECLARE_CLASS(USystemScheme, UScheme)
public:
    USystemScheme() = default;
    USystemScheme(const USystemScheme& other) = default;

    bool isBevelActive() const { return m_bevelActive; }
    platform::Color getColor(int32_t item) const override;
    UBrush getBrush(int32_t item) const override;
    UPen getPen(int32_t item) const override;
    UFont getFont(int32_t item) const override;
    void drawBevel(UDrawDevice& device, const platform::Rect& rect, int32_t style) override;

private:
    int32_t bevelItem(int32_t item) const { return m_bevelActive && item == 8 ? 17 : item; }
    bool m_bevelActive = false;
};
