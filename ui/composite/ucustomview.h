#pragma once

#include <cstdint>

#include "ui/view/uview.h"
#include "ui/view/uviewlayouter.h"

class IController;
class UCustomViewSettings;

// A view whose content the user arranges: its settings build the item views (or a variant) into
// it, and its layouter places them in a row (or a column). UI thread.
class UCustomView : public UView {
    CM_DECLARE_CLASS(UCustomView, UView)
public:
    // Pending: restore the setup and rebuild once attached to a window.
    static constexpr uint16_t kAttached = 0x1;

    // Takes over the caller's reference to the settings (may be null), and becomes their view with
    // the controller as their delegate.
    UCustomView(UCustomViewSettings* settings, IController* controller, const URect& frame);
    UCustomView(const UCustomView&) = delete;
    // Stores the settings' setup and detaches from them.
    ~UCustomView() override;

    UCustomViewSettings* getSettings() const { return m_settings; }
    UViewLayouter& getLayouter() { return m_layouter; }
    uint16_t getState() const { return m_state; }
    void setPending() { m_state |= kAttached; }
    // Takes over the caller's reference (null: none); the old settings are released unstored.
    void replaceSettings(UCustomViewSettings* settings);

    // "ContextMenu": the "Customize View" menu when the settings offer it there; 2 when added.
    // "UExpandViewAware": 1.
    int32_t notify(FMessage& message) override;
    // A right click opens the menu of the innermost custom view under the point.
    bool onMouseDown(platform::Point point) override;
    bool setSubviewFrame(UView* subview, const URect& frame, bool redraw) override;
    // The first attach to a window restores the setup and builds the content.
    void attached(UView* to) override;

private:
    UViewLayouter m_layouter;
    UCustomViewSettings* m_settings;
    uint16_t m_state = 0;
};
