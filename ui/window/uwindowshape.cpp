#include "ui/window/uwindowshape.h"

#include "files/image/udibitmap.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fuid.h"
#include "platform/display.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace uwindowshape_detail {

// The window's display when it has a live native window; null otherwise.
platform::Display* nativeDisplayOf(UWindow* window)
{
    UController* controller = UController::instance();
    if (!window || !controller || window->nativeWindow() == 0 || !controller->display().isWindow(window->nativeWindow()))
        return nullptr;
    return &controller->display();
}

void applyRegion(UWindow* window, const platform::Region* region)
{
    platform::Display* display = nativeDisplayOf(window);
    if (!display)
        return;
    (void)display->setWindowShape(window->nativeWindow(), region);
    display->invalidateAll(window->nativeWindow());
}

// 0x00BBGGRR, the form colours are compared in.
inline uint32_t nativeOfArgb(uint32_t argb)
{
    return ((argb & 0xFFu) << 16) | (argb & 0xFF00u) | ((argb >> 16) & 0xFFu);
}

// The key a bitmap's pixels are compared with: RGB forms (plain and palette-matched) by their
// colour, a palette index by the bitmap's own table entry; false when the index has no entry.
bool nativeKey(const UDIBitmap& bitmap, const UColor& color, uint32_t& key)
{
    const uint32_t native = color.toNative();
    if (color.index >= 0) {
        const auto& table = bitmap.getColorTable();
        if (static_cast<size_t>(color.index) >= table.size())
            return false;
        key = nativeOfArgb(table[static_cast<size_t>(color.index)]);
        return true;
    }
    key = native & 0xFFFFFFu;
    return true;
}

// Runs per row of the pixels whose colour equals the key (wanted true) or differs from it.
platform::Region pixelRuns(const UDIBitmap& bitmap, uint32_t key, bool hasKey, bool wanted)
{
    platform::Region region;
    if (!bitmap.hasPixels())
        return region;
    const int32_t width = bitmap.getWidth(), height = bitmap.getHeight();
    std::vector<platform::Region::Run> runs;
    std::vector<uint32_t> row(static_cast<size_t>(width > 0 ? width : 0));
    for (int32_t y = 0; y < height; ++y) {
        if (bitmap.getDepth() == 32) {
            const uint8_t* p = bitmap.getMemoryRow(height - 1 - y);
            for (int32_t x = 0; x < width; ++x, p += 4)
                row[size_t(x)] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        } else {
            for (int32_t x = 0; x < width; ++x)
                row[size_t(x)] = bitmap.getPixelArgb(x, y) & 0xFFFFFFu;
        }
        runs.clear();
        int32_t x = 0;
        while (x < width) {
            const auto match = [&](int32_t at) { return (hasKey && nativeOfArgb(row[size_t(at)]) == key) == wanted; };
            if (!match(x)) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < width && match(x))
                ++x;
            runs.push_back({start, x});
        }
        region.appendRow(y, runs);
    }
    return region;
}

} // namespace uwindowshape_detail

// --- URegion

URegion::URegion()
{
    interfaceObjectCreated();
}

URegion::URegion(const URect& rect)
    : m_region(std::make_unique<platform::Region>(platform::Rect{rect.left, rect.top, rect.getWidth(), rect.getHeight()}))
{
    interfaceObjectCreated();
}

URegion::URegion(const UDIBitmap& bitmap, const UColor& transparentColor)
{
    interfaceObjectCreated();
    uint32_t key = 0;
    const bool hasKey = uwindowshape_detail::nativeKey(bitmap, transparentColor, key);
    m_region = std::make_unique<platform::Region>(uwindowshape_detail::pixelRuns(bitmap, key, hasKey, false));
}

URegion::~URegion()
{
    interfaceObjectDestroyed();
}

std::unique_ptr<platform::Region> URegion::pixelsOfColor(const UDIBitmap& bitmap, const UColor& color)
{
    uint32_t key = 0;
    const bool hasKey = uwindowshape_detail::nativeKey(bitmap, color, key);
    if (!hasKey)
        return std::make_unique<platform::Region>();
    return std::make_unique<platform::Region>(uwindowshape_detail::pixelRuns(bitmap, key, true, true));
}

std::unique_ptr<platform::Region> URegion::copyRegion() const
{
    return m_region ? std::make_unique<platform::Region>(*m_region) : nullptr;
}

