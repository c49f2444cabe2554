#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/graphics/upoint.h"
#include "foundation/graphics/urect.h"
#include "ui/draw/uiwizard.h"
#include "ui/view/uview.h"

class FNPath;
class UAnimation;
class UBitmap;
class UDIBitmap;
class UDragPack;

// A view that shows one of the bitmaps it holds: backgrounds and decorations of skinned panels,
// state pictures chosen by index. The kinds below add repeating, scaling, nine-part frames, film-strip
// animation and a picture the user replaces by dropping an image file. A listener set on an image
// hears its mouse as "MouseDown", "MouseUp" and "MouseMove" ("Where": the point, "View": the image).
//
// Ownership: each held bitmap carries one reference of the image; the listener is borrowed and must
// outlive the image or be cleared first. UI thread.
class UImage : public UView {
    CM_DECLARE_CLASS(UImage, UView)
public:
    static constexpr int16_t kDefaultDrawMode = 4;

    UImage() = default;
    // A frame of width (height) 0 or less takes the bitmap's width (height). A null bitmap shows none.
    UImage(const URect& frame, UBitmap* bitmap);
    // `count` bitmaps from the resources numbered first, first + 1, ...; the first is shown.
    UImage(const URect& frame, int32_t firstResource, int16_t count);
    UImage(const UImage& other);
    UImage& operator=(const UImage&) = delete;
    ~UImage() override;

    void setDrawMode(int16_t mode) { m_drawMode = mode; }
    int16_t getDrawMode() const { return m_drawMode; }
    void setListener(CmObject* listener) { m_listener = listener; }
    CmObject* getListener() const { return m_listener; }

    // The bitmap at the index is shown (none outside the array); invalidates on a change. True.
    bool selectBitmap(int16_t index);
    // Takes a reference; shows element 0 when nothing is shown yet. Null is refused.
    void addBitmap(UBitmap* bitmap);
    void addResourceBitmap(int32_t number);
    // The shown bitmap leaves the array; the new one (null: none) is appended and shown.
    void replaceBitmap(UBitmap* bitmap);
    UBitmap* getShownBitmap() const { return m_shown; }
    int32_t countBitmaps() const { return static_cast<int32_t>(m_bitmaps.size()); }
    UBitmap* getBitmapAt(int32_t index) const;

    // The image's own drawing in view coordinates; false when it drew nothing.
    virtual bool drawImage(UDrawPort& port, const URect& update);
    void draw(UDrawPort& port, const platform::Rect& update) override;

    bool onMouseDown(platform::Point point) override;
    bool onMouseUp(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    bool updateCursor(platform::Point point) override { (void)point; return m_listener != nullptr; }

protected:
    void showBitmap(UBitmap* bitmap);
    // Sends a mouse message to the listener.
    void tellListener(const char* name, platform::Point point);

private:
    std::vector<UBitmap*> m_bitmaps;   // one reference each
    UBitmap* m_shown = nullptr;        // one of m_bitmaps, or null
    CmObject* m_listener = nullptr;    // borrowed
    int16_t m_drawMode = kDefaultDrawMode;
};

// The bitmap repeated over the view from its top-left corner: flags 2 along x, 4 along y, 6 both;
// the last copy of a row or column shows the start of the bitmap, cut.
class URepeatedImage : public UImage {
    CM_DECLARE_CLASS(URepeatedImage, UImage)
public:
    enum Tiling : uint32_t { kHorizontal = 2, kVertical = 4, kBoth = 6 };
    URepeatedImage() = default;
    URepeatedImage(const URect& frame, UBitmap* bitmap, uint32_t tiling);
    uint32_t getTiling() const { return m_tiling; }
    bool drawImage(UDrawPort& port, const URect& update) override;

private:
    uint32_t m_tiling = kVertical;
};

// The bitmap stretched over the view, or with option 0x100 fitted keeping its proportions.
class UScaledImage : public UImage {
    CM_DECLARE_CLASS(UScaledImage, UImage)
public:
    static constexpr uint32_t kFit = 0x100;
    UScaledImage() = default;
    UScaledImage(const URect& frame, UBitmap* bitmap, uint32_t options);
    uint32_t getOptions() const { return m_options; }
    bool drawImage(UDrawPort& port, const URect& update) override;
    void resizeSubviews(const URect& oldBounds) override;

private:
    uint32_t m_options = 0;
};

// A nine-part frame: the margin's sides cut the bitmap; corners drawn once, edges and centre
// repeated between them (mode 3, the last copy of a run cut).
class UTiledMarginImage : public UImage {
    CM_DECLARE_CLASS(UTiledMarginImage, UImage)
public:
    UTiledMarginImage() = default;
    UTiledMarginImage(const URect& frame, UBitmap* bitmap, uint32_t type, const URect& margin);
    UTiledMarginImage(const URect& frame, UBitmap* bitmap, uint32_t type, int32_t margin);
    const URect& getMargin() const { return m_margin; }
    uint32_t getType() const { return m_type; }
    bool drawImage(UDrawPort& port, const URect& update) override;
    void updateBounds() override;

protected:
    bool drawNine(UDrawPort& port, bool withCentre);

private:
    URect m_margin;
    uint32_t m_type = 0;
};

// As the margin image without the centre part: the inner area stays undrawn.
class UTiledBorderImage : public UTiledMarginImage {
    CM_DECLARE_CLASS(UTiledBorderImage, UTiledMarginImage)
public:
    UTiledBorderImage() = default;
    UTiledBorderImage(const URect& frame, UBitmap* bitmap, uint32_t type, const URect& margin);
    UTiledBorderImage(const URect& frame, UBitmap* bitmap, uint32_t type, int32_t margin);
    bool drawImage(UDrawPort& port, const URect& update) override;
};

// A film strip played by an animation: it runs while the image is attached and shown with
// flag 0x1, or while its trigger (a value) is true. The animation's "AnimationDone" goes to the
// listener. Without a film strip it draws as a plain image.
//
// Ownership: one reference each on the animation and the trigger. UI thread.
class UAnimatedImage : public UImage {
    CM_DECLARE_CLASS(UAnimatedImage, UImage)
public:
    static constexpr uint32_t kAutoStart = 0x1;
    UAnimatedImage() = default;
    // The low four bits of `mode` go to the animation's mode byte.
    UAnimatedImage(const URect& frame, UBitmap* bitmap, uint32_t flags, CmObject* trigger, int32_t mode);
    // A copy plays an animation of its own over the same film strip.
    UAnimatedImage(const UAnimatedImage& other);
    ~UAnimatedImage() override;

