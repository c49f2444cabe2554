#include "ui/composite/uimage.h"

#include <algorithm>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "files/image/ugraphicfilehandler.h"
#include "files/image/ugraphicfilehandlerregistry.h"
#include "files/path/fnpath.h"
#include "files/system/fnfilesystem.h"
#include "foundation/stream/fstream.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/value/uvalue.h"
#include "ui/composite/ubaseview.h"
#include "ui/control/uanimation.h"
#include "ui/control/ufilmstripanimation.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/draw/udrawport.h"
#include "ui/window/udragpack.h"
#include "ui/window/uwindow.h"

CM_CLASS_WITHOUT_RECORD(UImage)
CM_CLASS_WITHOUT_RECORD(URepeatedImage)
CM_CLASS_WITHOUT_RECORD(UScaledImage)
CM_CLASS_WITHOUT_RECORD(UTiledMarginImage)
CM_CLASS_WITHOUT_RECORD(UTiledBorderImage)
CM_CLASS_WITHOUT_RECORD(UAnimatedImage)
CM_CLASS_WITHOUT_RECORD(UScaledBitmapCache)
CM_CLASS_WITHOUT_RECORD(UCustomImage)

namespace uimageparts {

URect frameForBitmap(const URect& frame, UBitmap* bitmap)
{
    URect out = frame;
    if (bitmap) {
        if (out.getWidth() <= 0)
            out.right = out.left + bitmap->getWidth();
        if (out.getHeight() <= 0)
            out.bottom = out.top + bitmap->getHeight();
    }
    return out;
}

platform::Rect toPlatform(const Orvantide::Rect& r)
{
    return {r.left, r.top, r.getWidth(), r.getHeight()};
}

// The bitmap's part inside the update, drawn unscaled to the same place of the view.
bool drawClipped(UDrawPort& port, UBitmap* bitmap, const URect& update, int32_t mode)
{
    URect part(0, 0, bitmap->getWidth(), bitmap->getHeight());
    if (!part.intersect(update))
        return true;
    const platform::Rect r = toPlatform(part);
    port.drawBitmap(bitmap, r, r, mode);
    return true;
}

// The device behind the port, and a view rectangle in its coordinates.
IBitmapDevice* bitmapDevice(UDrawPort& port, const URect& rect, URect& onDevice)
{
    auto* device = dynamic_cast<IBitmapDevice*>(port.device());
    const platform::Rect mapped = port.getTransform().map(toPlatform(rect));
    onDevice = URect(mapped.x, mapped.y, mapped.right(), mapped.bottom());
    return device;
}

} // namespace uimageparts

// --- UImage

UImage::UImage(const URect& frame, UBitmap* bitmap) : UView(uimageparts::frameForBitmap(frame, bitmap), nullptr)
{
    if (bitmap)
        addBitmap(bitmap);
}

UImage::UImage(const URect& frame, int32_t firstResource, int16_t count) : UView(frame, nullptr)
{
    for (int32_t i = 0; i < count; ++i)
        addResourceBitmap(firstResource + i);
    (void)selectBitmap(0);
}

UImage::UImage(const UImage& other)
    : UView(other), m_bitmaps(other.m_bitmaps), m_shown(other.m_shown), m_listener(other.m_listener),
      m_drawMode(other.m_drawMode)
{
    for (UBitmap* bitmap : m_bitmaps)
        bitmap->addReference();
}

UImage::~UImage()
{
    m_shown = nullptr;
    for (UBitmap* bitmap : m_bitmaps)
        bitmap->releaseReference();
}

UBitmap* UImage::getBitmapAt(int32_t index) const
{
    return index >= 0 && index < countBitmaps() ? m_bitmaps[size_t(index)] : nullptr;
}

void UImage::showBitmap(UBitmap* bitmap)
{
    if (bitmap == m_shown)
        return;
    m_shown = bitmap;
    invalidate();
}

bool UImage::selectBitmap(int16_t index)
{
    showBitmap(getBitmapAt(index));
    return true;
}

void UImage::addBitmap(UBitmap* bitmap)
{
    if (!bitmap)
        return;
    bitmap->addReference();
    m_bitmaps.push_back(bitmap);
    if (!m_shown)
        showBitmap(m_bitmaps.front());
}