void URegion::combine(const URegion& other, int32_t mode)
{
    if (mode < kUnion || mode > kDifference)
        return;
    static const platform::Region kEmpty;
    if (!m_region)
        m_region = std::make_unique<platform::Region>();
    m_region->combine(other.m_region ? *other.m_region : kEmpty, static_cast<platform::Region::Op>(mode));
}

void URegion::offset(int32_t dx, int32_t dy)
{
    if (m_region)
        m_region->offset(dx, dy);
}

bool URegion::contains(const UPoint& point) const
{
    return m_region && m_region->contains({point.x, point.y});
}

URect URegion::getBounds() const
{
    if (!m_region || m_region->isEmpty())
        return URect();
    const platform::Rect b = m_region->bounds();
    return URect(b.x, b.y, b.right(), b.bottom());
}

Orvantide::tresult URegion::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return Orvantide::answerInterface(iid, obj, static_cast<FUnknown*>(this),
                                      {{Orvantide::FUnknown::iid, static_cast<FUnknown*>(this)},
                                       {IWindowShape::iid, static_cast<IWindowShape*>(this)}});
}

uint32_t URegion::addRef()
{
    return static_cast<uint32_t>(m_refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32_t URegion::release()
{
    const int32_t left = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;   // the count's end owns the object
    return static_cast<uint32_t>(left);
}

void URegion::applyToWindow(UWindow* window)
{
    uwindowshape_detail::applyRegion(window, m_region.get());
}

// --- UAreaView

UAreaView::UAreaView(URegion* area) : UView(area ? area->getBounds() : URect(), nullptr), m_area(area) {}

UAreaView::~UAreaView()
{
    if (m_area)
        m_area->release();
}

// --- UCompositeShape

UCompositeShape::UCompositeShape() : m_root(new UView(URect(0, 0, 100, 100), nullptr))
{
    interfaceObjectCreated();
}

UCompositeShape::~UCompositeShape()
{
    m_root->releaseReference();
    interfaceObjectDestroyed();
}

void UCompositeShape::addPart(URegion* area, int32_t attachFlags, const UPoint* offset)
{
    if (!area)
        return;
    auto* view = new UAreaView(area);
    if (!m_root->addView(view)) {
        view->releaseReference();
        return;
    }
    URect r = view->getFrame();
    const URect& root = m_root->getFrame();
    if (attachFlags & UView::kAttachRight)
        r.offset(root.right - r.right, 0);
    if (attachFlags & UView::kAttachBottom)
        r.offset(0, root.bottom - r.bottom);
    if (offset)
        r.offset(offset->x, offset->y);
    (void)view->setFrame(r, true);
    view->setAutosizeFlags(static_cast<int16_t>(attachFlags & UView::kAutosizeMask));
}

void UCompositeShape::applyToWindow(UWindow* window)
{
    if (!window)
        return;
    const URect w = window->getFrameSizeRect();
    (void)m_root->setFrame(w, true);
    auto shape = std::make_unique<platform::Region>(platform::Rect{0, 0, w.getWidth(), w.getHeight()});
    for (UView* subview : m_root->subviews()) {
        auto* areaView = static_cast<UAreaView*>(subview);
        const platform::Region* area = areaView->getArea()->getRegion();
        if (!area || area->isEmpty())
            continue;
        // The transparent parts of the area's box. The box is the region's bounding box in the
        // area's own coordinates, so a bitmap with a transparent border cuts only what it should.
        const platform::Rect box = area->bounds();
        platform::Region cut(box);
        cut.combine(*area, platform::Region::Op::Xor);
        const URect& frame = areaView->getFrame();
        cut.offset(frame.left - box.x, frame.top - box.y);
        shape->combine(cut, platform::Region::Op::Subtract);
    }
    uwindowshape_detail::applyRegion(window, shape.get());
    m_last = std::move(shape);
}

Orvantide::tresult UCompositeShape::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return Orvantide::answerInterface(iid, obj, static_cast<FUnknown*>(this),
                                      {{Orvantide::FUnknown::iid, static_cast<FUnknown*>(this)},
                                       {IWindowShape::iid, static_cast<IWindowShape*>(this)}});
}

uint32_t UCompositeShape::addRef()
{
    return static_cast<uint32_t>(m_refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32_t UCompositeShape::release()
{
    const int32_t left = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;   // the count's end owns the object
    return static_cast<uint32_t>(left);
}
