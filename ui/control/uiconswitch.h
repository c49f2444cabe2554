#pragma once

#include "ui/control/uswitch.h"

// A bitmap switch with an icon centred on it (moved by an offset): the icon greyed while the
// value is disabled, the frame always in its normal look. UI thread only.
class UIconSwitch : public USwitch {
    CM_DECLARE_CLASS(UIconSwitch, USwitch)
public:
    UIconSwitch() = default;
    // The icon is shared (a reference added).
    UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, uint32_t style);
    UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, uint32_t style, UValue* value);
    UIconSwitch(const UIconSwitch& other);
    UIconSwitch& operator=(const UIconSwitch&) = delete;
    ~UIconSwitch() override;

    // Shares the new icon, releases the old; redraws at once when shown in an open window.
    virtual void setIcon(UBitmap* icon);
    virtual UBitmap* getIcon() const { return m_icon; }
    void setIconOffset(const Orvantide::Point& offset) { m_iconOffset = offset; }
    const Orvantide::Point& getIconOffset() const { return m_iconOffset; }

    void draw(UDrawPort& port, const platform::Rect& update) override;

private:
    UBitmap* m_icon = nullptr; // one reference
    Orvantide::Point m_iconOffset;
};
