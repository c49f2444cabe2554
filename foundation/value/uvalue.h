#pragma once

#include <cstdint>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/value/ivalue2.h"

// An observable parameter: one piece of state (here an on/off state; numbers, texts and choices in
// the value kinds), its range, its text form and behaviour flags.
//
// A change travels on three channels:
// 1. dependents (through the dependency manager) hear that the state changed, deferred by default;
// 2. the target (one object, usually the owner of the parameter) is told at once by `sendChange`, the
//    tag saying which parameter moved; edit gestures may reach it as "BeginEdit"/"EndEdit" messages;
// 3. the program-wide touch observer hears every send, edit begin and edit end.
// Setters store the state and inform dependents; `sendChange` informs target and observer. The
// component interface (`Orvantide::IValue2`, the value's embedded interface part) combines both.
//
// Reference counted; created with one reference that belongs to its holder. The target is a plain
// pointer unless the value owns it. Belongs to the user-interface thread; takes no lock.
class UValue : public CmObject {
    CM_DECLARE_CLASS(UValue, CmObject)
public:
    // Bits of the flag word.
    static constexpr uint32_t kModeMask = 0xF;
    static constexpr uint32_t kOwnsTarget = 0x20;
    static constexpr uint32_t kOn = 0x100;
    static constexpr uint32_t kEnabled = 0x200;
    static constexpr uint32_t kEditing = 0x400;
    static constexpr uint32_t kSilent = 0x800;
    static constexpr uint32_t kImmediate = 0x1000;
    static constexpr uint32_t kEditBracketing = 0x2000;
    static constexpr uint32_t kOption2 = 0x4000;
    static constexpr uint32_t kWholeSteps = 0x8000;
    static constexpr uint32_t kEditMessages = 0x10000;
    static constexpr uint32_t kFineSteps = 0x40000;
    static constexpr uint32_t kAlwaysClose = 0x80000;

    // Modes.
    static constexpr int32_t kModeTwoState = 1;
    static constexpr int32_t kModeNumeric = 2;
    static constexpr int32_t kModeStringList = 3;
    static constexpr int32_t kModeNumericParameter = 4;

    // Message codes of the dependents' channel.
    static constexpr int32_t kMessageChanged = 1;
    static constexpr int32_t kMessageDestroyed = 2;

    // Off, enabled, mode 1, tag 0, no target.
    UValue();
    // Copies flags, tag and target; an owned target gains a reference for the copy.
    UValue(const UValue& other);
    UValue& operator=(const UValue&) = delete;
    ~UValue() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // Dependents' channel: nothing while silent; at once when immediate, otherwise deferred.
    void changed(int32_t message) override;
    // One 32-bit state in the archive's byte order.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // "Value", "Min", "Max" as 64-bit integers.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // --- the value's own operations (the kinds override many)
    // Releases an owned old target; owns the new one when owns is set and it is not null.
    virtual void setTarget(CmObject* target, int32_t tag, bool owns);
    virtual void setTag(int32_t tag);
    // Stores the state; dependents hear of it (message 1) when it changed.
    virtual void setValue(int32_t value);
    virtual int32_t getValue() const;
    virtual int32_t getMin() const;
    virtual void setMin(int32_t minimum);
    virtual int32_t getMax() const;
    virtual void setMax(int32_t maximum);
    // Raised to the minimum, then lowered to the maximum.
    virtual int32_t clamp(int32_t value) const;
    virtual void setNormalized(float x);
    virtual void setNotify(bool notify);
    virtual void setFlagBit12(bool immediate);
    // One step down or up, stored and sent; nothing at the limit.
    virtual void decrement();
    virtual void increment();
    virtual void copyValue(UValue* other);
    virtual bool getDefault(int32_t* value) const;
    virtual bool setDefault(int32_t value);
    // Tells the touch observer, then the target (`update` with message 1).
    virtual void sendChange();
    virtual void beginEdit();
    virtual void endEdit();
    virtual bool getFlagBit13() const;
    virtual void setFlagBit13(bool on);
    virtual bool getFlagBit15() const;
    virtual void setFlagBit15(bool on);
    virtual bool getFlagBit18() const;
    virtual void setFlagBit18(bool on);
    virtual bool isEditing() const;
    // Without any notice.
    virtual void setEditingFlag(bool editing);
    // The text the value would show at x, or for v, without anybody hearing of it.
    virtual void stringForNormalized(float x, Orvantide::String& text);
    virtual void stringForValue(int32_t value, Orvantide::String& text);
    // The translated "On" or "Off".
    virtual void toString(Orvantide::String& text) const;
    virtual void toShortString(Orvantide::String& text, int32_t maxLength) const;
    virtual void setMode(int32_t mode);
    virtual int32_t getMode() const;

