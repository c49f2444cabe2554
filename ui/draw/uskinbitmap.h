#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "ui/draw/uiwizard.h"

struct FBuiltinResource;

// A picture of the current skin by name: follows every skin change and forwards its drawing to
// the skin's picture. A copy keeps the picture it was copied with and follows no skin change.
// UI thread.
class USkinBitmap : public UBitmap, public ISkinDependent {
    CM_DECLARE_CLASS(USkinBitmap, UBitmap)
public:
    USkinBitmap() : USkinBitmap("") {}
    explicit USkinBitmap(const char* name);
    USkinBitmap(const USkinBitmap& other);
    ~USkinBitmap() override;

    const std::string& getName() const { return m_name; }
    UBitmap* getSkinBitmap() const { return m_skinPicture.get(); }

    bool isValid() const override { return m_skinPicture != nullptr; }
    UDIBitmap* getHandle() override;
    URect getBounds() override;
    int32_t getWidth() const override;
    int32_t getHeight() const override;
    int32_t getBitDepth() override;
    void setTransparentColor(const UColor& color) override;
    void clearTransparency() override;
    bool hasTransparentColor() const override;
    bool createHandle() override;
    bool copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst) override;
    bool copyFromBitmap(UBitmap& other, const URect& src, const URect& dst) override;
    Orvantide::IPtr<UBitmap> copySection(const URect& area) override;
    bool draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode) override;
    bool resize(UPoint newSize) override;

    void skinChanged() override;

private:
    Orvantide::IPtr<UBitmap> m_skinPicture;
    std::string m_name;
    bool m_registered = false;
};

// Bitmaps in order, one reference held to each, and a current one.
class UBitmapCollection : public CmObject {
    CM_DECLARE_CLASS(UBitmapCollection, CmObject)
public:
    UBitmapCollection() = default;
    // Added and made current (the caller's reference is taken over).
    explicit UBitmapCollection(UBitmap* bitmap);
    // Resources first .. first + count - 1, element 0 current.
    UBitmapCollection(int32_t firstResource, int32_t count, const FBuiltinResource* module);
    UBitmapCollection(const UBitmapCollection& other);
    ~UBitmapCollection() override;

    virtual bool isValid() const { return true; }
    virtual bool addResource(int32_t resourceId, const FBuiltinResource* module);
    // Takes over the caller's reference.
    virtual bool add(UBitmap* bitmap);
    // Null out of range.
    virtual bool select(int32_t index);
    virtual int32_t count() const;
    virtual UBitmap* at(int32_t index) const;
    virtual UBitmap* current() const;

private:
    std::vector<UBitmap*> m_bitmaps;
    UBitmap* m_current = nullptr;
};

// A picture collection of the current skin by name; empty until the first skin change after it
// is made. A copy keeps the collection it was copied with.
class USkinBitmapCollection : public UBitmapCollection, public ISkinDependent {
    CM_DECLARE_CLASS(USkinBitmapCollection, UBitmapCollection)
public:
    USkinBitmapCollection() : USkinBitmapCollection("") {}
    // The name text is not copied: static names only.
    explicit USkinBitmapCollection(const char* name);
    USkinBitmapCollection(const USkinBitmapCollection& other);
    ~USkinBitmapCollection() override;

    bool isValid() const override { return m_skinCollection != nullptr; }
    bool addResource(int32_t resourceId, const FBuiltinResource* module) override;
    bool add(UBitmap* bitmap) override;
    bool select(int32_t index) override;
    int32_t count() const override;
    UBitmap* at(int32_t index) const override;
    UBitmap* current() const override;

    void skinChanged() override;

private:
    Orvantide::IPtr<UBitmapCollection> m_skinCollection;
    const char* m_name;
    bool m_registered = false;
};

// A colour taken from the current skin by name, falling back to its default, and following every
// skin change. UI thread.
class USkinColor : public UColor, public ISkinDependent {
public:
    USkinColor(const char* name, const UColor& fallback);
    USkinColor(const USkinColor& other);
    USkinColor& operator=(const USkinColor&) = delete;
    ~USkinColor();

    const std::string& getName() const { return m_name; }
    const UColor& getDefault() const { return m_default; }
    void skinChanged() override;

private:
    std::string m_name;
    UColor m_default;
};
