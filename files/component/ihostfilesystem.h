#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "foundation/stream/ffiletype.h"

namespace Orvantide {

class IBStream;
class IHostPath;

// The disk's file system as components see it. Every path argument is an interface whose object is
// a native path (a stream argument: a stream); anything else answers kInvalidArgument. Results
// otherwise: kResultOk, or kResultFalse when the operation failed or answered no.
// Adding and releasing references answer 1 and never destroy anything. Slot order is part of the
// contract.
class IHostFileSystem : public FUnknown {
public:
    // The low four mode bits (read, write, shared reading, shared writing) are passed; the stream
    // carries one reference for the caller, or is null with kResultFalse.
    virtual tresult createFile(FUnknown* path, int32_t mode, IBStream** stream) = 0;
    virtual tresult openFile(FUnknown* path, int32_t mode, IBStream** stream) = 0;
    virtual tresult closeStream(FUnknown* stream) = 0;
    // A folder path is removed with its content.
    virtual tresult remove(FUnknown* path) = 0;
    // kResultOk when the entry exists; the flag (may be null) receives the same answer.
    virtual tresult exists(FUnknown* path, bool* exists) = 0;
    virtual tresult rename(FUnknown* path, const char* newName) = 0;
    virtual tresult move(FUnknown* source, FUnknown* destination, int32_t adopt) = 0;
    // kResultOk when the text was changed (the changed text is written back), kResultFalse when it
    // was valid already.
    virtual tresult makeValidFileName(char* text) = 0;
    // The path part of a URL, unescaped, or the text as it is; the new path carries one reference.
    virtual tresult pathFromUrl(const char* text, IHostPath** path) = 0;
    virtual tresult selectFile(int32_t save, const char* title, const FFileType::ComponentRecord* type,
                               IHostPath** path) = 0;
    virtual tresult folderExists(FUnknown* path) = 0;
    virtual tresult createFolder(FUnknown* path) = 0;
    // Always kResultOk; the number is 0 when it cannot be read.
    virtual tresult getVolumeSerialNumber(FUnknown* path, uint32_t* number) = 0;
    virtual tresult selectFolder(int32_t create, const char* title, FUnknown* startPath, IHostPath** path) = 0;
    // which 0: last write time, 1: creation time, into a time object (CmTime).
    virtual tresult getFileTime(FUnknown* path, int32_t which, FUnknown* time) = 0;
    virtual tresult selectFiles(const char* title, const FFileType::ComponentRecord* types, int32_t typeCount,
                                FUnknown* selectorObject, FUnknown* startPath, int32_t flags, FUnknown** list) = 0;

    static const TUID iid;          // E75C4FCC 3E32494D 85F22763 851CEED4
    static const TUID alternateIid; // A1EBF758 29F542BB 8C3F6165 A2284D4B
};

} // namespace Orvantide
