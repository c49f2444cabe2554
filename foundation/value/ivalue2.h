#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class CmObject;

// The value interfaces that components and plug-ins see. The operations keep their table order, since
// modules built apart from the program call them by slot. Texts are 8-bit; results are plain values,
// not result codes.
namespace Orvantide {

// The base value operations that even a plug-in's own parameter object offers.
class IValue : public FUnknown {
public:
    // Into a buffer of 128 bytes: at most 127 characters, always terminated.
    virtual void getString(char* buffer) = 0;
    virtual void setString(const char* text) = 0;
    virtual int32_t getValue() = 0;
    virtual void setValue(int32_t value) = 0;
    virtual int32_t getMin() = 0;
    virtual int32_t getMax() = 0;

    static const TUID iid; // 0466B780 A08611D5 BECC00A0 C9A636BC
};

// A value as a parameter of an object that listens to it.
class IParameter : public IValue {
public:
    // Makes the listener (which offers the change-listener operations, and perhaps IValueEditListener)
    // the value's target; null disconnects.
    virtual void setTargetUnknown(FUnknown* listener, int32_t tag) = 0;
    // 0 two-state, 1 integer, 2 floating point, 3 text.
    virtual int32_t getValueType() = 0;
    virtual int32_t getTag() = 0;

    static const TUID iid; // 5220E2C6 4521450E AF2381AF 28BD2208
};

class IValue2 : public IParameter {
public:
    virtual void setNotify(bool notify) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    // True begins an edit gesture, false ends it.
    virtual void setEditing(bool editing) = 0;
    virtual bool isEditing() = 0;
    // Without a buffer the size receives the text length plus 1. With a buffer and a size, at most
    // size - 1 characters and a terminator at size - 1; with a buffer and no size, the whole text.
    virtual void getStringSized(char* buffer, int32_t* size) = 0;
    // notifyTarget false: only dependents and the touch observer hear of the change.
    virtual void setStringNotify(const char* text, bool notifyTarget) = 0;
    virtual void setValueNotify(int32_t value, bool send) = 0;
    virtual void setMin(int32_t minimum) = 0;
    virtual void setMax(int32_t maximum) = 0;
    virtual float getValueFloat() = 0;
    virtual void setValueFloat(float value, bool send) = 0;
    virtual float getMinFloat() = 0;
    virtual float getMaxFloat() = 0;
    virtual void setMinFloat(float minimum) = 0;
    virtual void setMaxFloat(float maximum) = 0;
    virtual float getNormalized() = 0;
    virtual void setNormalized(float x, bool send) = 0;
    virtual CmObject* getTarget() = 0;
    virtual bool resetToDefault() = 0;
    virtual bool setDefaultFloat(float value) = 0;
    virtual bool getDefaultFloat(float* value) = 0;
    // Option 1 edit bracketing, option 2 a stored flag for components; others answer false.
    virtual bool getOption(int32_t option) = 0;
    virtual void setOption(int32_t option, bool on) = 0;

    static const TUID iid; // 7996D80C 0C444221 BD9EA6D8 79F33A3E
};

} // namespace Orvantide
