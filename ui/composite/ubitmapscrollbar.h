#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"
#include "ui/control/ucontrol.h"

class UBitmap;
class UBitmapCollection;
class UDrawPort;
class UScheme;

// The skinned scroll bar: a control bound to an integer value (normally a UScrollValue, which also
// gives the visible amount and the steps) drawn entirely from a numbered bitmap collection:
//   vertical 0 up arrow, 1 down arrow, 2 track, 3 thumb middle, 4/5 thumb caps, 12/13 track end caps;
//   horizontal 6 left arrow, 7 right arrow, 8 track, 9 thumb middle, 10/11 thumb caps, 14/15 end caps.
// Arrow bitmaps hold the normal state in their first half (top or left) and the pressed one in the
// second. A collection needs at least 12 bitmaps (isUsableCollection); end caps need all 16.
// The window hears "VerticalScroll" or "HorizontalScroll" when a press starts and "ScrollDone"
// when it ends. UI thread; the press loop runs inside onMouseDown on the tracking step.
class UBitmapScrollBar : public UControl {
    CM_DECLARE_CLASS(UBitmapScrollBar, UControl)
public:
    enum Style : uint32_t {
        kVertical = 0x1,
        kEndCaps = 0x2,     // set by the constructor when the collection has all 16 bitmaps
        kWholeTrack = 0x4,  // the track is drawn whole under the thumb
        kNoArrows = 0x8,
    };
    enum Part : int32_t { kNone = 0, kFirstArrow = 1, kSecondArrow = 2, kPageBack = 3, kPageOn = 4, kDrag = 5 };
    static constexpr int32_t kMinBitmaps = 12;
    static constexpr int32_t kCapBitmaps = 16;
    static constexpr int64_t kFirstRepeat = 500;
    static constexpr int64_t kRepeat = 20;

    // Whether a collection can draw a bar; with fewer bitmaps the scheme's plain bar serves.
    static bool isUsableCollection(const UBitmapCollection* bitmaps);
    // The look's bar: a bitmap bar over the skin's collection kSchemeCollection when it is usable
    // (minimum thumb middle: the scheme's "scrollbarwidth"), else nothing. Installed into
    // UScrollView at start-up.
    static constexpr const char* kSchemeCollection = "scrollbar";
    static UControl* makeSchemeBar(const URect& frame, bool vertical, UValue* value, const UScheme& scheme);
    // The bar of a description's "scrollbar" element: a bitmap bar over the skin's collection of
    // that name when it is usable, else the look's bar.
    static UControl* makeDescriptionBar(const URect& frame, const char* collection, uint32_t style, UValue* value,
                                        const UScheme& scheme);

    // A bar without bitmaps.
    UBitmapScrollBar();
    // A null value: the bar makes a UScrollValue of its own. The frame's thickness is cut to the
    // arrow bitmap's (vertical: width of bitmap 0; horizontal: height of bitmap 6).
    UBitmapScrollBar(const URect& frame, UBitmapCollection* bitmaps, uint32_t style, UValue* value, bool stretch,
                     int32_t minThumbMiddle, int32_t drawMode);
    UBitmapScrollBar(const UBitmapScrollBar& other);
    ~UBitmapScrollBar() override;

    // Maximum minus minimum of the value.
    virtual int32_t getRange() const;
    virtual uint32_t getStyle() const { return m_style; }
    bool isVertical() const { return m_vertical; }
    int32_t getTrackLength() const { return m_trackLength; }
    int32_t getThumbLength() const { return m_thumbLength; }
    int32_t getArrowSize() const { return m_arrowSize; }
    int32_t getLineStep() const { return m_lineStep; }
    int32_t getPageStep() const { return m_pageStep; }
    bool hasNoThumb() const { return m_noThumb; }
    bool isCollapsed() const { return m_collapsed; }
    int32_t getPressedPart() const { return m_pressedPart; }
    // Computes the thumb (filling noThumb and thumbLength); the whole bar when there is none.
    URect computeThumb();
    // The arrow rectangles (each over half the bar while collapsed).
    URect getArrowRect(bool first) const;

    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    void resizeSubviews(const URect& oldBounds) override;
    void updateBounds() override;

private:
    UBitmap* bitmapAt(int32_t index) const;
    int32_t bitmapWidth(int32_t index) const;
    int32_t bitmapHeight(int32_t index) const;
    int32_t along(const Orvantide::Point& p) const { return m_vertical ? p.y : p.x; }
    int32_t thumbStart(const URect& thumb) const { return m_vertical ? thumb.top : thumb.left; }
    int32_t thumbEnd(const URect& thumb) const { return m_vertical ? thumb.bottom : thumb.right; }
    void drawTrack(UDrawPort& port, const URect& thumb, int32_t piece);
    void drawThumb(UDrawPort& port, URect thumb);
    void drawArrow(UDrawPort& port, const URect& rect, bool first);
    void fillWith(UDrawPort& port, int32_t index, const URect& rect);
    int32_t dragValue(int32_t mouse, int32_t grab) const;
    void notifyWindow(const char* name);

    bool m_tileBitmaps = true;
    bool m_noThumb = false;
    bool m_collapsed = false;
    bool m_vertical = false;
    int32_t m_trackLength = 1;
    int32_t m_minThumbMiddle = 0;
    int32_t m_drawMode = 4;
    int32_t m_pressedPart = kNone;
    UBitmapCollection* m_bitmaps = nullptr; // one reference
    int32_t m_range = 1;
    int32_t m_lineStep = 1;
    int32_t m_pageStep = 5;
    int32_t m_thumbLength = 0;
    int16_t m_arrowSize = 0;
    int16_t m_thickness = 0;
    uint32_t m_style = 0;
};
