#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// One MIDI event of a project as components and filter plug-ins see it. The setters take an edit
// object and a context: with an open project edit the change becomes an undoable command of that
// edit (the context must then be the event's project context); without one the value is set at once.
// Values outside their MIDI range (channels 0 to 15, data 0 to 127) are refused with
// kInvalidArgument. The slot order is fixed. User-interface thread.
class IMidiEvent : public FUnknown {
public:
    virtual int32_t getStatus() = 0;
    virtual int32_t getChannel() = 0;
    virtual tresult setChannel(FUnknown* context, int32_t value, FUnknown* edit) = 0;
    virtual int32_t getData1() = 0;
    virtual tresult setData1(FUnknown* context, int32_t value, FUnknown* edit) = 0;
    virtual int32_t getData2() = 0;
    virtual tresult setData2(FUnknown* context, int32_t value, FUnknown* edit) = 0;
    virtual int32_t getData3() = 0;
    virtual tresult setData3(FUnknown* context, int32_t value, FUnknown* edit) = 0;

    static const TUID iid; // 1B7A6C40 3D5E4F21 9A0C5B7E 2F418D63
};

// The bytes of a project SysEx event. Positions outside the message read 0; every call answers 0 or
// false when the event holds no bytes. A length of 0 or less in setData is refused: the bytes behind
// a bare pointer cannot be measured safely. User-interface thread.
class IMidiSysex : public FUnknown {
public:
    virtual int32_t getSize() = 0;
    virtual bool setData(const uint8_t* bytes, int32_t length) = 0;
    virtual bool appendData(const uint8_t* bytes, int32_t length) = 0;
    virtual bool appendByte(int32_t byte) = 0;
    virtual int32_t getByte(int32_t position) = 0;

    static const TUID iid; // 5C2E9A17 84B34D0E B6F1207A 9D3C4E58
};

} // namespace Orvantide
