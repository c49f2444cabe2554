#include "files/system/fnpathmapper.h"

#include <deque>
#include <utility>

#include "files/path/fnpath.h"
#include "files/system/fnfileiterator.h"
#include "files/system/fnfilesystem.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FNPathMapper, 0)

namespace {

// A folder path stands for itself; a file for the folder that holds it.
FNPath folderOf(const FNPath& path)
{
    FNPath folder(path);
    if (!folder.isFolder())
        folder.ascend();
    return folder;
}

FNPath parentOf(const FNPath& path)
{
    FNPath parent(path);
    parent.ascend();
    return parent;
}

bool exists(const FNPath& path)
{
    FNFileSystem& fileSystem = FNFileSystem::global();
    if (path.isFolder()) {
        FNPath probe(path);
        return fileSystem.folderExists(probe);
    }
    return fileSystem.fileExists(path);
}

} // namespace

FNPathMapper::FNPathMapper()
{
    m_searchFolders.setOwnership(CmContainer::kOwned);
}

FNPathMapper::FNPathMapper(const FNPath& oldPath, const FNPath& newPath)
{
    m_searchFolders.setOwnership(CmContainer::kOwned);
    addSearchFolder(parentOf(newPath));
    FString oldText;
    FString newText;
    folderOf(oldPath).getFullPath(oldText);
    folderOf(newPath).getFullPath(newText);
    int32_t i = oldText.length();
    int32_t j = newText.length();
    while (i > 0 && j > 0 &&
           Orvantide::String::toUpperChar(oldText.getText()[i - 1]) ==
               Orvantide::String::toUpperChar(newText.getText()[j - 1])) {
        --i;
        --j;
    }
    if (i == 0 && j == 0)
        return; // the same folder, perhaps in another letter case: nothing to learn
    // Both are cut after the differing character; when one text is a tail of the other (one root,
    // no drive letters to differ), the longer one's rest is what moved.
    m_oldPrefix = oldText.substring(0, i);
    m_newPrefix = newText.substring(0, j);
    m_mappingFound = true;
}

FNPathMapper::FNPathMapper(const FNPath& folder)
{
    m_searchFolders.setOwnership(CmContainer::kOwned);
    addSearchFolder(folderOf(folder));
    folder.getFullPath(m_newPrefix);
}

FNPathMapper::FNPathMapper(const FNPathMapper& other)
    : CmObject(other), m_mappingFound(other.m_mappingFound), m_oldPrefix(other.m_oldPrefix),
      m_newPrefix(other.m_newPrefix)
{
    m_searchFolders.setOwnership(CmContainer::kOwned);
    for (int32_t i = 0; i < other.countSearchFolders(); ++i)
        addSearchFolder(*other.getSearchFolder(i));
}

const FNPath* FNPathMapper::getSearchFolder(int32_t index) const
{
    return castTo<FNPath>(m_searchFolders.at(index));
}

void FNPathMapper::addSearchFolder(const FNPath& folder)
{
    FNPath* copy = new FNPath(folder);
    if (!m_searchFolders.add(copy))
        copy->releaseReference();
}

bool FNPathMapper::containsFolder(const FNPath& folder) const
{
    return m_searchFolders.containsEqual(&folder);
}

Orvantide::IPtr<FNPath> FNPathMapper::mapPath(const FNPath& path) const
{
    if (!m_mappingFound || path.folderText().isEmpty())
        return {};
    FString text;
    path.getFullPath(text);
    const int32_t n = m_oldPrefix.length();
    if (text.length() < n || text.compareN(m_oldPrefix.getText(), n, Orvantide::kCompareIgnoreCase) != 0)
        return {};
    FString mapped = m_newPrefix;
    mapped.appendString(text.substring(n));
    return Orvantide::IPtr<FNPath>::adopt(new FNPath(mapped.getText(), path.isFolder() ? FNPath::kFolder : FNPath::kFile));
}

Orvantide::IPtr<FNPath> FNPathMapper::pathInSearchFolder(const FNPath& path, int32_t index, bool anyParent) const
{
    const FNPath* folder = getSearchFolder(index);
    if (folder == nullptr)
        return {};
    if (index == 0 && folder->getName().compareString(path.getName(), Orvantide::kCompareByDefault) == 0)
        return Orvantide::IPtr<FNPath>::adopt(new FNPath(*folder));
    if (index >= 1 && !anyParent &&
        folder->getName().compareString(parentOf(path).getName(), Orvantide::kCompareByDefault) != 0)
        return {};
    return Orvantide::IPtr<FNPath>::adopt(
        new FNPath(path.getName().getText(), *folder, path.isFolder() ? FNPath::kFolder : FNPath::kFile));
}

Orvantide::IPtr<FNPath> FNPathMapper::findPath(const FNPath& path, bool anyParent) const
{
    Orvantide::IPtr<FNPath> candidate = mapPath(path);
    if (candidate && exists(*candidate))
        return candidate;
    for (int32_t i = 0; i < countSearchFolders(); ++i) {
        candidate = pathInSearchFolder(path, i, anyParent);
        if (candidate && exists(*candidate))
            return candidate;
    }
    return {};
}

bool FNPathMapper::collectSubfolders(const FNPath* folder)
{
    FNPath start;
    if (folder != nullptr) {
        FNPath probe(*folder);
        if (!FNFileSystem::global().folderExists(probe))
            return false;
        if (!containsFolder(*folder))
            addSearchFolder(*folder);
        start = *folder;
        start.setKind(FNPath::kFolder);
    } else {
        const FNPath* first = getSearchFolder(0);
        if (first == nullptr)
            return true;
        start = *first;
    }
    std::deque<std::pair<int32_t, FNPath>> queue;
    queue.emplace_back(0, start);
    while (!queue.empty()) {
        const int32_t depth = queue.front().first;
        const FNPath current = queue.front().second;
        queue.pop_front();
        FNFileIterator iterator(current, 0);
        for (FPath* entry = iterator.next(); entry != nullptr; entry = iterator.next()) {
            const FNPath* found = castTo<FNPath>(entry);
            if (found == nullptr || !found->isFolder() || found->isShortcut() || containsFolder(*found))
                continue;
            addSearchFolder(*found);
            if (depth < 3)
                queue.emplace_back(depth + 1, *found);
        }
    }
    return true;
}
