#pragma once

#include <cstdint>

#include "foundation/value/uintvalue.h"

class FMenuEntry;
class FMenuModel;

// A choice from a menu: the state is either the chosen item's tag (tag mode; the range runs from
// the smallest to the largest tag of the menu's leaves) or its leaf index (0 to the leaf count
// minus 1). The text is the title of the item at the state, " - " for a separator; stepping skips
// separators. Values of other libraries fill or refresh their menu in prepareMenu and may empty it
// in menuClosed; the menu itself (the window system's) is held by one reference.
// User-interface thread.
class UMenuValue : public UIntValue {
    CM_DECLARE_CLASS(UMenuValue, UIntValue)
public:
    UMenuValue() = default;
    // Null: no menu (an empty range at 0).
    UMenuValue(FMenuEntry* menu, bool tagMode);
    UMenuValue(const UMenuValue& other);
    ~UMenuValue() override;

    FMenuEntry* getMenu() const { return m_menu; }
    // The menu's items; null without a menu.
    FMenuModel* getModel() const;
    bool isTagMode() const { return m_tagMode; }

    // Around a pop-up of the menu; nothing here.
    virtual void prepareMenu() {}
    virtual void menuClosed() {}
    // Minimum and maximum from the menu as it is now.
    virtual void updateRange();

    // The leaf the state stands for; null when none.
    FMenuEntry* entryAt(int32_t value) const;

    void toString(Orvantide::String& text) const override;
    void decrement() override;
    void increment() override;

private:
    void stepOver(int32_t direction);

    FMenuEntry* m_menu = nullptr; // one reference
    bool m_tagMode = false;
};
