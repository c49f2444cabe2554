#pragma once

#include <cstdint>

#include "foundation/graphics/ucolor.h"
#include "foundation/object/cmobject.h"
#include "ui/control/ucontrol.h"

class IController;
class UColorValue;

// The dialog background that selectable colour cells fill around themselves; loaded from the skin's
// colour "dialogback" at start-up when a skin is there.
UColor& dialogBackColor();

// A swatch showing the colour of its colour value; optionally selectable, clickable and framed.
// A click sends "ColorCell Selected" (with "ColorCell", "where" and, with kDoubleClick, "Dbl Click")
// to the value's target. UI thread.
class UColorCell : public UControl {
    CM_DECLARE_CLASS(UColorCell, UControl)
public:
    static constexpr uint32_t kOffscreen = 0x1;
    static constexpr uint32_t kBorder = 0x2;
    static constexpr uint32_t kOutline = 0x4;
    static constexpr uint32_t kSelection = 0x8;
    static constexpr uint32_t kClick = 0x10;
    static constexpr uint32_t kDoubleClick = 0x20;
    static constexpr uint32_t kClickThrough = 0x40;

    // A cell with a new colour value of its own.
    UColorCell(const URect& frame, const UColor* color, uint32_t style, int32_t radius);
    // Bound to the given colour value.
    static UColorCell* UColorCellWithValue(const URect& frame, UValue* value, uint32_t style, int32_t radius);
    UColorCell(const UColorCell& other);

    void setColor(const UColor& color);
    // A shared colour the next call overwrites.
    const UColor& getColor() const;
    // Redraws only when the flag changes.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    uint32_t getStyle() const { return m_style; }
    int32_t getRadius() const { return m_radius; }

    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;
    // The wheel is refused, so that it reaches the views below.
    int32_t notify(FMessage& message) override;

    // The style words of a "colorcell" description: a word counts when no letter touches it.
    static uint32_t parseStyle(const char* style);

private:
    UColorCell(const URect& frame, UValue* value, uint32_t style, int32_t radius);

    bool m_selected = false;
    uint32_t m_style = 0;
    int32_t m_radius = 0;
};

// What a "colorcell" description makes: with "schemelookup" in the style the scheme's colour of
// that name in a new value (nothing when the scheme has none), else the controller's colour value of
// that name (nothing when it is missing or not a colour value). Null when nothing is made.
UColorCell* createColorCellControl(const URect& frame, const char* name, const char* style, int32_t radius,
                                   IController* controller);
// Registers createColorCellControl as the description class "colorcell" (the node's "name",
// "style" and "radius"); done at start-up.
bool registerColorCellClass();

// The 33 standard colours in two rows (0..15 above, 16..32 below); its value is the chosen entry.
class UColorCellArray : public UControl {
    CM_DECLARE_CLASS(UColorCellArray, UControl)
public:
    static constexpr int32_t kEntries = 33;
    static constexpr int32_t kUpperRow = 16;

    UColorCellArray(const URect& frame, UValue* indexValue);
    UColorCellArray(const UColorCellArray& other) = default;

    int32_t getCellWidth() const { return m_cellWidth; }
    // The entry under a local point: each row's own cells only, so a click right of the upper row's
    // last cell picks that cell rather than one of the lower row.
    int32_t entryAt(platform::Point point) const;
    bool onMouseDown(platform::Point point) override;

private:
    int32_t m_cellWidth = 0;
};

// A colour the user chooses through the program's colour dialog; observers hear of a new colour
// through change code 1. The system-dialog flag is kept as given: Linux has no system colour dialog,
// so select always runs the program's own. UI thread.
class UColorSelector : public CmObject {
    CM_DECLARE_CLASS(UColorSelector, CmObject)
public:
    explicit UColorSelector(int32_t useSystemDialog = 0);
    UColorSelector(const UColorSelector& other);
    static UColorSelector* UColorSelectorWithColor(const UColor* color, int32_t useSystemDialog);

    void setColor(const UColor* color);
    UColor& getColor() { return m_color; }
    int32_t getUseSystemDialog() const { return m_useSystemDialog; }
    bool select();
    // The own dialog, run modally; true.
    bool runDialog();

private:
    UColor m_color;
    int32_t m_useSystemDialog = 0;
};
