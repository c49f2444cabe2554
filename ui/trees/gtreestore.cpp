// The two stored forms of trees: the attribute form and the binary object archive.

#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmidlinkedlist.h"
#include "foundation/stream/fstream.h"
#include "ui/trees/gtree.h"

CM_REGISTER_PERSISTENT(GTree)
CM_REGISTER_PERSISTENT(GContainerTree)
CM_REGISTER_PERSISTENT(GTreeEntry)

using Orvantide::IPtr;

namespace gtreestore_detail {

// How deep the entry being read or written lies; nesting is bounded so that a hostile file cannot
// exhaust the stack.
thread_local int32_t t_depth = 0;

struct DepthGuard {
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool tooDeep() const { return t_depth > GTree::kMaxStoredDepth; }
};

// The entries whose reading is under way, outermost first: a stored child that refers back to one
// of them would make the tree a circle.
thread_local std::vector<const GTreeEntry*> t_reading;

struct ReadingGuard {
    explicit ReadingGuard(const GTreeEntry* entry) { t_reading.push_back(entry); }
    ~ReadingGuard() { t_reading.pop_back(); }
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;
};

bool isBeingRead(const GTreeEntry* entry)
{
    for (const GTreeEntry* e : t_reading)
        if (e == entry)
            return true;
    return false;
}

// Every stored child takes at least its four-byte object tag.
constexpr int64_t kMinStoredChild = 4;

} // namespace gtreestore_detail

// ---------------------------------------------------------------------------------------------
// Binary form

