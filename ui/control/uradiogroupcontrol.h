#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "ui/control/ucontrol.h"

class UBitmap;

// A radio group that builds its own buttons from a string-list value: one button per entry, each
// with a two-state value of its own, side by side (layout 0x200) or one below the other, radio
// buttons titled with the entries' texts or, given bitmaps, toggle switches showing bitmap i. The
// group value holds the index of the button that is on. Answers "URadioGroupControl", then as a
// view: it does not count as a "UControl" in view searches. UI thread.
class URadioGroupControl : public UControl {
    CM_DECLARE_CLASS(URadioGroupControl, UView)
public:
    static constexpr int16_t kSideBySide = 0x200;

    URadioGroupControl();
    // An empty frame bound to the value (null: a new integer value 0..1); builds nothing.
    explicit URadioGroupControl(UValue* value);
    // A null value binds a new empty string-list value and builds nothing. Bitmaps are borrowed:
    // each switch keeps a reference to its own.
    URadioGroupControl(const URect& frame, int16_t layout, UValue* value,
                       const std::vector<UBitmap*>& bitmaps = {});
    URadioGroupControl(const URadioGroupControl&) = delete;
    URadioGroupControl& operator=(const URadioGroupControl&) = delete;
    ~URadioGroupControl() override;

    int16_t getLayout() const { return m_layout; }
    void update(CmObject* sender, int32_t message) override;

private:
    // The index among the subview controls of the control bound to the value; -1 for none.
    int32_t indexOfButtonValue(const CmObject* value) const;

    int16_t m_layout = 0;
    std::vector<Orvantide::IPtr<UBitmap>> m_bitmaps;
};