void UImage::addResourceBitmap(int32_t number)
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmapResource(number));
    addBitmap(bitmap.get());
}

void UImage::replaceBitmap(UBitmap* bitmap)
{
    if (bitmap && bitmap == m_shown)
        return;
    if (m_shown) {
        UBitmap* old = m_shown;
        m_shown = nullptr;
        std::erase(m_bitmaps, old);
        old->releaseReference();
    }
    if (bitmap) {
        bitmap->addReference();
        m_bitmaps.push_back(bitmap);
        m_shown = bitmap;
    }
    invalidate();
}

bool UImage::drawImage(UDrawPort& port, const URect& update)
{
    if (!m_shown)
        return false;
    return uimageparts::drawClipped(port, m_shown, update, m_drawMode);
}

void UImage::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)drawImage(port, URect(update.x, update.y, update.right(), update.bottom()));
}

void UImage::tellListener(const char* name, platform::Point point)
{
    if (!m_listener)
        return;
    FMessage message(name);
    message.setOwnedObjectArg("Where", Orvantide::IPtr<CmObject>::adopt(new UPoint(point.x, point.y)));
    message.setObjectArg("View", this);
    (void)m_listener->notify(message);
}

bool UImage::onMouseDown(platform::Point point)
{
    tellListener("MouseDown", point);
    return UView::onMouseDown(point);
}

bool UImage::onMouseUp(platform::Point point)
{
    tellListener("MouseUp", point);
    return UView::onMouseUp(point);
}

bool UImage::onMouseMove(platform::Point point)
{
    tellListener("MouseMove", point);
    return false;
}

// --- URepeatedImage

URepeatedImage::URepeatedImage(const URect& frame, UBitmap* bitmap, uint32_t tiling)
    : UImage(frame, bitmap), m_tiling(tiling)
{
}

bool URepeatedImage::drawImage(UDrawPort& port, const URect& update)
{
    UBitmap* bitmap = getShownBitmap();
    if (!bitmap)
        return false;
    const int32_t w = bitmap->getWidth();
    const int32_t h = bitmap->getHeight();
    if (w <= 0 || h <= 0)
        return true;
    const URect area = getSizeRect();
    const bool alongX = (m_tiling & kHorizontal) != 0;
    const bool alongY = (m_tiling & kVertical) != 0 || !alongX;
    const bool both = (m_tiling & kBoth) == kBoth;
    // One copy (or the cut rest at the far edges) per cell; cells outside the update are skipped.
    auto drawCell = [&](int64_t x, int64_t y) {
        const int32_t right = int32_t(std::min<int64_t>(x + w, area.right));
        const int32_t bottom = int32_t(std::min<int64_t>(y + h, area.bottom));
        const URect cell(int32_t(x), int32_t(y), right, bottom);
        if (cell.right <= update.left || cell.left >= update.right || cell.bottom <= update.top ||
            cell.top >= update.bottom)
            return;
        port.drawBitmap(bitmap, {0, 0, cell.getWidth(), cell.getHeight()}, uimageparts::toPlatform(cell),
                        UBitmap::kModeNormal);
    };
    if (both) {
        for (int64_t y = area.top; y < area.bottom; y += h)
            for (int64_t x = area.left; x < area.right; x += w)
                drawCell(x, y);
    } else if (alongX && !alongY) {
        for (int64_t x = area.left; x < area.right; x += w)
            drawCell(x, area.top);
    } else {
        for (int64_t y = area.top; y < area.bottom; y += h)
            drawCell(area.left, y);
    }
    return true;
}

// --- UScaledImage

UScaledImage::UScaledImage(const URect& frame, UBitmap* bitmap, uint32_t options)
    : UImage(frame, bitmap), m_options(options)
{
}