bool GTreeEntry::writeObject(FObjectArchiveBase& archive)
{
    gtreestore_detail::DepthGuard depth;
    FStream* stream = archive.getStream();
    if (!stream || depth.tooDeep()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const bool writeChildren = hasChildren() && (!hasFlag(kBuilt) || hasFlag(kStoreBuilt));
    if (!archive.writeObject(m_dataObject) || !stream->writeUInt16(m_flags) ||
        !stream->writeInt32(writeChildren ? m_subEntries->count() : 0))
        return false;
    if (writeChildren)
        for (GTreeEntry* c = getFirstSubEntry(); c; c = c->getNextSibling())
            if (!archive.writeObject(c))
                return false;
    if (!m_name.writeToStream(*stream) || !stream->writeInt32(m_id))
        return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool GTreeEntry::readObject(FObjectArchiveBase& archive)
{
    gtreestore_detail::DepthGuard depth;
    gtreestore_detail::ReadingGuard reading(this);
    FStream* stream = archive.getStream();
    const int16_t version = archive.getClassVersion(kClassName);
    if (!stream || version == 0 || depth.tooDeep()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    IPtr<CmObject> object = archive.readObject(nullptr);
    uint16_t flags = 0;
    if (archive.getError() != FObjectArchiveBase::kNoError || !stream->readUInt16(flags)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // A stored object is held while the entry shows it, whatever the flag said.
    m_dataObject = object.take();
    m_flags = static_cast<uint16_t>(flags | (m_dataObject ? kOwnsObject : 0));
    if (!m_dataObject)
        m_flags &= ~kOwnsObject;
    if (m_dataObject && hasFlag(kObserves))
        m_dataObject->addDependent(this);

    auto children = IPtr<CmIDLinkedList>::adopt(new CmIDLinkedList);
    children->setOwnership(CmContainer::kOwned);
    if (version == 1) {
        IPtr<CmObject> stored = archive.readObject(CmIDLinkedList::kClassName);
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        if (auto* list = castTo<CmIDLinkedList>(stored.get())) {
            // Only entries become children; whatever else the old list held is dropped.
            while (CmIDLink* link = list->getFirst()) {
                auto keep = IPtr<CmIDLink>::share(link);
                (void)list->removeLink(link);
                auto* entry = castTo<GTreeEntry>(link);
                if (entry && !gtreestore_detail::isBeingRead(entry))
                    if (children->appendLink(entry))
                        (void)keep.take();
            }
        }
    } else {
        int32_t count = 0;
        if (!stream->readInt32(count) || count < 0 ||
            count > archive.getBytesLeft() / gtreestore_detail::kMinStoredChild) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            IPtr<CmObject> child = archive.readObject(kClassName);
            if (archive.getError() != FObjectArchiveBase::kNoError)
                return false;
            auto* entry = castTo<GTreeEntry>(child.get());
            if (entry && !gtreestore_detail::isBeingRead(entry) && children->appendLink(entry))
                (void)child.take();
        }
    }
    if (!children->getFirst() || (hasFlag(kBuilt) && !hasFlag(kStoreBuilt))) {
        m_subEntries = {};
    } else {
        m_subEntries = std::move(children);
        for (GTreeEntry* c = getFirstSubEntry(); c; c = c->getNextSibling()) {
            c->m_parentEntry = this;
            c->m_ownerTree = nullptr;
        }
    }
    if (!m_name.readFromStream(*stream)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    if (!hasFlag(kStoreBuilt) && hasFlag(kBuilt))
        m_flags &= ~(kBuilt | kExpanded);
    m_flags &= ~kCurrentFolder;
    m_rowCount = -1;
    if (version >= 3 && !stream->readInt32(m_id)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool GTree::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    GTreeEntry* root = m_root && !m_root->hasFlag(GTreeEntry::kBuilt) ? m_root.get() : nullptr;
    if (!archive.writeObject(root))
        return false;
    m_flags &= ~kModified;
    return stream->writeUInt32(m_flags) && archive.getError() == FObjectArchiveBase::kNoError;
}

bool GTree::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    IPtr<CmObject> stored = archive.readObject(GTreeEntry::kClassName);
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    uint32_t flags = m_flags;
    if (archive.getClassVersion(kClassName) > 0 && !stream->readUInt32(flags)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Only a whole read replaces the tree's contents.
    adoptRoot(castTo<GTreeEntry>(std::move(stored)));
    m_flags = flags;
    recomputeNextId();
    return archive.getError() == FObjectArchiveBase::kNoError;
}

// ---------------------------------------------------------------------------------------------
// Attribute form

bool GTreeEntry::storeAttributes(FAttributes& attributes)
{
    gtreestore_detail::DepthGuard depth;
    if (depth.tooDeep())
        return false;
    if (m_dataObject && !attributes.setObject("DataObject", IPtr<CmObject>::share(m_dataObject)))
        return false;
    if (!attributes.setInt64("Flags", m_flags))
        return false;
    if (!m_name.isEmpty() && !attributes.setText("Name", m_name.getText()))
        return false;
    if ((hasFlag(kStoreBuilt) || !hasFlag(kBuilt)) && hasChildren())
        for (GTreeEntry* c = getFirstSubEntry(); c; c = c->getNextSibling())
            if (!attributes.addListObject("SubEntries", IPtr<CmObject>::share(c)))
                return false;
    return attributes.setInt64("ID", m_id);
}

bool GTreeEntry::restoreAttributes(FAttributes& attributes)
{
    gtreestore_detail::DepthGuard depth;
    if (depth.tooDeep())
        return false;
    if (m_dataObject && hasFlag(kObserves))
        m_dataObject->removeDependent(this);
    if (m_dataObject && hasFlag(kOwnsObject))
        m_dataObject->releaseReference();
    m_dataObject = attributes.getObject("DataObject").take();
    uint16_t flags = m_flags;
    if (attributes.getInt16("Flags", flags))
        m_flags = flags;
    // A restored object is held while the entry shows it.
    m_flags = static_cast<uint16_t>(m_dataObject ? (m_flags | kOwnsObject) : (m_flags & ~kOwnsObject));
    Orvantide::String name;
    m_name = attributes.getString("Name", name) ? name : Orvantide::String();
    if (m_dataObject && hasFlag(kObserves))
        m_dataObject->addDependent(this);
    m_subEntries = {};
    (void)attributes.rewindList("SubEntries");
    const int32_t stored = attributes.getListCount("SubEntries");
    for (int32_t i = 0; i < stored; ++i) {
        IPtr<CmObject> object = attributes.getNextListObject("SubEntries", kClassName);
        auto* entry = castTo<GTreeEntry>(object.get());
        if (!entry || entry == this || entry->getList() || entry->isAncestorOf(this, true))
            continue;
        if (ownList().appendLink(entry)) {
            (void)object.take();
            entry->m_parentEntry = this;
            entry->m_ownerTree = nullptr;
        }
    }
    m_flags &= ~kCurrentFolder;
    m_rowCount = -1;
    int32_t id = 0;
    m_id = attributes.getInt32("ID", id) ? id : 0;
    return true;
}

bool GTree::storeAttributes(FAttributes& attributes)
{
    if (m_root && (!m_root->hasFlag(GTreeEntry::kBuilt) || hasFlag(kStoreBuiltChildren)) &&
        !attributes.setObject("Root", IPtr<CmObject>::share(m_root.get())))
        return false;
    m_flags &= ~kModified;
    return attributes.setInt64("Flags", m_flags);
}

bool GTree::restoreAttributes(FAttributes& attributes)
{
    auto root = castTo<GTreeEntry>(attributes.getObject("Root"));
    if (!root || root->getList() || root->getParentEntry())
        return false;
    adoptRoot(std::move(root));
    uint32_t flags = 0;
    if (attributes.getInt32("Flags", flags))
        m_flags = flags;
    recomputeNextId();
    return true;
}
