#pragma once

#include <cstdint>

#include "ui/control/ucontrol.h"

// A container bound to an integer value that shows exactly one of its subviews: the one whose
// position equals the value minus the value's minimum. Panels switch between alternative sets of
// controls with it. It can take the shown subview's size and let its ancestors follow. Answers to
// "UAlternateView", "UView" and "CmObject", not to "UControl". UI thread.
class UAlternateView : public UControl {
public:
    using ParentClass = UControl;
    static constexpr const char* kClassName = "UAlternateView";
    static const CmClassInfo* ownClassInfo();
    const CmClassInfo* getClassInfo() const override { return ownClassInfo(); }
    bool isClass(const char* name) const override { return cmClassNameEquals(name, kClassName); }
    const char* getClassName() const override { return kClassName; }
    bool isA(const char* name) const override { return cmClassNameEquals(name, kClassName) || UView::isA(name); }
    CmObject* clone() const override { return cmCloneOf<UAlternateView>(this); }

    enum Flags : uint32_t {
        kResizeToChild = 0x1,     // "resizeToChild": take the shown subview's size
        kResizeToParents = 0x2,   // "resizeToParents": then let the ancestors adapt (with 0x1 only)
        kKeepEnabled = 0x4,       // stay enabled whatever the value's enabled state
        kLastWhenNone = 0x8,      // no subview matches: show the last one
    };

    UAlternateView() = default;
    UAlternateView(const URect& frame, UValue* value, uint32_t flags);
    UAlternateView(const UAlternateView& other) = default;

    uint32_t getFlags() const { return m_flags; }
    // The subview shown now, or null.
    UView* getShownView() const;

    // The value's change (1) selects the subview; anything else goes to the control.
    void update(CmObject* sender, int32_t message) override;
    // "Wheel" is refused so that the parents get it; anything else goes to the subview at the
    // value's position counted from 0 (the minimum not subtracted), else to the control.
    int32_t notify(FMessage& message) override;
    bool addView(UView* view) override;
    void attached(UView* to) override;

private:
    void select();
    // When the keyboard focus lies inside the subtree, no view keeps it.
    void takeFocusFrom(UView& subtree);
    void resizeToShown(UView* shown);

    uint32_t m_flags = 0;
};
