#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/object/funknown.h"

// The records and interfaces through which a component module describes and makes its classes.
// Modules are built apart from the program: the layouts are fixed (texts are zero-terminated 8-bit
// texts in fixed fields, which a module may fill to the last byte without terminator).

// Interface identifier bytes from the four words of the identifier scheme (FUID's byte order).
#define WS_IID_BYTES(l1, l2, l3, l4)                                                                         \
    {                                                                                                        \
        uint8_t((l1)&0xFF), uint8_t(((l1) >> 8) & 0xFF), uint8_t(((l1) >> 16) & 0xFF),                       \
            uint8_t(((l1) >> 24) & 0xFF), uint8_t(((l2) >> 16) & 0xFF), uint8_t(((l2) >> 24) & 0xFF),        \
            uint8_t((l2)&0xFF), uint8_t(((l2) >> 8) & 0xFF), uint8_t(((l3) >> 24) & 0xFF),                   \
            uint8_t(((l3) >> 16) & 0xFF), uint8_t(((l3) >> 8) & 0xFF), uint8_t((l3)&0xFF),                   \
            uint8_t(((l4) >> 24) & 0xFF), uint8_t(((l4) >> 16) & 0xFF), uint8_t(((l4) >> 8) & 0xFF),         \
            uint8_t((l4)&0xFF)                                                                               \
    }

// The factory's description (452 bytes).
struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;

    static constexpr int32_t kClassesDiscardable = 0x01;
    static constexpr int32_t kKeepLoaded = 0x08;
};
static_assert(sizeof(PFactoryInfo) == 452);

// A class's description (440 bytes). The basic interface fills the first 116 bytes.
struct PClassInfo {
    uint8_t cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};
static_assert(sizeof(PClassInfo) == 440);

// A fixed text field as a text: never reads past the field, whatever the module left there.
template <size_t N> std::string fixedText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

namespace Orvantide {

// Answered by a module's exported "GetPluginFactory".
class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    // obj receives an instance of the class asked for the interface iid, with one reference.
    virtual tresult createInstance(const TUID classId, const TUID iid, void** obj) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x5A3C81E2u, 0x6F1D4B90u, 0x8E27C4D5u, 0x13B9A06Fu);
};

// The extended factory: the whole class description.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32_t index, PClassInfo* info) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0007B650u, 0xF24B4C0Bu, 0xA464EDB9u, 0xF00B2ABBu);
};

// Handed with a factory to the registry: the file and the description of each class, as texts of
// at most kTextSize bytes with terminator; kResultOk on success.
class IPluginClassTexts : public FUnknown {
public:
    static constexpr int32_t kTextSize = 1024;
    virtual tresult getClassPath(const PClassInfo* info, char* text) = 0;
    virtual tresult getClassDescription(const PClassInfo* info, char* text) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x7EFBD19Au, 0xFA594BE2u, 0xABB4325Eu, 0x694E2F63u);
};

} // namespace Orvantide