bool UScaledImage::drawImage(UDrawPort& port, const URect& update)
{
    (void)update;
    UBitmap* bitmap = getShownBitmap();
    if (!bitmap)
        return false;
    const int32_t w = bitmap->getWidth();
    const int32_t h = bitmap->getHeight();
    const URect bounds = getSizeRect();
    if (w <= 0 || h <= 0 || bounds.isEmpty())
        return true;
    const platform::Rect source{0, 0, w, h};
    if (!(m_options & kFit)) {
        port.drawBitmap(bitmap, source, uimageparts::toPlatform(bounds), getDrawMode());
        return true;
    }
    const int32_t bw = bounds.getWidth();
    const int32_t bh = bounds.getHeight();
    if (w > bw || h > bh) {
        URect into = bounds;
        const int64_t fittedHeight = int64_t(bw) * h / w;
        if (fittedHeight > bh) {
            const int32_t fittedWidth = int32_t(int64_t(w) * bh / h);
            into.left = (bw - fittedWidth) / 2;
            into.right = into.left + fittedWidth;
        } else {
            into.top = (bh - int32_t(fittedHeight)) / 2;
            into.bottom = into.top + int32_t(fittedHeight);
        }
        port.drawBitmap(bitmap, source, uimageparts::toPlatform(into), UBitmap::kModeNormal);
    } else {
        const platform::Rect centred{(bw - w) / 2, (bh - h) / 2, w, h};
        port.drawBitmap(bitmap, source, centred, UBitmap::kModeTransparent);
    }
    return true;
}

void UScaledImage::resizeSubviews(const URect& oldBounds)
{
    invalidate();
    UImage::resizeSubviews(oldBounds);
}

// --- nine-part images

UTiledMarginImage::UTiledMarginImage(const URect& frame, UBitmap* bitmap, uint32_t type, const URect& margin)
    : UImage(frame, bitmap), m_margin(margin), m_type(type)
{
}

UTiledMarginImage::UTiledMarginImage(const URect& frame, UBitmap* bitmap, uint32_t type, int32_t margin)
    : UTiledMarginImage(frame, bitmap, type, URect(margin, margin, margin, margin))
{
}

bool UTiledMarginImage::drawNine(UDrawPort& port, bool withCentre)
{
    UBitmap* bitmap = getShownBitmap();
    if (!bitmap)
        return false;
    URect onDevice;
    IBitmapDevice* device = uimageparts::bitmapDevice(port, getSizeRect(), onDevice);
    if (!device)
        return true;
    if (withCentre)
        drawTiledFrame(*device, onDevice, *bitmap, m_margin);
    else
        drawTiledBorder(*device, onDevice, *bitmap, m_margin);
    return true;
}

bool UTiledMarginImage::drawImage(UDrawPort& port, const URect& update)
{
    (void)update;
    return drawNine(port, true);
}

void UTiledMarginImage::updateBounds()
{
    UImage::updateBounds();
    invalidate();
}

UTiledBorderImage::UTiledBorderImage(const URect& frame, UBitmap* bitmap, uint32_t type, const URect& margin)
    : UTiledMarginImage(frame, bitmap, type, margin)
{
}

UTiledBorderImage::UTiledBorderImage(const URect& frame, UBitmap* bitmap, uint32_t type, int32_t margin)
    : UTiledMarginImage(frame, bitmap, type, margin)
{
}

bool UTiledBorderImage::drawImage(UDrawPort& port, const URect& update)
{
    (void)update;
    return drawNine(port, false);
}

// --- UAnimatedImage

UAnimatedImage::UAnimatedImage(const URect& frame, UBitmap* bitmap, uint32_t flags, CmObject* trigger, int32_t mode)
    : UImage(frame, bitmap), m_flags(flags)
{
    makeAnimation(mode);
    setTrigger(trigger);
}

UAnimatedImage::UAnimatedImage(const UAnimatedImage& other) : UImage(other), m_flags(other.m_flags)
{
    // Each image drives its own animation: one shared would redraw the other view.
    makeAnimation(other.m_animation ? other.m_animation->getFlags() : 0);
    if (m_animation && other.m_animation)
        m_animation->setFlags(other.m_animation->getFlags() | UAnimation::kStopped);
    setTrigger(other.m_trigger);
}

UAnimatedImage::~UAnimatedImage()
{
    if (m_animation) {
        m_animation->stopNow();
        m_animation->releaseReference();
    }
    if (m_trigger) {
        if (m_observing)
            m_trigger->removeDependent(this);
        m_trigger->releaseReference();
    }
}

