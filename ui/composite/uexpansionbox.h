#pragma once

#include <cstdint>
#include <optional>

#include "files/image/ucolor.h"
#include "ui/control/uswitchbase.h"

class IController;
class UIDescriptionNode;

// The plus/minus box that opens and closes an expand view through their shared value: minus while
// the value is above its minimum, plus at it, unless the style fixes the sign. Descriptions make it
// as "ExpansionBox" ("boxStyle", "backCol", "penCol"). UI thread.
class UExpansionBox : public USwitchBase {
    CM_DECLARE_CLASS(UExpansionBox, USwitchBase)
public:
    enum BoxStyle : uint32_t {
        kOpaque = 0x1,
        kTransparent = 0x4,
        kAlwaysMinus = 0x8,
        kAlwaysPlus = 0x10,
    };

    UExpansionBox() = default;
    // Unless the style fixes the sign the switch toggles (kind 1 added to the switch options).
    UExpansionBox(const URect& frame, UValue* value, uint32_t boxStyle, uint32_t switchOptions);
    UExpansionBox(const UExpansionBox& other) = default;

    static constexpr int32_t expansionBoxSize() { return 9; }
    // "transparent" → kTransparent, else kOpaque; "plus" adds kAlwaysPlus, else "minus" kAlwaysMinus.
    static uint32_t boxStyleFromText(const char* text);

    uint32_t getBoxStyle() const { return m_boxStyle; }
    // Unset: colour-table entry 1 (back) and 0 (pen).
    void setBackColor(const UColor& color) { m_backColor = color; }
    void setPenColor(const UColor& color) { m_penColor = color; }
    // Whether the box shows plus now.
    bool showsPlus() const;

    void draw(UDrawPort& port, const platform::Rect& update) override;

private:
    void drawExpansionSign(UDrawPort& port, const platform::Rect& box, bool plus);

    uint32_t m_boxStyle = kOpaque;
    std::optional<UColor> m_backColor;
    std::optional<UColor> m_penColor;
};

// The description creator of "ExpansionBox": the value named by the node's "name".
UView* createExpansionBox(const URect& frame, const UIDescriptionNode& node, IController* controller);
// Installs the creator; the start-up step "UExpansionBox" calls it.
bool registerExpansionBox();
