#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class CmContainer;
class FFileType;
class FPath;
class FStream;
class FFileIterator;
class UProgressHook;
namespace Orvantide {
class String;
}

// The abstract file system: every operation on files and folders goes through one, so the same
// code works on the disk, inside mounted archives and in virtual file systems. The base answers
// failure (false, null, 0) for everything but the block copy, which works between any two.
// Streams a file system makes are closed through the same file system's closeStream.
// File systems are used on the user-interface thread.
class FFileSystem : public CmObject {
    CM_DECLARE_CLASS(FFileSystem, CmObject)
public:
    // Open modes of createFile and openFile.
    static constexpr uint32_t kRead = 0x01;
    static constexpr uint32_t kWrite = 0x02;
    static constexpr uint32_t kShareRead = 0x04;     // accepted; the system does not lock files
    static constexpr uint32_t kShareWrite = 0x08;    // counts as written for the change notice
    static constexpr uint32_t kRetryWritable = 0x10; // make the target writable and try once more
    static constexpr uint32_t kDirect = 0x20;        // note the block size; write-through on opening
    static constexpr uint32_t kSequential = 0x40;    // read front to back
    static constexpr uint32_t kExclusive = 0x80;     // creating: fail when the file exists
    static constexpr uint32_t kInternalRead = kRead | kShareRead;

    // Change kinds of notifyChange.
    static constexpr int32_t kChangeWritten = 1;
    static constexpr int32_t kChangeRemoved = 2;
    static constexpr int32_t kChangeRenamed = 4;

    FFileSystem() = default;
    FFileSystem(const FFileSystem&) = default;

    // A new file (an existing one is cut to nothing), or null with the file layer's error code.
    virtual Orvantide::IPtr<FStream> createFile(const FPath& path, uint32_t mode, int32_t* error);
    virtual Orvantide::IPtr<FStream> openFile(const FPath& path, uint32_t mode, int32_t* error);
    // Closes a stream this file system made. False when the close lost data (a written file whose
    // last bytes or close failed); the caller still releases its reference.
    [[nodiscard]] virtual bool closeStream(FStream& stream);
    [[nodiscard]] virtual bool removeFile(const FPath& path);
    virtual bool fileExists(const FPath& path);
    // Renames in place, or moves when the new name is an absolute path; the path follows.
    [[nodiscard]] virtual bool renameEntry(FPath& path, const char* newName);
    // Never replaces an existing destination. With adopt the source path takes the destination's text.
    [[nodiscard]] virtual bool moveFile(FPath& source, const FPath& destination, bool adopt);
    // The block copy: never overwrites; a failed or cancelled copy leaves no destination file.
    // Answers the destination path, or null.
    virtual Orvantide::IPtr<FPath> copyFile(const FPath& source, const FPath& destination,
                                            UProgressHook* progress, uint32_t openFlags);
    [[nodiscard]] virtual bool createFolder(FPath& path);
    [[nodiscard]] virtual bool removeFolder(const FPath& path, bool recursive);
    // Nanoseconds since the epoch; an output not filled keeps its value. False when the entry
    // cannot be examined; the base answers true without filling.
    virtual bool getFileTimes(const FPath& path, int64_t* modified, int64_t* created);
    virtual int64_t getStreamSize(FStream& stream);
    virtual int64_t getFileSize(const FPath& path);
    // Cuts a name to 260 characters and replaces \ * ? / : < > | and " (0: '_'). True when changed.
    virtual bool makeValidFileName(Orvantide::String& name, char replacement);
    // An iterator over the folder, or null.
    virtual Orvantide::IPtr<FFileIterator> newIterator(const FPath& folder, int32_t flags);
    // Entries below the folder: files, and folders when asked; total size of the files when given.
    virtual int64_t countEntries(const FPath& folder, bool countFolders, bool recursive, int64_t* totalSize);

    // The block copy between two file systems (this one's source, the other's destination).
    Orvantide::IPtr<FPath> copyBetween(const FPath& source, FFileSystem& destinationSystem, const FPath& destination,
                                       UProgressHook* progress, uint32_t openFlags, bool overwrite);

    // A hook told about changes made through this file system; nothing in the base.
    virtual void notifyChange(int32_t kind, const FPath& path, const FPath* secondPath);

    static constexpr int32_t kCopyBlockSize = 65536;

    // The open and save dialogs: whoever shows file dialogs fills the hook (tests do too); without
    // one both answer null, as a cancelled dialog does. A chosen path is a native one.
    class DialogHook {
    public:
        virtual ~DialogHook() = default;
        // The filter is a container of FFileType records, or null for every file.
        virtual Orvantide::IPtr<FPath> openFileDialog(const char* title, const CmContainer* fileTypes) = 0;
        virtual Orvantide::IPtr<FPath> saveFileDialog(const char* title, const FFileType* fileType,
                                                      const char* proposedName) = 0;
    };
    // Not owned; null removes it. UI thread.
    static void setDialogHook(DialogHook* hook);
    static Orvantide::IPtr<FPath> openFileDialog(const char* title, const CmContainer* fileTypes);
    static Orvantide::IPtr<FPath> saveFileDialog(const char* title, const FFileType* fileType, const char* proposedName);
};