    // --- the component interface's operations, as virtuals so kinds and proxies refine them
    virtual void getString(char* buffer);
    // State 1 only for the exact translated "On"; then sends.
    virtual void setString(const char* text);
    // Stores, then sends.
    virtual void setValueAndSend(int32_t value);
    virtual void setTargetUnknown(Orvantide::FUnknown* listener, int32_t tag);
    virtual int32_t getValueType();
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const;
    virtual void setEditing(bool editing);
    virtual void getStringSized(char* buffer, int32_t* size);
    virtual void setStringNotify(const char* text, bool notifyTarget);
    virtual void setValueNotify(int32_t value, bool send);
    virtual float getValueFloat();
    virtual void setValueFloat(float value, bool send);
    virtual float getMinFloat();
    virtual float getMaxFloat();
    virtual void setMinFloat(float minimum);
    virtual void setMaxFloat(float maximum);
    virtual float getNormalized();
    virtual void setNormalizedAndSend(float x, bool send);
    virtual bool resetToDefault();
    virtual bool setDefaultFloat(float value);
    virtual bool getDefaultFloat(float* value);
    virtual bool getOption(int32_t option);
    virtual void setOption(int32_t option, bool on);

    // One step as value boxes take it: one unit with the whole-steps bit or for a range (maximum -
    // minimum) up to 149; otherwise 0.01 of the normalized range (0.0005 with the fine-steps bit),
    // kept within 0..1. Stored and sent.
    void step(bool up);
    // The default in the value's normalized range; false without a default or with an empty range.
    bool getDefaultNormalized(float* normalized);

    int32_t getTag() const { return m_tag; }
    CmObject* getTarget() const { return m_target; }
    uint32_t getFlags() const { return m_flags; }
    // The embedded interface part; no reference added.
    Orvantide::IValue2* getInterface() { return &m_interface; }

protected:
    // Sets or clears bits; true when the word changed.
    bool changeFlags(uint32_t bits, bool on);
    uint32_t m_flags = kEnabled | kModeTwoState;

private:
    // The interface part: a view of the same object, forwarding to the virtuals above and sharing
    // the value's reference count.
    class Interface final : public Orvantide::InnerInterface<Orvantide::IValue2> {
    public:
        explicit Interface(UValue* owner) : InnerInterface(*owner), m_owner(owner) {}


        void getString(char* buffer) override;
        void setString(const char* text) override;
        int32_t getValue() override;
        void setValue(int32_t value) override;
        int32_t getMin() override;
        int32_t getMax() override;
        void setTargetUnknown(Orvantide::FUnknown* listener, int32_t tag) override;
        int32_t getValueType() override;
        int32_t getTag() override;
        void setNotify(bool notify) override;
        void setEnabled(bool enabled) override;
        bool isEnabled() override;
        void setEditing(bool editing) override;
        bool isEditing() override;
        void getStringSized(char* buffer, int32_t* size) override;
        void setStringNotify(const char* text, bool notifyTarget) override;
        void setValueNotify(int32_t value, bool send) override;
        void setMin(int32_t minimum) override;
        void setMax(int32_t maximum) override;
        float getValueFloat() override;
        void setValueFloat(float value, bool send) override;
        float getMinFloat() override;
        float getMaxFloat() override;
        void setMinFloat(float minimum) override;
        void setMaxFloat(float maximum) override;
        float getNormalized() override;
        void setNormalized(float x, bool send) override;
        CmObject* getTarget() override;
        bool resetToDefault() override;
        bool setDefaultFloat(float value) override;
        bool getDefaultFloat(float* value) override;
        bool getOption(int32_t option) override;
        void setOption(int32_t option, bool on) override;

    private:
        UValue* m_owner;
    };

    // Tells the target of an edit gesture; false when the target is a plug target, which hears of the
    // gesture itself and must not get a closing change as well.
    bool sendEditMessage(const char* name);

    Interface m_interface{this};
    int32_t m_tag = 0;
    CmObject* m_target = nullptr;
};

// The interface a component should see for a value object. A registered wrapper's, when the object's
// class has one: borrowed, the query's reference is given back at once. Otherwise the value's own
// part, with a reference added that the caller gives back. Null for null and for objects that are not
// values.
Orvantide::IValue2* valueInterfaceOf(CmObject* object);
