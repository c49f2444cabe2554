#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/ufont.h"
#include "foundation/graphics/upen.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "platform/draw.h"
#include "platform/menu.h"
#include "ui/draw/udrawdevice.h"

// A named colour of a skin that is not one of the scheme's colour items.
class USkinColorEntry : public CmObject {
    CM_DECLARE_CLASS(USkinColorEntry, CmObject)
public:
    USkinColorEntry() = default;
    USkinColorEntry(std::string name, const UColor& color) : name(std::move(name)), color(color) {}
    USkinColorEntry(const USkinColorEntry& other) = default;

    std::string name;
    UColor color;
};

// The look of the user interface: 39 colour items (each a pen and a brush), 14 fonts, 16 metrics
// and named skin colours, and the drawing of the standard elements. Views ask their scheme for
// item n and draw through it, so that a subclass, a skin or a colour theme restyles every control
// at once. The window layer adds three variants: a scheme that passes every request to another, a
// dialog scheme that swaps one item, and the system scheme that changes a few items while it draws
// bevels. Drawing routines take half-open rectangles. UI thread.
class UScheme : public CmObject {
    CM_DECLARE_CLASS(UScheme, CmObject)
public:
    static constexpr int32_t kColorCount = 39;
    static constexpr int32_t kItemCount = kColorCount;
    static constexpr int32_t kFontCount = 14;
    static constexpr int32_t kMetricCount = 16;

    static constexpr int32_t kMenuBarBrush = 34;
    static constexpr int32_t kMenuFont = 1;
    static constexpr int32_t kToolTipBackground = 32;
    static constexpr int32_t kToolTipText = 33;
    static constexpr int32_t kMetricGrip = 6;

    // Element kinds of drawElement; -4 and below, and 18 and above, draw nothing.
    enum ElementKind : int32_t {
        kElementOutline = -3,
        kElementRoundRect = -2,
        kElementFill = -1,
        kElementSunkenFrame = 0,
        kElementSunkenFrameNotched = 1,
        kElementGroupFrame = 2,
        kElementTitledBox = 3,
        kElementButton = 4,
        kElementPressedButton = 5,
        kElementPressedButtonHighlighted = 6,
        kElementDataField = 7,
        kElementDialogField = 8,
        kElementRaisedPanel = 9,
        kElementFlatButton = 10,
        kElementPlainGroupFrame = 11,
        kElementPlainGroupFrame2 = 12,
        kElementTopTabSelected = 13,
        kElementTopTab = 14,
        kElementBottomTabSelected = 15,
        kElementBottomTab = 16,
        kElementSeparator = 17,
    };

    // A new scheme holds the default colours, fonts and metrics (initColors and initFonts have run).
    UScheme();
    UScheme(const UScheme& other);
    UScheme& operator=(const UScheme&) = delete;

    // The main scheme, and the one views built now use (the temporary scheme when one is set).
    static UScheme& defaultScheme();
    static UScheme& currentScheme();
    // Code that builds views for another scheme sets it, builds, and restores the previous value.
    static UScheme* getTemporaryScheme();
    static void setTemporaryScheme(UScheme* scheme);

    // The name tables that descriptions and colour themes use; exact, case-sensitive lookups
    // answer -1 outside the table, and the names answer null outside it.
    static const char* colorName(int32_t item);
    static const char* fontName(int32_t item);
    static const char* metricName(int32_t item);
    static int32_t findColorItem(std::string_view name);
    static int32_t findFontItem(std::string_view name);
    static int32_t findMetricItem(std::string_view name);

    // Fixed colours of the window layer's own chrome.
    platform::Color brushColor(int32_t brush) const;
    platform::Color textColor() const { return platform::rgb(0, 0, 0); }
    platform::Color mdiClientColor() const { return platform::rgb(128, 128, 128); }
    platform::Color windowColor() const { return platform::rgb(240, 240, 240); }
    platform::Color buttonFaceColor() const { return platform::rgb(212, 208, 200); }
    // Document-window captions: background and title, active and inactive.
    platform::Color captionColor(bool active) const { return active ? platform::rgb(10, 36, 106) : platform::rgb(128, 128, 128); }
    platform::Color captionTextColor(bool active) const { return active ? platform::rgb(255, 255, 255) : platform::rgb(212, 208, 200); }
    // The size grip's square.
    int32_t metric(int32_t number) const { return number == kMetricGrip ? 16 : 0; }
    // The family and pixel size of a font number for the window layer's text.
    std::string fontFamily(int32_t font) const;
    double fontSize(int32_t font) const;

