#pragma once

#include "foundation/object/funknown.h"

class CmContainer;
class FFileIterator;
class FFileSystem;
class FPath;

// How the native file system and the volumes reach the registry of archives, which lives above this
// folder (files/archive) and installs its hooks during static initialisation. Without hooks no
// archive is registered: a content URL reaches no file system and no archive root is listed.
struct FArchiveHooks {
    // The file system serving a registered archive's content URL, or null.
    FFileSystem* (*getFileSystem)(const FPath& path);
    Orvantide::IPtr<FFileIterator> (*newIterator)(const FPath& folder);
    // Adds the root path of every registered archive; each carries a new reference.
    void (*listRoots)(CmContainer& roots);
    // Releases the registry at exit.
    void (*releaseRegistry)();
};

// Installs the hooks (a static object, or null for none) and answers the previous ones. Any thread.
const FArchiveHooks* fSetArchiveHooks(const FArchiveHooks* hooks);
// The installed hooks, or null.
const FArchiveHooks* fArchiveHooks();
