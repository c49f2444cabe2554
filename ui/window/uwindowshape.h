#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/graphics/upoint.h"
#include "foundation/graphics/urect.h"
#include "platform/region.h"
#include "ui/view/uview.h"
#include "ui/window/iwindowshape.h"

class UColor;
class UDIBitmap;

// A window outline of one region: a rectangle, or the pixels of a bitmap that are not its
// transparent colour (collected as runs per row). Reference counted, starting at 1.
class URegion : public IWindowShape {
public:
    enum CombineMode : int32_t { kUnion = 0, kIntersect = 1, kXor = 2, kDifference = 3 };

    // No region: applied, the window shows whole.
    URegion();
    // Right and bottom exclusive.
    explicit URegion(const URect& rect);
    // The pixels whose colour is not `transparentColor`; an empty region for a bitmap without
    // pixels or of size 0.
    URegion(const UDIBitmap& bitmap, const UColor& transparentColor);
    URegion(const URegion&) = delete;
    URegion& operator=(const URegion&) = delete;
    virtual ~URegion();

    // The complement of the bitmap constructor: the pixels of exactly `color`.
    static std::unique_ptr<platform::Region> pixelsOfColor(const UDIBitmap& bitmap, const UColor& color);

    // The own region (null for none).
    platform::Region* getRegion() const { return m_region.get(); }
    // A copy the caller owns (null for none).
    std::unique_ptr<platform::Region> copyRegion() const;
    // Modes 0 union, 1 intersection, 2 symmetric difference, 3 difference; others change nothing.
    // A shape without a region counts as empty.
    void combine(const URegion& other, int32_t mode);
    void offset(int32_t dx, int32_t dy);
    bool contains(const UPoint& point) const;
    URect getBounds() const;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    // The window's native outline becomes a copy of this region, repainted at once; no region
    // gives the whole window back. Nothing for a window without a native window.
    void applyToWindow(UWindow* window) override;
    // The outline does not depend on the window's size.
    void windowResized(UWindow* window) override { (void)window; }

private:
    std::atomic<int32_t> m_refCount{1};
    std::unique_ptr<platform::Region> m_region;
};

// An area of a composite outline: a view whose frame is its region's bounding box, attached to the
// edges of the composite's layout view. Owns the area.
class UAreaView : public UView {
public:
    // Takes over the caller's reference.
    explicit UAreaView(URegion* area);
    UAreaView(const UAreaView&) = delete;
    UAreaView& operator=(const UAreaView&) = delete;
    ~UAreaView() override;

    URegion* getArea() const { return m_area; }

private:
    URegion* m_area;
};

// A window outline assembled from bitmap areas that stay glued to the window's edges: every apply
// lays the areas out at the window's size and cuts each area's transparent parts from the window.
class UCompositeShape : public IWindowShape {
public:
    UCompositeShape();
    UCompositeShape(const UCompositeShape&) = delete;
    UCompositeShape& operator=(const UCompositeShape&) = delete;
    virtual ~UCompositeShape();

    // Takes over the caller's reference to the area. attachFlags: the view attachment bits (0x100
    // left, 0x200 top, 0x400 right, 0x800 bottom); right and bottom place it against the layout
    // view's right or bottom edge first. The offset, when given, moves it further.
    void addPart(URegion* area, int32_t attachFlags, const UPoint* offset);
    UView* getRoot() const { return m_root; }
    // The outline as the last apply computed it (window coordinates); null before any.
    const platform::Region* lastShape() const { return m_last.get(); }

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    void applyToWindow(UWindow* window) override;
    void windowResized(UWindow* window) override { applyToWindow(window); }

private:
    std::atomic<int32_t> m_refCount{1};
    UView* m_root;   // one reference
    std::unique_ptr<platform::Region> m_last;
};