    // Item numbers outside the tables are the caller's fault: colours answer black, fonts font 0
    // and metrics 0; setters ignore them.
    virtual bool findSkinColor(const char* name, UColor& color) const;
    virtual platform::Color getColor(int32_t item) const;
    virtual UBrush getBrush(int32_t item) const;
    virtual UPen getPen(int32_t item) const;
    virtual UFont getFont(int32_t item) const;
    // Always true; `extra` is the title of kinds 2 to 6.
    virtual bool drawElement(UDrawDevice& device, const platform::Rect& rect, int32_t kind, const char* extra);
    virtual int32_t getMetric(int32_t item) const;
    virtual void setMetric(int32_t item, int32_t value);
    virtual void drawSunkenFrame(UDrawDevice& device, const platform::Rect& rect, bool cornerNotch);
    virtual void drawGroupFrame(UDrawDevice& device, const platform::Rect& rect, const char* title);
    // The title's background is the device's current fill: the colour of the view being drawn.
    virtual void drawTitledBox(UDrawDevice& device, const platform::Rect& rect, const char* title);
    virtual void drawButton(UDrawDevice& device, const platform::Rect& rect, const char* title);
    virtual void drawPressedButton(UDrawDevice& device, const platform::Rect& rect, const char* title, bool highlighted);
    virtual void drawBevel(UDrawDevice& device, const platform::Rect& rect, bool sunken);
    virtual void drawDataField(UDrawDevice& device, const platform::Rect& rect);
    virtual void drawDialogField(UDrawDevice& device, const platform::Rect& rect);
    virtual void drawRaisedPanel(UDrawDevice& device, const platform::Rect& rect);
    virtual void drawFlatButton(UDrawDevice& device, const platform::Rect& rect);
    virtual void drawPlainGroupFrame(UDrawDevice& device, const platform::Rect& rect, int32_t ignored);
    virtual void drawTopTab(UDrawDevice& device, const platform::Rect& rect, bool selected, int32_t ignored);
    virtual void drawBottomTab(UDrawDevice& device, const platform::Rect& rect, bool selected, int32_t ignored);
    virtual void drawSeparator(UDrawDevice& device, const platform::Rect& rect);
    virtual void drawInsetField(UDrawDevice& device, const platform::Rect& rect, bool sidesOnly);
    virtual void drawProgress(UDrawDevice& device, const platform::Rect& rect, float fraction, const char* text);
    // A negative fraction paints the empty state (brush 17) only.
    virtual void drawProgressWith(UDrawDevice& device, const platform::Rect& rect, float fraction, const char* text,
                                  const UBrush& bar, const UFont& font);
    virtual void drawRaisedThinFrame(UDrawDevice& device, const platform::Rect& rect, int32_t ignored);
    virtual void drawLabelText(UDrawDevice& device, const platform::Rect& rect, std::string_view text);
    virtual void drawSmallGlyph(UDrawDevice& device, const platform::Rect& rect, bool pointingDown);
    // Table headers: a raised cell (sunken while pressed), its title, and the sort arrow.
    virtual void drawHeaderCell(UDrawDevice& device, const platform::Rect& rect, bool pressed);
    virtual void drawHeaderText(UDrawDevice& device, const platform::Rect& rect, std::string_view text);
    virtual void drawSortIndicator(UDrawDevice& device, const platform::Rect& rect, bool descending);
    // Menu items as the menu engine hands them over (the icon is a UBitmap). A separator is 1 x 5;
    // an item is its title in font 1 (plus its key text and 10 for a leaf with a key command) plus 4
    // each way, plus the icon's width and 4, or the 14-pixel check column. Sizes and pixels of every
    // menu come from these two, so that column breaks match what is drawn.
    virtual void measureMenuItem(const platform::MenuEntry& item, platform::Size& size);
    // `state`: the engine's bits (0x1 checked, 0x2 bold, 0x4 no highlight, 0x8 grey, 0x10 highlighted).
    virtual void drawMenuItem(const platform::MenuEntry& item, UDrawDevice& device, const platform::Rect& rect,
                              uint32_t state);
    virtual void drawThinFrame(UDrawDevice& device, const platform::Rect& rect, bool raised);
    virtual void drawCross(UDrawDevice& device, const platform::Rect& rect, platform::Color color);
    virtual void drawCheckBox(UDrawDevice& device, const platform::Rect& rect, bool checked, platform::Color color,
                              int32_t size);
    // Our own tick glyph: three parallel strokes 7 pixels wide, centred.
    virtual void drawCheckMark(UDrawDevice& device, const platform::Rect& rect, platform::Color color);
    // Fill the tables with the defaults; true when they were filled.
    virtual bool initColors();
    virtual bool initFonts();

