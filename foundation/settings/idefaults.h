#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

// The program's stored defaults as components see them. Every operation works on the set of the name
// with version 0 (a stored set of another version is dropped first); getters answer false or null
// when the set or the value is missing. Texts and objects handed out stay owned by the defaults.
// User-interface thread only.
class IDefaults : public Orvantide::FUnknown {
public:
    virtual bool setInt(const char* setName, const char* attribute, int32_t value) = 0;
    virtual bool tryGetInt(const char* setName, const char* attribute, int32_t& value) = 0;
    virtual bool setFloat(const char* setName, const char* attribute, double value) = 0;
    virtual bool tryGetFloat(const char* setName, const char* attribute, double& value) = 0;
    virtual bool setString(const char* setName, const char* attribute, const char* text) = 0;
    virtual const char* getString(const char* setName, const char* attribute) = 0;
    // A CmObject behind the interface is stored owned (the caller's reference passes; true when
    // stored). Any other interface is kept with a reference of its own and answers false.
    virtual bool setObject(const char* setName, const char* attribute, Orvantide::FUnknown* object) = 0;
    // The stored object or interface, no reference added; null when missing.
    virtual Orvantide::FUnknown* getObject(const char* setName, const char* attribute) = 0;

    // The two identifiers that both answer this interface: 14960B00 A15411D5 BECC00A0 C9A636BC and
    // 6A534E7E FB5C424C 8FA86035 6CAA9C13.
    static const Orvantide::TUID iid;
    static const Orvantide::TUID iid2;
};
