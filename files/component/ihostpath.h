#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "foundation/stream/ffiletype.h"

namespace Orvantide {

// A path as components see it. Texts are zero-terminated in the program's 8-bit code page; out
// buffers are the caller's and hold 260 characters, terminator included. A text out answers
// kResultFalse, and leaves the buffer untouched, when it is longer or the path's name or folder has
// no code-page form. Answers kResultOk unless an operation says otherwise; kInvalidArgument for a
// missing out argument.
// Counts references through the path object behind it. Slot order is part of the contract.
class IHostPath : public FUnknown {
public:
    virtual tresult getFullPath(char* text) = 0;
    // Kinds 1 (folder), 2 (shortcut) and 3 are taken as they are, anything else as 0 (file).
    virtual tresult setFullPath(const char* text, int32_t kind) = 0;
    virtual tresult setName(const char* name) = 0;
    virtual tresult getName(char* name) = 0;
    virtual tresult getFolder(char* folder) = 0;
    virtual tresult getKind(int32_t* kind) = 0;
    virtual tresult descend(const char* name, int32_t kind) = 0;
    // kResultOk also when the path could not move up.
    virtual tresult ascend() = 0;
    // The completed file type.
    virtual tresult getFileType(FFileType::ComponentRecord* record) = 0;
    virtual tresult setFileType(const FFileType::ComponentRecord* record) = 0;
    virtual tresult makeUniqueName() = 0;
    // A new path (a copy) with one reference for the caller, or null.
    virtual tresult clone(IHostPath** copy) = 0;
    virtual tresult appendTypeExtension(int32_t replace) = 0;
    // kResultFalse when there is no extension or it is longer than 31 characters.
    virtual tresult getExtension(char* extension) = 0;
    virtual tresult getNameWithoutExtension(char* name) = 0;

    static const TUID iid;          // A1C994FE 749E4BFD AE8F5A05 5AFE8B5E
    static const TUID alternateIid; // 6A5B5808 6DF24D23 9BE7B86E 0540D4BC
};

} // namespace Orvantide