    // Sets pen and brush of a colour item.
    void setColor(int32_t item, platform::Color color);
    void setFont(int32_t item, const UFont& font);
    UColor getNamedColorOrItem(const char* name, int32_t item) const;
    UColor getNamedColorOrStandard(const char* name, int32_t index) const;
    UColor getNamedColorOrRGB(const char* name, uint32_t rgb) const;
    const UColor& getExtraColor() const { return m_extraColor; }
    void setExtraColor(const UColor& color) { m_extraColor = color; }
    // Replaces the colour of the entry of that name, else appends one.
    void setSkinColor(const char* name, const UColor& color);
    int32_t skinColorCount() const { return static_cast<int32_t>(m_skinColors.size()); }
    bool isLoadedFromDescription() const { return m_loadedFromDescription; }
    // Back to the defaults without skin colours.
    bool reset();
    // Entries named "scheme." and a colour item name set that item; others are ignored.
    void applyColorTheme(const std::vector<std::pair<std::string, UColor>>& entries);

protected:
    std::vector<UPen> m_pens;
    std::vector<UBrush> m_brushes;
    std::vector<UFont> m_fonts;
    std::vector<int32_t> m_metrics;
    UColor m_extraColor;
    bool m_loadedFromDescription = false;
    std::vector<Orvantide::IPtr<USkinColorEntry>> m_skinColors;

private:
    void fillDefaultColors();
    void fillDefaultFonts();
};

// The gray look: every colour item is a standard colour.
class UGrayScheme : public UScheme {
    CM_DECLARE_CLASS(UGrayScheme, UScheme)
public:
    UGrayScheme();
    UGrayScheme(const UGrayScheme& other) = default;

    bool initColors() override;
};

// Every request goes to the wrapped scheme (a reference is held), except the six base drawings
// (bevel, label text, thin frame, cross, check box, check mark), which run here and ask this scheme
// for their pens and colours; it has no tables to load.
class UDelegatingScheme : public UScheme {
    CM_DECLARE_CLASS(UDelegatingScheme, UScheme)
public:
    explicit UDelegatingScheme(UScheme* wrapped);
    UDelegatingScheme(const UDelegatingScheme& other);
    ~UDelegatingScheme() override;

    UScheme* wrappedScheme() const { return m_wrapped; }

    bool findSkinColor(const char* name, UColor& color) const override;
    platform::Color getColor(int32_t item) const override;
    UBrush getBrush(int32_t item) const override;
    UPen getPen(int32_t item) const override;
    UFont getFont(int32_t item) const override;
    bool drawElement(UDrawDevice& device, const platform::Rect& rect, int32_t kind, const char* extra) override;
    int32_t getMetric(int32_t item) const override;
    void setMetric(int32_t item, int32_t value) override;
    void drawSunkenFrame(UDrawDevice& device, const platform::Rect& rect, bool cornerNotch) override;
    void drawGroupFrame(UDrawDevice& device, const platform::Rect& rect, const char* title) override;
    void drawTitledBox(UDrawDevice& device, const platform::Rect& rect, const char* title) override;
    void drawButton(UDrawDevice& device, const platform::Rect& rect, const char* title) override;
    void drawPressedButton(UDrawDevice& device, const platform::Rect& rect, const char* title, bool highlighted) override;
    void drawDataField(UDrawDevice& device, const platform::Rect& rect) override;
    void drawDialogField(UDrawDevice& device, const platform::Rect& rect) override;
    void drawRaisedPanel(UDrawDevice& device, const platform::Rect& rect) override;
    void drawFlatButton(UDrawDevice& device, const platform::Rect& rect) override;
    void drawPlainGroupFrame(UDrawDevice& device, const platform::Rect& rect, int32_t ignored) override;
    void drawTopTab(UDrawDevice& device, const platform::Rect& rect, bool selected, int32_t ignored) override;
    void drawBottomTab(UDrawDevice& device, const platform::Rect& rect, bool selected, int32_t ignored) override;
    void drawSeparator(UDrawDevice& device, const platform::Rect& rect) override;
    void drawInsetField(UDrawDevice& device, const platform::Rect& rect, bool sidesOnly) override;
    void drawProgress(UDrawDevice& device, const platform::Rect& rect, float fraction, const char* text) override;
    void drawProgressWith(UDrawDevice& device, const platform::Rect& rect, float fraction, const char* text,
                          const UBrush& bar, const UFont& font) override;
    void drawRaisedThinFrame(UDrawDevice& device, const platform::Rect& rect, int32_t ignored) override;
    void drawSmallGlyph(UDrawDevice& device, const platform::Rect& rect, bool pointingDown) override;
    void measureMenuItem(const platform::MenuEntry& item, platform::Size& size) override;
    void drawMenuItem(const platform::MenuEntry& item, UDrawDevice& device, const platform::Rect& rect,
                      uint32_t state) override;
    bool initColors() override { return false; }
    bool initFonts() override { return false; }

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
    void drawBevel(UDrawDevice& device, const platform::Rect& rect, bool sunken) override;

private:
    int32_t bevelItem(int32_t item) const { return m_bevelActive && item == 8 ? 17 : item; }
    bool m_bevelActive = false;
};
