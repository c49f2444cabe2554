#pragma once

#include <cstdint>

#include "files/component/ihostfilesystem.h"
#include "foundation/object/fstring.h"

class FNFileSystem;

// The global file system of the disk (FNFileSystem::global) as components see it. One instance for
// the program; it counts no references, so releasing it any number of times leaves it alive.
// Asking it for the all-zero identifier answers the FNFileSystem behind it.
//
// File and folder selection belongs to the window system, which has no dialog service at this
// layer: the select operations check their arguments and answer that nothing was chosen.
// Used on the user-interface thread.
class FHostFileSystem : public Orvantide::IHostFileSystem {
public:
    static FHostFileSystem& instance();

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    Orvantide::tresult createFile(Orvantide::FUnknown* path, int32_t mode, Orvantide::IBStream** stream) override;
    Orvantide::tresult openFile(Orvantide::FUnknown* path, int32_t mode, Orvantide::IBStream** stream) override;
    Orvantide::tresult closeStream(Orvantide::FUnknown* stream) override;
    Orvantide::tresult remove(Orvantide::FUnknown* path) override;
    Orvantide::tresult exists(Orvantide::FUnknown* path, bool* exists) override;
    Orvantide::tresult rename(Orvantide::FUnknown* path, const char* newName) override;
    Orvantide::tresult move(Orvantide::FUnknown* source, Orvantide::FUnknown* destination, int32_t adopt) override;
    Orvantide::tresult makeValidFileName(char* text) override;
    Orvantide::tresult pathFromUrl(const char* text, Orvantide::IHostPath** path) override;
    Orvantide::tresult selectFile(int32_t save, const char* title, const FFileType::ComponentRecord* type,
                                  Orvantide::IHostPath** path) override;
    Orvantide::tresult folderExists(Orvantide::FUnknown* path) override;
    Orvantide::tresult createFolder(Orvantide::FUnknown* path) override;
    Orvantide::tresult getVolumeSerialNumber(Orvantide::FUnknown* path, uint32_t* number) override;
    Orvantide::tresult selectFolder(int32_t create, const char* title, Orvantide::FUnknown* startPath,
                                    Orvantide::IHostPath** path) override;
    Orvantide::tresult getFileTime(Orvantide::FUnknown* path, int32_t which, Orvantide::FUnknown* time) override;
    Orvantide::tresult selectFiles(const char* title, const FFileType::ComponentRecord* types, int32_t typeCount,
                                   Orvantide::FUnknown* selectorObject, Orvantide::FUnknown* startPath,
                                   int32_t flags, Orvantide::FUnknown** list) override;

    // The path of a URL's path part, unescaped, or of the text as it is (the rule of pathFromUrl).
    static FString pathTextFromUrl(const char* text);

private:
    FHostFileSystem() = default;
    Orvantide::tresult openOrCreate(Orvantide::FUnknown* path, int32_t mode, Orvantide::IBStream** stream,
                                    bool create);
};
