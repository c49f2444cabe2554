#pragma once

#include <cstdint>
#include <vector>

#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"

class UFrame;
class ULabel;
class UScheme;
class USeparator;
class UTextButton;
class UTextEdit;
class UView;

// Places controls in a dialog or panel row by row, the way a form is filled in: a cursor moves
// through the area, each control takes the next place in the current row, rows advance by the row
// height plus the margin. Sizes come from the view's scheme ("margin", "datafieldheight",
// "buttonheight", "buttonwidth"); without a view, the current scheme's.
//
// The cursor's x is a left edge (alignment 1), a right edge (2) or a centre (0 and 3, spread).
// Ownership: the view is borrowed; every control made is added to it, which holds it from then on.
// The add operations answer the control (borrowed), or null without a view. UI thread.
class UFormLayouter : public CmObject {
    CM_DECLARE_CLASS(UFormLayouter, CmObject)
public:
    enum Alignment : int16_t { kCentred = 0, kLeftToRight = 1, kRightToLeft = 2, kSpread = 3 };

    UFormLayouter() = default;
    // The view's size is the area.
    explicit UFormLayouter(UView* view);
    // Give the view (setView) before the first use when the sizes are to follow its scheme.
    explicit UFormLayouter(const URect& area);
    UFormLayouter(const UFormLayouter& other);
    UFormLayouter& operator=(const UFormLayouter&) = delete;

    void setView(UView* view) { m_view = view; }
    UView* getView() const { return m_view; }
    const URect& getArea() const { return m_area; }
    int32_t getX() const { return m_x; }
    int32_t getY() const { return m_y; }
    int32_t getRowHeight() const { return m_rowHeight; }
    int32_t getMargin() const { return m_margin; }
    int16_t getAlignment() const { return m_alignment; }
    bool isTopDown() const { return m_topDown; }
    int32_t getSavedY() const { return m_savedY; }

    // --- the cursor
    void reset();
    // Stores the kind (0 to 3; other values change nothing) and puts x at the row's start.
    void setAlignment(int16_t kind);
    void nextRow();
    void previousRow();
    void halfRowDown();
    void halfRowUp();
    void moveDown(int32_t distance);
    void moveUp(int32_t distance);
    // Starts filling rows from the bottom: `height` (-1: the row height) above the area's bottom
    // margin; the row position before is remembered for contentRect.
    void bottomRow(int32_t height);
    void topRow();
    void setRowHeight(int32_t height) { m_rowHeight = height; }
    // The space left between the top rows and the bottom rows.
    void contentRect(URect& out) const;

    // --- placing
    void placeRect(int32_t width, URect& out);
    // The rest of the row; false (and nothing changed) unless the alignment is 1 or 2.
    bool takeRest(URect& out);
    // The whole row of `count` rectangles of one width at once.
    void placeRects(int32_t width, int32_t count, std::vector<URect>& out);
    // A full-width rectangle of the height; the cursor moves below it.
    void placeFullRect(int32_t height, URect& out);

    // --- adding controls; `attachment` is the view's edge-attachment word, applied when any of
    // its low 16 bits is set
    ULabel* addLabel(int32_t width, const char* text, int32_t attachment);
    // The text's width in the scheme's "label" font (the area's width when it cannot be measured).
    ULabel* addFittedLabel(const char* text, int32_t attachment);
    UTextButton* addButton(int32_t width, const char* title, int32_t attachment, int32_t options);
    UTextButton* addStandardButton(const char* title, int32_t attachment, int32_t options);
    // A bordered edit over a new text value holding `text`; the cursor goes to the next row.
    UTextEdit* addTextEdit(int32_t width, int32_t fieldWidth, const char* title, const char* text, int32_t attachment);
    UTextEdit* addFullTextEdit(int32_t fieldWidth, const char* title, const char* text, int32_t attachment);
    UFrame* addFrame(int32_t width, int32_t height, int32_t style, const char* title);
    UFrame* addFullFrame(int32_t height, int32_t style, const char* title);
    // A string list (a table, made by the lists through the factory they install at start-up); null
    // without the factory or a view.
    UView* addStringList(int32_t width, int32_t height);
    UView* addFullStringList(int32_t height);
    using StringListFactory = UView* (*)(const URect& frame, uint64_t matrixFlags);
    static void setStringListFactory(StringListFactory factory) { s_stringListFactory = factory; }
    USeparator* addSeparator();

    // Gives every view the width of the widest (at least `minimumWidth`), keeping left edges; with
    // a target, each view is added to it (which takes over the caller's reference). Answers the
    // largest right edge.
    static int32_t equalizeWidths(const std::vector<UView*>& views, UView* target, int32_t minimumWidth);

private:
    static inline StringListFactory s_stringListFactory = nullptr;
    UScheme& scheme() const;
    int32_t metric(const char* name) const;
    int32_t fullWidth() const { return m_area.getWidth() - 2 * m_margin; }
    // Adds the control to the view with the attachment; false (the control released) without one.
    bool adopt(UView* control, int32_t attachment);

    URect m_area;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_rowHeight = 0;
    int32_t m_margin = 0;
    int32_t m_savedY = -1;
    int32_t m_unused = -1;
    int16_t m_alignment = kLeftToRight;
    bool m_topDown = true;
    UView* m_view = nullptr; // borrowed
};
