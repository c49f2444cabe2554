#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/object/cmobject.h"
#include "platform/draw.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/udrawport.h"


// What erasing overlay marks needs of the view they were drawn over (rectangles in the view's
// coordinates). The view layer implements it.
class UOverlayView {
public:
    virtual ~UOverlayView() = default;
    virtual void invalidRect(const platform::Rect& rect) = 0;
    // The view's window paints what is invalid now.
    virtual void paintWindowNow() = 0;
    virtual void redrawNow(const platform::Rect& rect) = 0;
    // A new port for the view; empty without a device.
    virtual Orvantide::IPtr<UDrawPort> newDrawPort() = 0;
};

// An object that redraws an area that normal (kind 0) overlay marks covered.
class UOverlayTarget : public CmObject {
public:
    virtual void redrawOverlayArea(UDrawPort& port, const platform::Rect& rect) = 0;
};

// Transient marks over a view (frames, shaded rectangles, labels by the mouse): drawn through a
// port, the area they cover remembered, and removed in the way the kind says:
// 0 drawn normally, the target redraws the area; 1 inverted, the view invalidates the area (and its
// window paints at once when asked); 2 inverted, the view redraws at once when asked, else
// invalidates; 3 inverted, inverted again; 4 inverted, left to the owner. UI thread.
class UOverlayDrawing : public CmObject {
    CM_DECLARE_CLASS(UOverlayDrawing, CmObject)
public:
    UOverlayDrawing() = default;
    UOverlayDrawing(const UOverlayDrawing&) = delete;
    UOverlayDrawing& operator=(const UOverlayDrawing&) = delete;
    ~UOverlayDrawing() override;

    int32_t getType() const { return m_kind; }
    void setType(int32_t kind) { m_kind = kind; }
    // Retained and observed; cleared when it announces its end (message 2).
    void setTarget(UOverlayTarget* target);
    UOverlayTarget* getTarget() const { return m_target; }
    // The font labels are drawn in (the view's scheme font 5).
    void setLabelFont(const UFont& font) { m_labelFont = font; }
    // Everything drawn since the last erase: device coordinates for kind 0, else the port's.
    const platform::Rect& area() const { return m_area; }

    void drawFrame(UDrawPort& port, const platform::Rect& rect);
    void drawShadedRect(UDrawPort& port, const platform::Rect& rect);
    void drawLabel(UDrawPort& port, std::string_view text, platform::Point point);
    void addArea(UDrawPort& port, const platform::Rect& rect);
    void erase(UOverlayView* view, bool immediate);
    static Orvantide::IPtr<UDrawPort> newDrawPort(UOverlayView* view);

    void update(CmObject* sender, int32_t message) override;

private:
    int32_t m_kind = 1;
    UOverlayTarget* m_target = nullptr;
    platform::Rect m_area;
    UFont m_labelFont{int16_t(0x0022), "DejaVu Sans", 11};
};
