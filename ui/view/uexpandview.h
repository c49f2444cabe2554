#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/view/uview.h"

class IController;
class UValue;

// A header strip that expands downwards to show a content view and collapses back to the header.
// Its value follows the state both ways (non-zero: expanded). A parent that answers
// "UExpandViewAware" with 1 hears "expandStateChanged" after each change. Least form: content is
// handed in or built from a template through the template views' builder. With kHeaderToggles a
// click into the header runs the accordion: Ctrl alone, Alt all, none exclusively. UI thread.
class UExpandView : public UView {
    CM_DECLARE_CLASS(UExpandView, UView)
public:
    enum Options : uint32_t {
        kTitleLabel = 0x1,
        kExpandedAtStart = 0x4,
        kKeepContent = 0x8,
        kHeaderToggles = 0x10,
    };

    UExpandView() = default;
    // The header height is the frame's height; the value is retained and followed.
    UExpandView(const URect& frame, uint32_t options, const char* title, UValue* value);
    UExpandView(const UExpandView& other);
    ~UExpandView() override;

    // Only while there is no content yet (the view takes a reference of its own); expands at once
    // with kExpandedAtStart.
    void setContentView(UView* view);
    // Only while neither a template nor a controller is set; the controller is retained.
    void setTemplate(const char* templateName, IController* controller);
    // False when there is nothing to show or hide.
    bool setExpanded(bool expand);
    bool isExpanded() const { return m_expanded; }

    // The accordion: with Ctrl held only this view takes the state, with Alt every expand view
    // under the aware parent does; otherwise expanding is exclusive and collapsing concerns this one.
    void toggle(bool expand);
    void setExpandedForAll(bool expand);
    // Expands this view and collapses every other one under the aware parent.
    void expandExclusively();
    // The first ancestor answering "UExpandViewAware" with 1, or null.
    UView* findExpandAwareParent() const;
    // Every expand view below the aware parent (this one among them); true when there are several.
    bool hasSiblingExpandViews(std::vector<UExpandView*>& list) const;
    int32_t getHeaderHeight() const { return m_headerHeight; }
    UView* getContentView() const { return m_content; }
    // The name racks find the section by: its title.
    const std::string& getName() const { return m_name; }
    UValue* getValue() const { return m_value; }

    bool onMouseDown(platform::Point point) override;
    bool containsView(const UView* view) const override;
    bool setSubviewFrame(UView* subview, const URect& frame, bool redraw) override;
    void update(CmObject* sender, int32_t message) override;

private:
    void resizeTo(const URect& frame);
    void tellParent();

    uint32_t m_options = 0;
    bool m_expanded = false;
    int32_t m_headerHeight = 0;
    UView* m_content = nullptr;          // one reference of its own
    IController* m_controller = nullptr; // retained
    std::string m_templateName;
    std::string m_name;
    UValue* m_value = nullptr;           // retained; this view is its dependent
};
