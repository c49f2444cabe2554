#pragma once

#include <cstdint>

#include "files/image/ubitmap.h"

class FPath;
struct FBuiltinResource;

// A bitmap whose picture is a raw-data resource of a module (a BMP or PNG), loaded on first need
// and never searched again after a failed try.
class UBitmapResource : public UBitmap {
    CM_DECLARE_CLASS(UBitmapResource, UBitmap)
public:
    // A null module is the program's own.
    UBitmapResource(int32_t resourceId, const FBuiltinResource* module = nullptr);
    UBitmapResource(const UBitmapResource& other);
    ~UBitmapResource() override;

    UDIBitmap* getHandle() override;
    int32_t getWidth() const override;
    int32_t getHeight() const override;
    bool draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode) override;
    bool loadAttempted() const { return m_loadAttempted; }

private:
    int32_t m_resourceId;
    const FBuiltinResource* m_module;
    bool m_loadAttempted = false;
};

// A bitmap read from an image file at construction; without a readable file it has no picture.
class UBitmapFile : public UBitmap {
    CM_DECLARE_CLASS(UBitmapFile, UBitmap)
public:
    UBitmapFile() = default;
    explicit UBitmapFile(const FPath& path);
    UBitmapFile(const UBitmapFile& other) = default;
    ~UBitmapFile() override;

    // Drops the old picture first; true when a picture was read.
    bool load(const FPath& path);
    // The stored picture, none included: no blank one is made.
    UDIBitmap* getHandle() override;
};

// A bitmap painted from an icon: the system's question (0), warning (1) and information (2) icons
// are the program's own pictures; any other index obtains no icon and paints nothing. The picture
// is the icon over white; drawing shows the icon itself, blended, unless the disabled look is asked.
class UIconBitmap : public UBitmap {
    CM_DECLARE_CLASS(UIconBitmap, UBitmap)
public:
    UIconBitmap() = default;
    // The icon's own size; a null module is the program's own.
    explicit UIconBitmap(int32_t systemIcon, const FBuiltinResource* module = nullptr);
    UIconBitmap(const UIconBitmap& other);
    ~UIconBitmap() override;

    bool hasIcon() const { return m_icon != nullptr; }
    bool draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode) override;

private:
    Orvantide::IPtr<UDIBitmap> m_icon;
};

// Stands for another bitmap: size, picture, transparency and drawing are the target's.
class UDelegatedBitmap : public UBitmap {
    CM_DECLARE_CLASS(UDelegatedBitmap, UBitmap)
public:
    UDelegatedBitmap() = default;   // only for the class record; a delegate is made with a target
    explicit UDelegatedBitmap(UBitmap* target);
    UDelegatedBitmap(const UDelegatedBitmap& other);
    ~UDelegatedBitmap() override;

    UBitmap* getTarget() const { return m_target.get(); }

    UDIBitmap* getHandle() override;
    URect getBounds() override;
    int32_t getWidth() const override;
    int32_t getHeight() const override;
    int32_t getBitDepth() override;
    void setTransparentColor(const UColor& color) override;
    void clearTransparency() override;
    bool hasTransparentColor() const override;
    bool createHandle() override { return true; }
    bool copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst) override;
    bool copyFromBitmap(UBitmap& other, const URect& src, const URect& dst) override;
    Orvantide::IPtr<UBitmap> copySection(const URect& area) override;
    bool draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode) override;
    bool resize(UPoint newSize) override { (void)newSize; return false; }

protected:
    Orvantide::IPtr<UBitmap> m_target;
};

// Paints the current frame of an animation over a bitmap's place; true when it painted.
class IFrameDrawer {
public:
    virtual bool paintFrame(IBitmapDevice& device, const URect& src, const URect& dst) = 0;

protected:
    ~IFrameDrawer() = default;
};

// A delegating bitmap over which a frame drawer (attached by the bitmap's user, not owned) may
// paint instead.
class UAnimatedBitmap : public UDelegatedBitmap {
    CM_DECLARE_CLASS(UAnimatedBitmap, UDelegatedBitmap)
public:
    UAnimatedBitmap() = default;
    explicit UAnimatedBitmap(UBitmap* target) : UDelegatedBitmap(target) {}
    UAnimatedBitmap(const UAnimatedBitmap& other) = default;
    ~UAnimatedBitmap() override;

    void setFrameDrawer(IFrameDrawer* drawer) { m_frameDrawer = drawer; }
    IFrameDrawer* getFrameDrawer() const { return m_frameDrawer; }
    bool draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode) override;

private:
    IFrameDrawer* m_frameDrawer = nullptr;
};

// A nine-part bitmap: the corners of the target keep their size, the edges and the centre stretch
// (or repeat, by the tile flags) to any destination. The inner rectangle is kept inside the target.
class UDynamicBitmap : public UDelegatedBitmap {
    CM_DECLARE_CLASS(UDynamicBitmap, UDelegatedBitmap)
public:
    static constexpr int32_t kTileVertical = 1;
    static constexpr int32_t kTileHorizontal = 2;

    UDynamicBitmap() = default;
    UDynamicBitmap(UBitmap* target, int32_t flags, const URect& inner);
    UDynamicBitmap(const UDynamicBitmap& other) = default;
    ~UDynamicBitmap() override;

    const URect& getInner() const { return m_inner; }
    bool draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode) override;

private:
    URect m_inner;
    int32_t m_flags = 0;
    bool m_tileHorizontal = false;
    bool m_tileVertical = false;
};

// Nine-part helpers: the piece cut to the visible source, unscaled at (x, y); tiles of a source
// along a destination starting `phase` pixels into the source. Empty sources and destinations
// draw nothing.
bool drawPiece(IBitmapDevice& device, UBitmap& bitmap, const URect& piece, const URect& visible, int32_t x,
               int32_t y, int32_t mode);
void tileRowFrom(IBitmapDevice& device, UBitmap& bitmap, const URect& source, const URect& destination,
                 int32_t phase, int32_t mode, bool fullHeight);
void tileColumnFrom(IBitmapDevice& device, UBitmap& bitmap, const URect& source, const URect& destination,
                    int32_t phase, int32_t mode, bool fullWidth);
void tileGridFrom(IBitmapDevice& device, UBitmap& bitmap, const URect& source, const URect& destination,
                  int32_t phaseX, int32_t phaseY, int32_t mode);

// The bitmap at its natural size repeated over the area (mode 4), copies outside `visible` skipped.
void tileHorizontally(IBitmapDevice& device, UBitmap& bitmap, const URect& area, const URect& visible);
void tileVertically(IBitmapDevice& device, UBitmap& bitmap, const URect& area, const URect& visible);
void tileArea(IBitmapDevice& device, UBitmap& bitmap, const URect& area, const URect& visible);

// Frames from a picture whose border widths are the rectangle's sides (mode 3).
void drawTiledFrame(IBitmapDevice& device, const URect& destination, UBitmap& bitmap, const URect& borders);
void drawTiledBorder(IBitmapDevice& device, const URect& destination, UBitmap& bitmap, const URect& borders);
void drawTiledStrip(IBitmapDevice& device, const URect& destination, UBitmap& bitmap, const URect& borders);

// Scaled to fit keeping the aspect (always, or when the destination is too small; mode 4, the
// draw's answer), else centred at natural size (mode 3, answer false). An empty picture or
// destination draws nothing and answers false.
bool drawFitted(IBitmapDevice& device, UBitmap& bitmap, const URect& destination, bool alwaysScale);
