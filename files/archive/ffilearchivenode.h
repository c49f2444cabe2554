#pragma once

#include <cstdint>

#include "files/path/fnpath.h"
#include "files/util/cmilink.h"
#include "files/util/cmilinkedlist.h"
#include "foundation/object/funknown.h"

class FPath;
class FNPath;
namespace Orvantide {
class String;
}

// One entry of a file archive's tree in memory: a folder or a file whose bytes lie in the archive
// file, or, once redirected, in a real file on disk. A node owns its children (the list holds one
// reference on each) and knows its parent. The subclass of an archive format stores the entry's
// name, offset and sizes. One thread at a time, as its archive.
class FFileArchiveNode : public CmILink {
    CM_DECLARE_CLASS(FFileArchiveNode, CmILink)
public:
    static constexpr uint32_t kRemoved = 0x1;    // the entry counts as deleted
    static constexpr uint32_t kRedirected = 0x2; // the content is the real file
    static constexpr uint32_t kNeverPack = 0x4;  // formats with packing store it as it is

    FFileArchiveNode() = default;
    FFileArchiveNode(const FFileArchiveNode&) = delete;
    FFileArchiveNode& operator=(const FFileArchiveNode&) = delete;
    ~FFileArchiveNode() override;

    virtual bool isFolder() const = 0;
    virtual void getName(Orvantide::String& name) const = 0;
    virtual void getFileName(Orvantide::String& name) const { getName(name); }
    virtual void setName(const char* name) = 0;
    virtual int64_t getOffset() const = 0;
    virtual int64_t getSize() const = 0;
    virtual int64_t getUnpackedSize() const = 0;

    // Same name ignoring case and the same folder-ness.
    bool isEqual(const CmObject* other) const override;
    // Folders before files, then by name ignoring case.
    int32_t compare(const CmObject* other) const override;

    // Takes the caller's reference; false when the child is in a list already.
    bool addChild(FFileArchiveNode* child);
    // Unlinks and releases the child.
    bool removeChild(FFileArchiveNode* child);
    // A folder child of that name, ignoring case; null when none.
    FFileArchiveNode* findChildFolder(const char* name) const;
    // A child of that name (file or folder), ignoring case.
    FFileArchiveNode* findChild(const char* name) const;
    // The names of the ancestors below the root as folder, the node's name, the node's kind.
    void getPath(FPath& path) const;
    // Files (and with the flag folders) below the node; the files' unpacked sizes are added to total.
    int64_t countEntries(bool countFolders, bool recursive, int64_t* total) const;
    // 0 for the root.
    int32_t depth() const;

    FFileArchiveNode* getParent() const { return m_parent; }
    const CmILinkedList& getChildren() const { return m_children; }
    CmILinkedList& getChildren() { return m_children; }
    FFileArchiveNode* firstChild() const { return static_cast<FFileArchiveNode*>(m_children.getHead()); }
    FFileArchiveNode* nextSibling() const { return static_cast<FFileArchiveNode*>(getNext()); }

    uint32_t getState() const { return m_state; }
    void setState(uint32_t state) { m_state = state; }
    bool isRemoved() const { return (m_state & kRemoved) != 0; }
    bool isRedirected() const { return (m_state & kRedirected) != 0; }
    // The real file that replaces the entry (a reference is held); null clears it.
    void setRealFile(FNPath* path);
    FNPath* getRealFile() const { return m_realFile.get(); }

private:
    FFileArchiveNode* m_parent = nullptr;
    CmILinkedList m_children;
    uint32_t m_state = 0;
    Orvantide::IPtr<FNPath> m_realFile;
};

// True for a name that may stand for one entry inside its folder: not empty, not "." or "..", no
// separator ('/' or '\'), no drive or stream colon, no control character. Whatever reads names from
// outside checks them with this before joining them to a real folder.
bool isSafeEntryName(const char* name);
