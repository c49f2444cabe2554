#pragma once

#include <cstdint>
#include <vector>

#include "foundation/graphics/urect.h"
#include "ui/view/uview.h"

class UValue;

// Holds several panes and shows one at a time, with a row of tabs (one per pane, titled with the
// pane's title) at its top or bottom edge. A tab click, Ctrl+Tab / Ctrl+Shift+Tab or a bound
// integer value switches panes; hidden panes stay alive and are resized with the view.
//
// Ownership: the view holds one reference to every pane; the shown pane is also its only subview.
// addView takes over the caller's reference, removeView hands it back. UI thread.
class UMultiPane : public UView {
    CM_DECLARE_CLASS(UMultiPane, UView)
public:
    enum Style : uint32_t {
        kTabsTop = 0x01,
        kTabsBottom = 0x02,     // when kTabsTop is clear
        kNoTabs = 0x04,
        kNoFrame = 0x08,        // the tab row spans the full width
        kPlainSizeToFit = 0x10,
        kFollowValue = 0x20,    // attaching shows the value's pane; adding panes selects none
    };

    UMultiPane();
    UMultiPane(const URect& frame, uint32_t style);
    // Style and tab widths; no panes, no value.
    UMultiPane(const UMultiPane& other);
    UMultiPane& operator=(const UMultiPane&) = delete;
    ~UMultiPane() override;

    int32_t getPaneCount() const { return static_cast<int32_t>(m_panes.size()); }
    // Null outside the list.
    UView* getPane(int32_t index) const;
    int32_t getActiveIndex() const { return m_activeIndex; }
    uint32_t getStyle() const { return m_style; }
    uint16_t getPaneFlags() const { return m_paneFlags; }
    int32_t getTabWidth() const { return m_tabWidth; }
    void setFixedTabWidth(int32_t width) { m_fixedTabWidth = width; }
    // Frame-relative.
    const URect& getTabRow() const { return m_tabRow; }
    URect getTabRect(int32_t index) const;
    UValue* getValue() const { return m_value; }

    // Shows the pane at the index (none outside the list) and sets a bound value to it.
    virtual void setActivePane(int32_t index);
    // Null unbinds. A value whose maximum is below count - 1 is raised to it; it takes the active
    // index when one is set.
    void bindValue(UValue* value);

    // Appends a pane (it does not become a subview until shown).
    bool addView(UView* pane) override;
    // Takes a pane out and hands its reference back; the shown pane is replaced by pane 0, and a
    // pane before the shown one keeps the same pane shown. False when it is not a pane.
    bool removeView(UView* pane) override;

    void update(CmObject* sender, int32_t message) override;
    bool onFrameMouseDown(platform::Point point) override;
    bool keyDown(const UKey& key) override;
    void updateBounds() override;
    void resizeSubviews(const URect& oldBounds) override;
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;
    void attached(UView* to) override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    UBrush getViewColor() const override;

private:
    void layoutTabs();
    void hideShownPane();
    int32_t tabHeight() const;

    std::vector<UView*> m_panes;    // one reference each, tab order
    uint32_t m_style = 0;
    uint16_t m_paneFlags = 0;
    int32_t m_tabWidth = 0;
    int32_t m_fixedTabWidth = 0;
    URect m_tabRow;
    int32_t m_activeIndex = -1;
    UValue* m_value = nullptr;      // one reference; this view is its dependent
    bool m_attachedOnce = false;
};