    UAnimation* getAnimation() const { return m_animation; }
    void setAnimation(UAnimation* animation);
    CmObject* getTrigger() const { return m_trigger; }
    void setTrigger(CmObject* trigger);
    void setAutoStart(bool on) { m_flags = on ? (m_flags | kAutoStart) : (m_flags & ~kAutoStart); }
    bool isAutoStart() const { return (m_flags & kAutoStart) != 0; }
    void startAnimation();
    void stopAnimation();

    bool drawImage(UDrawPort& port, const URect& update) override;
    int32_t notify(FMessage& message) override;
    void update(CmObject* sender, int32_t message) override;
    // Attaching (showing, too) starts an auto-start animation; removing (hiding) stops it.
    void attached(UView* to) override;
    void removed(UView* from) override;

private:
    void makeAnimation(int32_t mode);

    UAnimation* m_animation = nullptr;   // one reference
    CmObject* m_trigger = nullptr;       // one reference
    uint32_t m_flags = 0;
    bool m_observing = false;            // registered with the trigger
};

// The source bitmap and one copy of it at the size last asked for, made again only when the size
// changes. Ownership: a reference on each.
class UScaledBitmapCache : public CmObject {
    CM_DECLARE_CLASS(UScaledBitmapCache, CmObject)
public:
    UScaledBitmapCache() = default;
    UScaledBitmapCache(UBitmap* source, const UPoint& size);
    UScaledBitmapCache(const UScaledBitmapCache& other);
    UScaledBitmapCache& operator=(const UScaledBitmapCache&) = delete;
    ~UScaledBitmapCache() override;

    // The copy of that size; null for an empty or too large size or without a source.
    UBitmap* getScaled(const UPoint& size);
    // The copy is dropped and made again at the kept size.
    void setSource(UBitmap* source);
    UBitmap* getSource() const { return m_source; }
    const UPoint& getWantedSize() const { return m_size; }

private:
    UBitmap* m_source = nullptr;   // one reference
    UBitmap* m_copy = nullptr;     // one reference
    UPoint m_size;
};

// A picture the user replaces by dropping an image file on it. The chosen file's path is kept under
// "Path" in the defaults set named by the key ("UCustomImage", then the skin's name and the
// enclosing base view's name, each after a backslash, where they are not empty), read on every
// attach and written on every removal; a skin reload forgets it. A file that does not load leaves
// the picture as it was. UI thread.
class UCustomImage : public UImage, public ISkinDependent {
    CM_DECLARE_CLASS(UCustomImage, UImage)
public:
    static constexpr uint32_t kScaleToView = 0x1;
    static constexpr const char* kPathAttribute = "Path";

    UCustomImage() : UCustomImage(URect(), nullptr, 16, nullptr) {}
    UCustomImage(const URect& frame, UBitmap* bitmap, uint32_t options, const char* key);
    UCustomImage(const UCustomImage& other);
    ~UCustomImage() override;

    const std::string& getKey() const { return m_key; }
    uint32_t getOptions() const { return m_options; }
    FNPath* getPicturePath() const { return m_path; }
    UScaledBitmapCache& cache() { return *m_cache; }
    // Reads the file through the image readers; true when it loaded and became the picture.
    bool loadPicture(const FNPath& path);
    // The picture of a file, read whole by its type's reader; null when it cannot be.
    static Orvantide::IPtr<UDIBitmap> readPicture(const FNPath& path);
    // A readable image file named by the drag, or null: a path object, else the first item converted.
    static Orvantide::IPtr<FNPath> extractImagePath(UDragPack* pack);
    // Whether another view than an image or a frame lies over the point (view coordinates).
    bool isOverForeignView(const Orvantide::Point& point) const;

    bool drawImage(UDrawPort& port, const URect& update) override;
    bool dragEnter(const Orvantide::Point& point, UDragPack* pack) override;
    bool dragOver(const Orvantide::Point& point, UDragPack* pack) override;
    int32_t drop(const Orvantide::Point& point, UDragPack* pack) override;
    void attached(UView* to) override;
    void removed(UView* from) override;
    void skinChanged() override {}
    void skinNotified() override;

private:
    void buildKey();
    void setPath(FNPath* path);

    std::string m_key;
    uint32_t m_options = 16;
    FNPath* m_path = nullptr;            // one reference
    UScaledBitmapCache* m_cache = nullptr; // owned
};

// The image kind for a type word of a description: by its low byte 1 scaled, 2/4/6 repeated,
// 8 animated, 16/17 custom (null without a bitmap), 32 nine-part, 64 nine-part border, else plain.
// The caller owns the answer's reference.
Orvantide::IPtr<UImage> createImageView(const URect& frame, UBitmap* bitmap, uint32_t type);
