#include "studio/mixer/ptrackmixerattributesset.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/fnode.h"
#include "foundation/value/fnodeid.h"
#include "foundation/value/uvalue.h"
#include "studio/devices/pdevicenode.h"
#include "studio/mixer/ptrackmixerdevice.h"
#include "studio/studio/pdevicetree.h"
#include "studio/studio/pstudio.h"

CM_REGISTER_CLASS(PTrackMixerAttributesSet, 1)

namespace {

constexpr const char* kQueueName = "DataQueue";
constexpr const char* kPathName = "IDPath";
constexpr const char* kNodeIDName = "NodeID";
constexpr const char* kListName = "Attributes";

// The archive's error folds in the stream's state.
bool archiveOk(FObjectArchiveBase& archive) { return archive.getError() == FObjectArchiveBase::kNoError; }

} // namespace

PTrackMixerAttributesSet::PTrackMixerAttributesSet() = default;

PTrackMixerAttributesSet::PTrackMixerAttributesSet(PTrackMixerDevice* owner) : m_owner(owner)
{
    const PTrackMixerPresetHooks& hooks = PTrackMixerPresetHooks::installed();
    if (owner && hooks.createListValue && owner->getPresetList())
        m_presetValue = hooks.createListValue(this, owner->getPresetList(), owner);
}

PTrackMixerAttributesSet::PTrackMixerAttributesSet(const PTrackMixerAttributesSet& other)
    : CmObject(other),
      m_owner(other.m_owner),
      m_unresolved(other.m_unresolved),
      m_locked(other.m_locked),
      m_presetValue(other.m_presetValue)
{
    if (m_presetValue)
        m_presetValue->addReference();
    m_entries.reserve(other.m_entries.size());
    for (const Entry& entry : other.m_entries)
        m_entries.push_back({entry.key, entry.path, std::make_unique<FIntIDAttributeList>(*entry.list)});
}

PTrackMixerAttributesSet::~PTrackMixerAttributesSet()
{
    changed(2);
    m_entries.clear();
    if (m_presetValue)
        m_presetValue->releaseReference();
}

bool PTrackMixerAttributesSet::getIDPath(CmObject* key, FString& path)
{
    auto* node = castTo<PDeviceNode>(key);
    PStudio* studio = PStudio::getStudio();
    if (!node || !studio)
        return false;
    const FNode* root = studio->getDeviceTree().getRoot();
    if (!root || !isNodeBelow(root, node))
        return false;
    (void)node->getPath(path, root);
    return !path.isEmpty();
}

const char* PTrackMixerAttributesSet::getEntryPath(int32_t index) const
{
    if (index < 0 || index >= countEntries() || m_entries[size_t(index)].key)
        return nullptr;
    return m_entries[size_t(index)].path.getText();
}

FIntIDAttributeList* PTrackMixerAttributesSet::lookup(CmObject* key, bool create)
{
    if (m_unresolved) {
        resolve();
        if (m_unresolved)
            return nullptr;
    }
    if (!key)
        return nullptr;
    for (Entry& entry : m_entries) {
        if (entry.key == key)
            return entry.list.get();
    }
    if (!create)
        return nullptr;
    m_entries.push_back({key, FString(), std::make_unique<FIntIDAttributeList>()});
    return m_entries.back().list.get();
}

