#pragma once

#include <cstdint>
#include <string>

#include "foundation/graphics/upoint.h"
#include "foundation/graphics/urect.h"
#include "ui/view/ukey.h"
#include "ui/view/uview.h"

class FMessage;
class UValue;

// The base of every value-bound control: a view that observes exactly one `UValue` and never holds
// the quantity it shows. Gestures change the value through the value's own operations (the value
// tells its target); the value's change notice (message 1) redraws the control, and its end
// (message 2) rebinds the control to a fresh integer value, so a control is never unbound.
//
// The enabled state lives in the value; the view's disabled flag mirrors it. The wheel arrives as
// the message "Wheel" ("Axis", "Distance").
//
// Ownership: the control holds one reference to its value and is registered as its dependent.
// UI thread only.
class UControl : public UView {
    CM_DECLARE_CLASS(UControl, UView)
public:
    // An empty view and a new integer value 0..100; neither registered as dependent nor mirroring
    // the enabled state (subclasses and copies bind with setValueObject afterwards).
    UControl();
    // Binds the value (a reference added); null binds a new integer value 0..100.
    UControl(const URect& frame, const char* title, UValue* value);
    // A new integer value over the range, set to initial without telling anybody.
    UControl(const URect& frame, const char* title, int32_t initial, int32_t minimum, int32_t maximum);
    // The same with a default that checkResetToDefault returns to.
    UControl(const URect& frame, const char* title, int32_t initial, int32_t minimum, int32_t maximum,
             int32_t defaultValue);
    // The view part copied; the copy observes the same value.
    UControl(const UControl& other);
    UControl& operator=(const UControl&) = delete;
    ~UControl() override;

    // Never null.
    UValue* getValueObject() const { return m_value; }

    // --- the control's own operations
    // Unbinds the old value; binds the new one (null: a new integer value 0..100); announces a
    // change on it when the window is open, so that the control redraws.
    virtual void setValueObject(UValue* value);
    virtual void setDefaultButton(bool isDefault) { (void)isDefault; }
    virtual bool isDefaultButton() const { return false; }
    // Stores in the value; dependents hear, the target does not.
    virtual void setValue(int32_t value);
    virtual int32_t getValue() const;
    virtual int32_t getMin() const;
    virtual void setMin(int32_t minimum);
    virtual int32_t getMax() const;
    virtual void setMax(int32_t maximum);
    virtual int32_t clamp(int32_t value) const;
    // The value's flag first (which announces a change), then the view's.
    void setEnabled(bool enabled) override;
    // The value's enabled flag (the view's flag only mirrors it).
    bool isEnabled() const;
    virtual void setTarget(CmObject* target, int32_t tag);
    virtual void setTag(int32_t tag);
    virtual int32_t getTag() const;
    // False for controls that only show a value.
    virtual bool isInteractive() const { return true; }
    // The keyboard shortcut a modal dialog compares keys with; none in the framework.
    virtual bool getShortcut(UKeyCode& key) const
    {
        (void)key;
        return false;
    }

    // At the start of a click: when the last press was the primary button alone and the modifiers held
    // now equal the non-zero word the edit-modifier pool holds for "Controls" / "Reset to Default
    // Value", resets the value to its default (sent, inside an edit gesture when the value asks for
    // one). False when it did not reset; the caller then goes on with its normal click.
    bool checkResetToDefault();

    // The control's name for the user: its title, else what the value's target answers to "Get
    // Value Name", else its tool tip. False for a control that only shows when interactiveOnly is set.
    bool describeControl(const Orvantide::Point& where, bool interactiveOnly, UValue*& value,
                         std::string& name) override;
    // The tool tip at a point: the window owner's answer to "GetToolTip" when it gives one, else the
    // view's own text.
    using UView::getTooltip;
    virtual void getTooltip(std::string& out, const Orvantide::Point& where);

    // Messages 1 (changed) and 2 (destroyed) of the bound value; anything else is ignored.
    void update(CmObject* sender, int32_t message) override;
    // "Wheel": see the wheel rules in the .cpp. Other messages answer 0.
    int32_t notify(FMessage& message) override;

    // Where a control's window keeps the object that answers "GetToolTip" (the window's controller's
    // owner); the window system installs it. Null hook or answer: no owner.
    using TooltipOwnerHook = CmObject* (*)(UView* window);
    static void setTooltipOwnerHook(TooltipOwnerHook hook) { s_tooltipOwner = hook; }

    // Registers the group "Controls" with "Reset to Default Value" (Ctrl) in the live edit-modifier
    // pool unless it is there; the "UControl" initialiser calls it.
    static void registerEditModifiers();

    // The window system's services as controls use them; harmless defaults without a host.
    static uint32_t currentModifiers();
    static uint32_t lastMouseButtons();
    static bool trackingStep();
    static int64_t ticks();

protected:
    // Registers on the value and mirrors its enabled state (the binding constructors' tail).
    void bindValue(UValue* value);
    // Redraws the whole control at once (only invalidates when it draws deferred).
    void redrawControl();

private:
    void unbindValue();

    static inline TooltipOwnerHook s_tooltipOwner = nullptr;
    UValue* m_value = nullptr; // one reference; never null after construction
};
