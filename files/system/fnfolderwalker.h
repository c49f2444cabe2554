#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "files/path/fnpath.h"

class CmContainer;
class FNFileIterator;

// Visits every file and folder below a set of root folders, depth first (the last listed subfolder
// of a folder first). Folders are answered and then entered, except: hidden folders, symbolic links
// (answered as shortcuts, never followed), and the system's virtual trees /proc, /sys and /dev
// (answered when met, never entered; a root inside them yields nothing). Keeps folder paths only,
// never whole listings. One thread at a time.
class FNFolderWalker {
public:
    // Without roots: walks from "/".
    FNFolderWalker();
    explicit FNFolderWalker(const FPath* root);
    // The FNPaths of the container; other objects are ignored.
    explicit FNFolderWalker(const CmContainer* roots);
    FNFolderWalker(const FNFolderWalker&) = delete;
    FNFolderWalker& operator=(const FNFolderWalker&) = delete;
    ~FNFolderWalker();

    // The next entry (owned by the walker, valid until the next call), or null when all are visited.
    FNPath* next();
    // Starts again from the roots.
    void reset();

    // True for a folder the walker never enters (the system's virtual trees).
    static bool isSystemFolder(const std::string& systemText);

private:
    Orvantide::IPtr<FNFileIterator> m_iterator;
    std::vector<Orvantide::IPtr<FNPath>> m_pending;   // the back is visited next
    std::vector<Orvantide::IPtr<FNPath>> m_roots;
};