void PTrackMixerAttributesSet::resolve()
{
    if (m_locked)
        return;
    PStudio* studio = PStudio::getStudio();
    for (size_t i = 0; i < m_entries.size();) {
        Entry& entry = m_entries[i];
        PDeviceNode* node = nullptr;
        if (!entry.key && studio)
            node = studio->findNodeByID(entry.path.getText());
        if (node) {
            entry.key = node;
            entry.path.assign("");
            ++i;
        } else {
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    m_unresolved = false;
}

void PTrackMixerAttributesSet::detachToPaths()
{
    if (m_unresolved)
        return;
    auto* stream = new FMemoryStream;
    {
        FObjectArchive writer(stream, true);
        (void)writeObject(writer);
    }
    stream->rewind();
    {
        FObjectArchive reader(stream, false);
        (void)readObject(reader);
    }
    stream->releaseReference();
}

void PTrackMixerAttributesSet::collectForWriting(std::vector<FString>& paths,
                                                 std::vector<const FIntIDAttributeList*>& lists)
{
    auto take = [&](const Entry& entry, const FString& path) {
        paths.push_back(path);
        lists.push_back(entry.list.get());
    };
    if (m_unresolved) {
        for (const Entry& entry : m_entries) {
            if (!entry.key)
                take(entry, entry.path);
        }
        return;
    }
    auto findEntry = [&](CmObject* key) -> const Entry* {
        for (const Entry& entry : m_entries) {
            if (entry.key == key)
                return &entry;
        }
        return nullptr;
    };
    auto takeKey = [&](CmObject* key) {
        FString path;
        if (const Entry* entry = findEntry(key); entry && getIDPath(key, path))
            take(*entry, path);
    };
    if (!m_owner) {
        // A set made by class name knows no channel order: its own order stands.
        for (const Entry& entry : m_entries)
            takeKey(entry.key);
        return;
    }
    takeKey(m_owner);
    for (int32_t i = 0; i < m_owner->getChannelCount(); ++i)
        takeKey(m_owner->getChannel(i));
}

void PTrackMixerAttributesSet::clearForReading()
{
    if (m_unresolved) {
        m_locked = false;
        resolve();
    }
    m_entries.clear();
}

bool PTrackMixerAttributesSet::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    if (m_unresolved)
        (void)lookup(nullptr, false); // resolves when the lock allows it
    std::vector<FString> paths;
    std::vector<const FIntIDAttributeList*> lists;
    collectForWriting(paths, lists);
    bool ok = stream->writeInt32(kVersion);
    for (size_t i = 0; ok && i < paths.size(); ++i) {
        ok = stream->writeUInt32(kTagEntry) && stream->writeStringWithLength(paths[i].getText()) &&
             lists[i]->write(archive);
    }
    ok = ok && stream->writeUInt32(kTagEnd);
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok && archiveOk(archive);
}

bool PTrackMixerAttributesSet::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t version = 0;
    if (!stream || !stream->readInt32(version))
        return false;
    if (version <= 0)
        return archiveOk(archive);
    clearForReading();
    bool ok = true;
    for (;;) {
        uint32_t tag = 0;
        if (!stream->readUInt32(tag)) {
            ok = false;
            break;
        }
        if (tag != kTagEntry)
            break;
        FString path;
        if (version == 1) {
            auto* nodeID = new FNodeID;
            const bool read = nodeID->readObject(archive) && readNodeIDPath(*nodeID, path, false);
            nodeID->releaseReference();
            if (!read) {
                ok = false;
                break;
            }
        } else {
            auto text = stream->readStringWithLength();
            if (!text) {
                ok = false;
                break;
            }
            path.assign(text.get());
        }
        auto list = std::make_unique<FIntIDAttributeList>();
        if (!list->read(archive)) {
            ok = false;
            break;
        }
        m_entries.push_back({nullptr, path, std::move(list)});
    }
    m_unresolved = true;
    if (!ok && archive.getError() == FObjectArchiveBase::kNoError)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok && archiveOk(archive);
}

bool PTrackMixerAttributesSet::storeAttributes(FAttributes& attributes)
{
    std::vector<FString> paths;
    std::vector<const FIntIDAttributeList*> lists;
    collectForWriting(paths, lists);
    bool ok = true;
    for (size_t i = 0; i < paths.size(); ++i) {
        auto* entry = new FAttributes;
        entry->setText(kPathName, paths[i].getText());
        (void)entry->storeIdAttributes(*lists[i], kListName);
        if (!attributes.addListObject(kQueueName, Orvantide::IPtr<CmObject>::adopt(entry))) {
            entry->releaseReference();
            ok = false;
        }
    }
    return ok;
}

bool PTrackMixerAttributesSet::restoreAttributes(FAttributes& attributes)
{
    clearForReading();
    (void)attributes.rewindList(kQueueName);
    const int32_t count = attributes.getListCount(kQueueName);
    for (int32_t i = 0; i < count; ++i) {
        // Anything but sub-attributes in the queue is skipped (and its reference given back).
        auto element = attributes.getNextListObject(kQueueName);
        auto* entry = castTo<FAttributes>(element.get());
        if (!entry)
            continue;
        FString path;
        bool keyed = false;
        if (const char* text = entry->getText(kPathName)) {
            path.assign(text);
            keyed = true;
        } else if (const void* data = entry->getBinaryPointer(kNodeIDName)) {
            auto* nodeID = new FNodeID;
            const int32_t size = entry->getBinarySize(kNodeIDName);
            keyed = size > 0 && nodeID->write(data, size) == size;
            nodeID->rewind();
            keyed = keyed && readNodeIDPath(*nodeID, path, false);
            nodeID->releaseReference();
        }
        if (keyed) {
            auto list = std::make_unique<FIntIDAttributeList>();
            (void)entry->restoreIdAttributes(*list, kListName);
            m_entries.push_back({nullptr, path, std::move(list)});
        }
    }
    m_unresolved = true;
    return true;
}
