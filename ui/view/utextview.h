#pragma once

#include <cstdint>

#include "foundation/graphics/ufont.h"
#include "foundation/graphics/urect.h"
#include "ui/view/uview.h"

class UValue;

// A view showing its title as a block of lines wrapped at its width, in a font of its own. It may
// follow a value (its title becomes the value's text whenever the value changes) and, when
// editable, offers its text to the clipboard through its context menu. UI thread.
class UTextView : public UView {
    CM_DECLARE_CLASS(UTextView, UView)
public:
    // Bits 0-1: 0 centre, 1 left, 2 right.
    static constexpr int32_t kAlignMask = 0x3;
    static constexpr int32_t kFromBottom = 0x20;
    static constexpr int32_t kEditable = 0x1000;
    // The title is shortened with "..." in the middle to the view's width.
    static constexpr int32_t kShortenMiddle = 0x2000;

    UTextView() : UTextView(URect(), nullptr, 0, nullptr) {}
    // With a value the view takes its text at once, holds a reference and becomes its dependent.
    UTextView(const URect& frame, const char* title, int32_t textFlags, UValue* value);
    UTextView(const UTextView& other);
    UTextView& operator=(const UTextView&) = delete;
    ~UTextView() override;

    void update(CmObject* sender, int32_t message) override;
    // Editable views only: "MenuSelect" with "Tag" 1 puts the title on the program's clipboard.
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    // Redraws only when the text differs.
    void setTitle(const char* title) override;
    void resizeSubviews(const URect& oldBounds) override;
    virtual void setFont(const UFont& font) { m_font = font; }

    const UFont& getFont() const { return m_font; }
    int32_t getTextFlags() const { return m_textFlags; }
    void setTextFlags(int32_t flags) { m_textFlags = flags; }
    const URect& getEditRect() const { return m_editRect; }
    void setEditRect(const URect& rect) { m_editRect = rect; }
    // Gets "Text Edit" after an edit; not referenced.
    void setEditReceiver(CmObject* receiver) { m_editReceiver = receiver; }
    UValue* getValue() const { return m_value; }

private:
    void takeValueText();

    URect m_editRect;
    UFont m_font;
    int32_t m_textFlags = 0;
    CmObject* m_editReceiver = nullptr;
    UValue* m_value = nullptr; // referenced; this view is its dependent
};
