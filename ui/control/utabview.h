#pragma once

#include <cstdint>
#include <vector>

#include "foundation/graphics/urect.h"
#include "ui/view/uview.h"

class UValue;

// A row of tabs, one per registered pane, titled with the panes' titles. A tab click or a bound
// integer value selects a pane; the tab view only draws the row and keeps the selection: the panes
// are shown by whoever follows the value (its first subview hears the selection on attaching).
//
// Ownership: one reference to every pane (panes never become subviews here); addView takes over
// the caller's reference, removeView hands it back. UI thread.
class UTabView : public UView {
    CM_DECLARE_CLASS(UTabView, UView)
public:
    // The selection follows the value on attaching and binding; adding panes selects none.
    static constexpr uint32_t kFollowValue = 0x20;

    UTabView();
    UTabView(const URect& frame, uint32_t style);
    // Style and tab widths; no panes, no value.
    UTabView(const UTabView& other);
    UTabView& operator=(const UTabView&) = delete;
    ~UTabView() override;

    int32_t getPaneCount() const { return static_cast<int32_t>(m_panes.size()); }
    UView* getPane(int32_t index) const;
    int32_t getActiveIndex() const { return m_activeIndex; }
    uint16_t getPaneFlags() const { return m_paneFlags; }
    int32_t getTabWidth() const { return m_tabWidth; }
    void setFixedTabWidth(int32_t width) { m_fixedTabWidth = width; }
    const URect& getTabRow() const { return m_tabRow; }
    URect getTabRect(int32_t index) const;
    UValue* getValue() const { return m_value; }

    // Selects; a bound value is set to the index.
    virtual void setActivePane(int32_t index);
    // Null unbinds. A value whose maximum is below count - 1 is raised to it; with kFollowValue the
    // selection takes the value's, otherwise the value takes the selection.
    void bindValue(UValue* value);

    bool addView(UView* pane) override;
    // Hands the pane's reference back; false when it is not a pane.
    bool removeView(UView* pane) override;

    void update(CmObject* sender, int32_t message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;
    void attached(UView* to) override;

private:
    void layoutTabs();

    std::vector<UView*> m_panes;    // one reference each, tab order
    uint32_t m_style = 0;
    uint16_t m_paneFlags = 0;
    int32_t m_tabWidth = 0;
    int32_t m_fixedTabWidth = 0;
    URect m_tabRow;
    int32_t m_activeIndex = 0;
    UValue* m_value = nullptr;      // one reference; this view is its dependent
    bool m_laidOut = false;         // once laid out in an open window
};
