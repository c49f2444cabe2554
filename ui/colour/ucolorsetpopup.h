#pragma once

#include <cstdint>
#include <vector>

#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/urect.h"
#include "ui/control/uoptionmenu.h"
#include "ui/lists/upopupselector.h"
#include "ui/view/uview.h"

class UColorSet;

// An option menu whose click opens a pop-up of its own instead of a menu.
class UOptionPopup : public UOptionMenu {
    CM_DECLARE_CLASS(UOptionPopup, UOptionMenu)
public:
    UOptionPopup() = default;
    UOptionPopup(const URect& frame, uint32_t displayFlags, UValue* value, const char* title, int32_t fieldWidth);
    UOptionPopup(const UOptionPopup& other) = default;
    // Opens the pop-up; false when it did not open.
    virtual bool showPopup() { return false; }
    bool onMouseDown(platform::Point point) override;
};

// Chooses an entry of a colour set from a strip of cells: cell 0 the default colour, cell i entry
// i - 1. Its value is the entry index, -1 for the default colour. UI thread.
class UColorSetPopup : public UOptionPopup {
    CM_DECLARE_CLASS(UColorSetPopup, UOptionPopup)
public:
    static constexpr uint32_t kHideDefault = 0x400000;
    static constexpr uint32_t kHideDisabled = 0x800000;
    static constexpr uint32_t kNeverOpen = 0x1000000;
    static constexpr uint32_t kArrow = 0x2000000;
    static constexpr uint32_t kNoWheel = 0x8000000;
    static constexpr int32_t kCellWidth = 22;

    UColorSetPopup(UColorSet* colorSet, const URect& frame, uint32_t displayFlags, UValue* value);
    UColorSetPopup(const UColorSetPopup& other);
    ~UColorSetPopup() override;

    void setDefaultIndex(int32_t index);
    void setDefaultColor(const UColor& color);
    UColor getDefaultColor() const;
    // The colour shown for the current value; false when nothing is drawn.
    bool shownColor(UColor& color) const;
    // White on colours of HLS luminance below 110, else black.
    static bool arrowIsWhite(const UColor& color);
    UColorSet* getColorSet() const { return m_colorSet; }

    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool showPopup() override;
    int32_t notify(FMessage& message) override;

private:
    UColorSet* m_colorSet = nullptr; // one reference
    int32_t m_defaultIndex = -1;
    UColor m_defaultColor;
};

// The strip of cells a colour-set pop-up shows, with the name of the highlighted cell below.
class UColorSetPopupView : public UView {
    CM_DECLARE_CLASS(UColorSetPopupView, UView)
public:
    UColorSetPopupView(int32_t cellWidth, int32_t height, UColorSet* colorSet, const UColor& defaultColor, bool withText);
    UColorSetPopupView(const UColorSetPopupView& other) = default;

    // -1 outside the view.
    int32_t itemAtPoint(const Orvantide::Point& point) const;
    void setHighlight(int32_t cell, bool apply);
    int32_t getHighlight() const { return m_highlighted; }
    // The window's shape: the cells grown by 1 and the text box; made once, then kept.
    const std::vector<URect>& getRegion();
    const URect& getCellsRect() const { return m_cellsRect; }
    const URect& getTextRect() const { return m_textRect; }
    // "No Change", "Default Color" or the entry's name.
    const char* highlightedText() const;

    void draw(UDrawPort& port, const platform::Rect& update) override;
    // In a window, the window's outline becomes the region (getRegion), so that only the cells
    // and the text box show: when attached or first drawn there.
    void attached(UView* to) override;

private:
    void applyOutline();
    int32_t cellCount() const;
    UColorSet* m_colorSet = nullptr; // not owned
    UColor m_defaultColor;
    int32_t m_highlighted = -1;
    URect m_cellsRect;
    URect m_textRect;
    std::vector<URect> m_region;
};

// Runs the pop-up at a screen point with that cell highlighted; on a choice the cell argument
// becomes the chosen cell - 1 and the answer is true.
bool runColorSetPopup(UColorSet* colorSet, int32_t& cell, platform::Point screen, const UColor& defaultColor,
                      int32_t cellWidth, int32_t height);
// The chosen cell - 1, or initialCell when nothing was chosen.
int32_t chooseFromColorSet(UColorSet* colorSet, const UColor& defaultColor, platform::Point screen, int32_t initialCell,
                           int32_t cellWidth, int32_t height);

// A grid of equal cells, down columns first (orientation 1) or across rows.
class USubRects {
public:
    USubRects(int16_t perLine, int16_t count, int16_t cellWidth, int16_t cellHeight, int16_t orientation)
        : perLine(perLine), count(count), cellWidth(cellWidth), cellHeight(cellHeight), orientation(orientation)
    {
    }
    virtual ~USubRects() = default;
    virtual void getSubRect(URect& out, int32_t index) const;
    virtual void getBounds(URect& out) const;

    int16_t perLine;
    int16_t count;
    int16_t cellWidth;
    int16_t cellHeight;
    int16_t orientation;
};

// A view whose items are the cells of a grid; subclasses draw each cell.
class USubRectView : public UView, public USubRects {
    CM_DECLARE_CLASS(USubRectView, UView)
public:
    USubRectView(int16_t perLine, int16_t count, int16_t cellWidth, int16_t cellHeight, int16_t orientation);
    virtual void drawItem(UDrawPort& port, int32_t index, bool highlighted) { (void)port, (void)index, (void)highlighted; }
    void draw(UDrawPort& port, const platform::Rect& update) override;
    // -1 when no cell holds the point.
    int32_t cellAt(const Orvantide::Point& point) const;
    // The cell drawn highlighted; -1 for none.
    void setHighlighted(int32_t index);
    int32_t getHighlighted() const { return m_highlighted; }

private:
    int32_t m_highlighted = -1;
};

// Shows the view in a white pop-up at the screen point (kept on the desktop) and follows the mouse
// while the button that opened it stays down; the cell under the mouse at release, or -1.
int16_t pickSubRect(USubRectView* view, platform::Point screen);

// An option menu whose choices are the cells of a grid view picked while the button is held.
class USubRectOptionMenu : public UOptionMenu {
    CM_DECLARE_CLASS(USubRectOptionMenu, UOptionMenu)
public:
    // The menu holds one reference to the view; the value runs from 0 to the cell count - 1.
    USubRectOptionMenu(const URect& frame, const char* title, USubRectView* view, UValue* value);
    USubRectOptionMenu(const USubRectOptionMenu& other);
    ~USubRectOptionMenu() override;
    bool onMouseDown(platform::Point point) override;
    USubRectView* getSubRectView() const { return m_subRectView; }

private:
    USubRectView* m_subRectView = nullptr;
};
