#pragma once

#include <cstdint>

#include "foundation/graphics/ufont.h"
#include "ui/view/uview.h"

// One line of static text (the view's title) in the scheme's font 1 and colour 20, aligned in the
// view, optionally sizing itself to its text. Alignment: 1 left, 2 right, else centred; 0x10 top,
// 0x20 bottom, else centred. UI thread.
class ULabel : public UView {
    CM_DECLARE_CLASS(ULabel, UView)
public:
    enum Fit : int32_t { kFitWidth = 1, kFitHeight = 2 };

    ULabel() = default;
    ULabel(const URect& frame, const char* text, int32_t alignment = 0, int32_t fit = 0);
    ULabel(const ULabel& other);

    virtual void setFont(const UFont& font);
    const UFont& getFont() const { return m_font; }
    int32_t getAlignment() const { return m_alignment; }
    int32_t getFit() const { return m_fit; }

    // The same text again changes nothing: no fitting, no redraw.
    void setTitle(const char* text) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void resizeSubviews(const URect& oldBounds) override;
    // Margins are ignored: the label follows its text along the fitted axes.
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;

private:
    UFont m_font;
    int32_t m_alignment = 0;
    int32_t m_fit = 0;
};