void UAnimatedImage::makeAnimation(int32_t mode)
{
    UBitmap* bitmap = getShownBitmap();
    if (!bitmap || !bitmap->isA("UFilmStrip"))
        return;
    auto* animation = new UFilmStripAnimation(this, static_cast<UFilmStrip*>(bitmap));
    animation->setFlags(uint16_t((animation->getFlags() & ~0x000f) | (mode & 0x0f)));
    m_animation = animation;
}

void UAnimatedImage::setAnimation(UAnimation* animation)
{
    if (animation == m_animation)
        return;
    if (animation)
        animation->addReference();
    if (m_animation) {
        m_animation->stopNow();
        m_animation->releaseReference();
    }
    m_animation = animation;
}

void UAnimatedImage::setTrigger(CmObject* trigger)
{
    if (trigger == m_trigger)
        return;
    if (trigger)
        trigger->addReference();
    if (m_trigger) {
        if (m_observing)
            m_trigger->removeDependent(this);
        m_trigger->releaseReference();
    }
    m_observing = false;
    m_trigger = trigger;
    if (m_trigger && isWindowOpen()) {
        m_trigger->addDependent(this);
        m_observing = true;
    }
}

void UAnimatedImage::startAnimation()
{
    if (m_animation)
        m_animation->start();
}

void UAnimatedImage::stopAnimation()
{
    invalidate();
    if (m_animation)
        m_animation->stopNow();
}

bool UAnimatedImage::drawImage(UDrawPort& port, const URect& update)
{
    if (!m_animation)
        return UImage::drawImage(port, update);
    UBitmap* bitmap = getShownBitmap();
    URect onDevice;
    IBitmapDevice* device = uimageparts::bitmapDevice(port, getSizeRect(), onDevice);
    if (device)
        (void)m_animation->draw(*device, bitmap ? bitmap->getRect() : URect(), onDevice);
    return true;
}

int32_t UAnimatedImage::notify(FMessage& message)
{
    if (message.hasName("AnimationDone")) {
        if (CmObject* listener = getListener())
            (void)listener->notify(message);
        return 1;
    }
    return UImage::notify(message);
}

void UAnimatedImage::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_trigger) {
        const bool on = m_trigger->isA("UValue") && static_cast<UValue*>(m_trigger)->getValue() != 0;
        if (on) {
            startAnimation();
        } else {
            invalidate();
            if (m_animation)
                m_animation->stopNow();
        }
        return;
    }
    UImage::update(sender, message);
}

void UAnimatedImage::attached(UView* to)
{
    if (m_animation && isAutoStart() && isShown())
        m_animation->start();
    if (m_trigger && !m_observing) {
        m_trigger->addDependent(this);
        m_observing = true;
    }
    UImage::attached(to);
}

void UAnimatedImage::removed(UView* from)
{
    if (m_animation)
        m_animation->stopNow();
    if (m_trigger && m_observing) {
        m_trigger->removeDependent(this);
        m_observing = false;
    }
    UImage::removed(from);
}

// --- UScaledBitmapCache

UScaledBitmapCache::UScaledBitmapCache(UBitmap* source, const UPoint& size) : m_source(source), m_size(size)
{
    if (m_source)
        m_source->addReference();
    (void)getScaled(size);
}

UScaledBitmapCache::UScaledBitmapCache(const UScaledBitmapCache& other)
    : CmObject(other), m_source(other.m_source), m_copy(other.m_copy), m_size(other.m_size)
{
    if (m_source)
        m_source->addReference();
    if (m_copy)
        m_copy->addReference();
}

UScaledBitmapCache::~UScaledBitmapCache()
{
    if (m_copy)
        m_copy->releaseReference();
    if (m_source)
        m_source->releaseReference();
}

UBitmap* UScaledBitmapCache::getScaled(const UPoint& size)
{
    m_size = size;
    if (m_copy && m_copy->getWidth() == size.x && m_copy->getHeight() == size.y)
        return m_copy;
    if (m_copy) {
        m_copy->releaseReference();
        m_copy = nullptr;
    }
    if (!m_source || size.x <= 0 || size.y <= 0 || int64_t(size.x) * size.y > UDIBitmap::kMaxPixels)
        return nullptr;
    if (m_source->getWidth() == size.x && m_source->getHeight() == size.y) {
        m_copy = m_source;
        m_copy->addReference();
        return m_copy;
    }
    auto copy = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint(size.x, size.y)));
    if (!copy->getHandle() ||
        !copy->copyFromBitmap(*m_source, m_source->getRect(), URect(0, 0, size.x, size.y)))
        return nullptr;
    m_copy = copy.take();
    return m_copy;
}

