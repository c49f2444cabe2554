#pragma once

#include <cstdint>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/object/funknown.h"

class FNPath;

// Finds files that have moved. It learns a change of prefix from one known pair (what lay under an
// old folder now lies under a new one) and applies it to other paths, and it keeps search folders in
// which a file of the same name may lie. Prefixes compare ignoring case, since stored paths may come
// from systems that ignore it. The user-interface thread.
class FNPathMapper : public CmObject {
    CM_DECLARE_CLASS(FNPathMapper, CmObject)
public:
    FNPathMapper();
    // Learns the prefix change between the folders of the two paths (a folder path is its own
    // folder): their texts compare from the end; at the first difference the prefixes are the texts
    // up to and including it. When one text is a tail of the other, the longer one's rest is the
    // prefix ("/A/X" and "/B/A/X": "" and "/B"); equal texts give no mapping. The folder holding the
    // new path becomes the first search folder.
    FNPathMapper(const FNPath& oldPath, const FNPath& newPath);
    // No mapping; the folder (a file's folder) is the first search folder.
    explicit FNPathMapper(const FNPath& folder);
    FNPathMapper(const FNPathMapper& other);
    FNPathMapper& operator=(const FNPathMapper&) = delete;
    ~FNPathMapper() override = default;

    bool hasMapping() const { return m_mappingFound; }
    const FString& getOldPrefix() const { return m_oldPrefix; }
    const FString& getNewPrefix() const { return m_newPrefix; }
    int32_t countSearchFolders() const { return m_searchFolders.count(); }
    const FNPath* getSearchFolder(int32_t index) const;

    // Appends a copy.
    void addSearchFolder(const FNPath& folder);
    // The path with the old prefix replaced, or null (no mapping, no folder, another prefix).
    [[nodiscard]] Orvantide::IPtr<FNPath> mapPath(const FNPath& path) const;
    // The path's name in the search folder at the index; from index 1 on, unless anyParent, only
    // when that folder has the name of the folder holding the path. Null when nothing fits.
    [[nodiscard]] Orvantide::IPtr<FNPath> pathInSearchFolder(const FNPath& path, int32_t index, bool anyParent) const;
    // The first candidate that exists: the mapped path, then the search folders in order.
    [[nodiscard]] Orvantide::IPtr<FNPath> findPath(const FNPath& path, bool anyParent) const;
    // Adds the folders below the folder (null: the first search folder) down to four levels, breadth
    // first; shortcuts are not followed. False when the given folder does not exist.
    bool collectSubfolders(const FNPath* folder);

private:
    bool containsFolder(const FNPath& folder) const;

    bool m_mappingFound = false;
    FString m_oldPrefix;
    FString m_newPrefix;
    CmArray m_searchFolders{0, 10};
};
