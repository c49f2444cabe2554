#include "files/archive/ffilearchivenode.h"

#include <cstring>

#include "files/path/fnpath.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"

CM_REGISTER_ABSTRACT_CLASS(FFileArchiveNode, 0)

FFileArchiveNode::~FFileArchiveNode()
{
    m_children.removeAll();
}

bool FFileArchiveNode::isEqual(const CmObject* other) const
{
    const auto* node = castTo<FFileArchiveNode>(const_cast<CmObject*>(other));
    if (!node || node->isFolder() != isFolder())
        return false;
    FString a;
    FString b;
    getName(a);
    node->getName(b);
    return a.compareString(b, Orvantide::kCompareIgnoreCase) == 0;
}

int32_t FFileArchiveNode::compare(const CmObject* other) const
{
    const auto* node = castTo<FFileArchiveNode>(const_cast<CmObject*>(other));
    if (!node)
        return -1;
    if (node->isFolder() != isFolder())
        return isFolder() ? -1 : 1;
    FString a;
    FString b;
    getName(a);
    node->getName(b);
    const int32_t c = a.compareString(b, Orvantide::kCompareIgnoreCase);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool FFileArchiveNode::addChild(FFileArchiveNode* child)
{
    if (!child || child->isLinked())
        return false;
    if (!m_children.append(child))
        return false;
    child->m_parent = this;
    child->release();   // the list holds the reference the caller handed over
    return true;
}

bool FFileArchiveNode::removeChild(FFileArchiveNode* child)
{
    if (!child || child->m_parent != this)
        return false;
    child->m_parent = nullptr;
    return m_children.removeLink(child);
}

FFileArchiveNode* FFileArchiveNode::findChildFolder(const char* name) const
{
    FString childName;
    for (FFileArchiveNode* child = firstChild(); child; child = child->nextSibling()) {
        if (!child->isFolder())
            continue;
        child->getName(childName);
        if (childName.compare(name, Orvantide::kCompareIgnoreCase) == 0)
            return child;
    }
    return nullptr;
}

FFileArchiveNode* FFileArchiveNode::findChild(const char* name) const
{
    FString childName;
    for (FFileArchiveNode* child = firstChild(); child; child = child->nextSibling()) {
        child->getName(childName);
        if (childName.compare(name, Orvantide::kCompareIgnoreCase) == 0)
            return child;
    }
    return nullptr;
}

void FFileArchiveNode::getPath(FPath& path) const
{
    FString folder;
    FString name;
    for (const FFileArchiveNode* node = m_parent; node && node->m_parent; node = node->m_parent) {
        node->getName(name);
        name.append("/");
        folder.insertAt(0, name.getText());
    }
    folder.insertAt(0, "/");
    getName(name);
    path.setFolder(folder.getText());
    path.setName(name.getText());
    path.setKind(isFolder() ? FPath::kFolder : FPath::kFile);
}

int64_t FFileArchiveNode::countEntries(bool countFolders, bool recursive, int64_t* total) const
{
    int64_t count = 0;
    for (FFileArchiveNode* child = firstChild(); child; child = child->nextSibling()) {
        if (child->isRemoved())
            continue;
        if (child->isFolder()) {
            if (countFolders)
                ++count;
            if (recursive)
                count += child->countEntries(countFolders, recursive, total);
        } else {
            ++count;
            if (total)
                *total += child->getUnpackedSize();
        }
    }
    return count;
}

int32_t FFileArchiveNode::depth() const
{
    int32_t d = 0;
    for (const FFileArchiveNode* node = m_parent; node; node = node->m_parent)
        ++d;
    return d;
}

void FFileArchiveNode::setRealFile(FNPath* path)
{
    m_realFile = Orvantide::IPtr<FNPath>::share(path);
}

bool isSafeEntryName(const char* name)
{
    if (!name || !*name)
        return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* p = name; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}
