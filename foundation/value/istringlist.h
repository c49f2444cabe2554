#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The entries of a list value as components see them; the value's state is the selected index.
// Texts are 8-bit. Slot order is fixed.
class IStringList : public FUnknown {
public:
    virtual void addItem(const char* text) = 0;
    // Until the first null entry.
    virtual void addItems(const char* const* texts) = 0;
    // False for an index outside 0..count - 1.
    virtual bool setItemText(int32_t index, const char* text) = 0;
    // The entry's text (empty when it has none); null when there is no such entry. Borrowed: valid
    // until the list changes.
    virtual const char* getItemText(int32_t index) = 0;
    virtual void removeAllItems() = 0;
    virtual bool removeItemAt(int32_t index) = 0;
    virtual int32_t countItems() = 0;
    virtual bool containsItem(const char* text) = 0;

    static const TUID iid; // DF8E5839 0F8549C9 90CF0650 359F5176
};

} // namespace Orvantide
