#pragma once

#include <cstdint>

#include "foundation/graphics/ucolor.h"

// What a view fills with: a colour, a fill mode and a pattern word (their meaning belongs to the
// drawing device), an alpha factor, an antialias flag and an optional bitmap the device tiles. The
// brush carries, copies, compares and stores them. A clone (the copy constructor) starts alpha at 1.0
// and antialias off; assign copies every field. One thread at a time.
class UBrush : public CmObject {
    CM_DECLARE_CLASS(UBrush, CmObject)
public:
    int16_t mode = 0;
    int16_t pattern = 1;
    UColor color = UColor::UColorFromTable(1);
    float alpha = 1.0f;
    uint8_t antialias = 0;

    UBrush() = default;
    explicit UBrush(int32_t tableEntry) : color(UColor::UColorFromTable(tableEntry)) {}
    explicit UBrush(const UColor& c) : color(c) {}
    UBrush(const UBrush& other);
    UBrush& operator=(const UBrush& other)
    {
        assign(other);
        return *this;
    }
    ~UBrush() override = default;

    // Table entry 0 with the bitmap (retained).
    static Orvantide::IPtr<UBrush> UBrushWithBitmap(CmObject* bitmap);

    void assign(const UBrush& other);
    UColor& getColor() { return color; }
    const UColor& getColor() const { return color; }
    void setBitmap(CmObject* bitmap) { m_bitmap = Orvantide::IPtr<CmObject>::share(bitmap); }
    CmObject* getBitmap() const { return m_bitmap.get(); }

    // Colour, mode, pattern, alpha and antialias; the bitmap is not compared.
    bool equals(const UBrush& other) const;

    // The colour's fields, mode and pattern (16-bit), alpha (32-bit float), antialias (16-bit 0 or 1);
    // antialias is read from version 2 on and kept otherwise. The bitmap is not stored.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // "Color" (nested), "Mode", "Pattern", "Alpha", "Antialias".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    Orvantide::IPtr<CmObject> m_bitmap;
};