void UScaledBitmapCache::setSource(UBitmap* source)
{
    if (source)
        source->addReference();
    if (m_copy) {
        m_copy->releaseReference();
        m_copy = nullptr;
    }
    if (m_source)
        m_source->releaseReference();
    m_source = source;
    (void)getScaled(m_size);
}

// --- UCustomImage

UCustomImage::UCustomImage(const URect& frame, UBitmap* bitmap, uint32_t options, const char* key)
    : UImage(frame, bitmap), m_key(key ? key : ""), m_options(options),
      m_cache(new UScaledBitmapCache(bitmap, bitmap ? UPoint(bitmap->getWidth(), bitmap->getHeight()) : UPoint()))
{
    UIWizard::getOrCreate().addSkinDependent(this);
}

UCustomImage::UCustomImage(const UCustomImage& other)
    : UImage(other), ISkinDependent(other), m_key(other.m_key), m_options(other.m_options), m_path(other.m_path),
      m_cache(new UScaledBitmapCache(*other.m_cache))
{
    if (m_path)
        m_path->addReference();
    UIWizard::getOrCreate().addSkinDependent(this);
}

UCustomImage::~UCustomImage()
{
    if (UIWizard* wizard = UIWizard::instance())
        wizard->removeSkinDependent(this);
    if (m_path)
        m_path->releaseReference();
    m_cache->releaseReference();
}

void UCustomImage::setPath(FNPath* path)
{
    if (path)
        path->addReference();
    if (m_path)
        m_path->releaseReference();
    m_path = path;
}

Orvantide::IPtr<UDIBitmap> UCustomImage::readPicture(const FNPath& path)
{
    registerBitmapFileHandler();
    UGraphicFileHandler* handler = findGraphicFileHandler(typeOfPath(path));
    if (!handler)
        handler = findGraphicFileHandler(getMetaBitmapImporterType());
    if (!handler)
        return {};
    Orvantide::IPtr<FStream> stream = FNFileSystem::global().openFile(path, FFileSystem::kInternalRead, nullptr);
    if (!stream)
        return {};
    auto picture = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap);
    // A reader that failed half way may have left pixels: only a whole read counts.
    const bool read = handler->readBitmap(*picture, *stream, 24, 0, nullptr);
    (void)FNFileSystem::global().closeStream(*stream);
    if (!read || !picture->hasPixels())
        return {};
    return picture;
}

bool UCustomImage::loadPicture(const FNPath& path)
{
    Orvantide::IPtr<UDIBitmap> picture = readPicture(path);
    if (!picture)
        return false;
    m_cache->setSource(picture.get());
    setPath(static_cast<FNPath*>(path.clone()));
    m_path->releaseReference(); // the clone's own count; setPath took one
    return true;
}

bool UCustomImage::drawImage(UDrawPort& port, const URect& update)
{
    UBitmap* bitmap = nullptr;
    if (m_options & kScaleToView)
        bitmap = m_cache->getScaled(UPoint(getWidth(), getHeight()));
    else
        bitmap = m_cache->getSource();
    if (bitmap)
        (void)uimageparts::drawClipped(port, bitmap, update, getDrawMode());
    return true;
}

Orvantide::IPtr<FNPath> UCustomImage::extractImagePath(UDragPack* pack)
{
    if (!pack || pack->count() <= 0)
        return {};
    Orvantide::IPtr<FNPath> path;
    if (CmObject* found = pack->getAt(0, "FNPath"))
        path = Orvantide::IPtr<FNPath>::share(static_cast<FNPath*>(found));
    else if (auto converted = pack->getAs(0, "FNPath"); converted && converted->isA("FNPath"))
        path = Orvantide::IPtr<FNPath>::share(static_cast<FNPath*>(converted.get()));
    if (!path)
        return {};
    registerBitmapFileHandler();
    const FFileType type = typeOfPath(*path);
    for (const FFileType& readable : collectGraphicFileTypes(false))
        if (readable.isSameType(type))
            return path;
    return {};
}

