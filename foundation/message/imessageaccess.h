#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

// A message as components see it: a name and named arguments. Results: kResultOk (true, done),
// kResultFalse (false, absent). Texts handed in are copied; texts handed out stay valid until the
// argument changes or the message is released.
class IMessageAccess : public Orvantide::FUnknown {
public:
    virtual Orvantide::tresult hasName(const char* name) = 0;
    // The empty text for a message without name.
    virtual const char* getName() = 0;
    virtual Orvantide::tresult setName(const char* name) = 0;
    virtual Orvantide::tresult setInt(const char* name, int64_t value) = 0;
    // Writes the value, or 0 and answers kResultFalse when absent.
    virtual Orvantide::tresult getInt(const char* name, int64_t* value) = 0;
    virtual Orvantide::tresult setFloat(const char* name, double value) = 0;
    virtual Orvantide::tresult getFloat(const char* name, double* value) = 0;
    virtual Orvantide::tresult setString(const char* name, const char* text) = 0;
    // Null when absent or not a text.
    virtual const char* getString(const char* name) = 0;
    // Adds a reference of its own to the object; null removes the argument.
    virtual Orvantide::tresult setObject(const char* name, Orvantide::FUnknown* object) = 0;
    // The stored object or interface pointer without a reference, or null.
    virtual Orvantide::FUnknown* getObject(const char* name) = 0;

    static const Orvantide::TUID iid; // 9B3554AA 04E94449 9034D05B 61F454F0
};