bool UCustomImage::isOverForeignView(const Orvantide::Point& point) const
{
    UView* window = getWindow();
    if (!window || !window->isA("UWindow"))
        return false;
    Orvantide::Point inWindow = point;
    localToWindow(inWindow);
    UView* there = static_cast<UWindow*>(window)->viewAt({inWindow.x, inWindow.y});
    return there && there != this && !there->isA("UImage") && !there->isA("UFrame");
}

bool UCustomImage::dragEnter(const Orvantide::Point& point, UDragPack* pack)
{
    if (isOverForeignView(point))
        return false;
    return extractImagePath(pack) != nullptr;
}

bool UCustomImage::dragOver(const Orvantide::Point& point, UDragPack* pack)
{
    (void)pack;
    return !isOverForeignView(point);
}

int32_t UCustomImage::drop(const Orvantide::Point& point, UDragPack* pack)
{
    (void)point;
    Orvantide::IPtr<FNPath> path = extractImagePath(pack);
    // A file that does not load is no copy made: the drag source learns it was refused.
    if (!path || !loadPicture(*path))
        return UDragPack::kRefused;
    invalidate();
    return UDragPack::kCopied;
}

void UCustomImage::buildKey()
{
    m_key = "UCustomImage";
    if (UIWizard* wizard = UIWizard::instance())
        if (USkinDescription* skin = wizard->getDescription()) {
            const std::string name = skin->getVariable("Skin-Name");
            if (!name.empty())
                m_key += "\\" + name;
        }
    if (auto* base = static_cast<UBaseView*>(findAncestorOfClass("UBaseView")); base && !base->getName().empty())
        m_key += "\\" + base->getName();
}

void UCustomImage::attached(UView* to)
{
    UImage::attached(to);
    if (m_key.empty())
        buildKey();
    CmObject* stored = FDefaultPool::global().getObject(m_key.c_str(), kPathAttribute, "FNPath", 0);
    if (stored && stored->isA("FNPath")) {
        // The pool may drop its object while the picture loads; hold it for the call.
        auto path = Orvantide::IPtr<FNPath>::share(static_cast<FNPath*>(stored));
        (void)loadPicture(*path);
    }
}

void UCustomImage::removed(UView* from)
{
    if (m_path && !m_key.empty())
        (void)FDefaultPool::global().setObject(
            m_key.c_str(), kPathAttribute, Orvantide::IPtr<CmObject>::adopt(m_path->clone()), 0);
    UImage::removed(from);
}

void UCustomImage::skinNotified()
{
    if (!m_key.empty())
        (void)FDefaultPool::global().setObject(m_key.c_str(), kPathAttribute, nullptr, 0);
    setPath(nullptr);
    m_cache->setSource(getShownBitmap());
    invalidate();
    if (UViewHost* host = UView::host())
        if (UView* window = getWindow())
            (void)host->paintWindow(window);
}

// --- the factory

Orvantide::IPtr<UImage> createImageView(const URect& frame, UBitmap* bitmap, uint32_t type)
{
    using Ptr = Orvantide::IPtr<UImage>;
    switch (type & 0xff) {
    case 1:
        return Ptr::adopt(new UScaledImage(frame, bitmap, type & ~0xffu));
    case 2:
    case 4:
    case 6:
        return Ptr::adopt(new URepeatedImage(frame, bitmap, type));
    case 8:
        return Ptr::adopt(new UAnimatedImage(frame, bitmap, UAnimatedImage::kAutoStart, nullptr, 17));
    case 16:
    case 17:
        if (!bitmap)
            return {};
        return Ptr::adopt(new UCustomImage(frame, bitmap, type, nullptr));
    case 32:
        return Ptr::adopt(new UTiledMarginImage(frame, bitmap, type, 18));
    case 64:
        return Ptr::adopt(new UTiledBorderImage(frame, bitmap, type, 18));
    default:
        return Ptr::adopt(new UImage(frame, bitmap));
    }
}
