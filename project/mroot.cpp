#include "project/mroot.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/file.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/itrack2.h"
#include "project/marchivemodes.h"
#include "project/meditcontext.h"
#include "project/mmarkertrack.h"
#include "project/mcommand.h"
#include "project/mmacrocommand.h"
#include "project/mreplacecommand.h"
#include "project/mrootupdater.h"
#include "foundation/archive/fobjectarchive.h"
#include "project/mmarkertrackevent.h"
#include "project/mprojectlist.h"
#include "studio/studio/pstudio.h"
#include "project/parrangement.h"
#include "project/pprojectedit.h"
#include "foundation/message/fdependencies.h"
#include "transport/time/ttime.h"
#include "project/meventfilter.h"
#include "project/mnodelock.h"
#include "project/mobjfilter.h"
#include "project/mrootpool.h"
#include "project/mtrackclasses.h"
#include "project/mtrackevent.h"
#include "project/mtempotrackevent.h"
#include "project/msignaturetrackevent.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tgtransport.h"

// Binary archives write the name of an object's own record, and roots are stored as "Root of
// Engine": that record is the class's own. The record under the class name makes the class
// creatable by that name too, and the alias gives it the stored name.
static CmClassInfo s_MRootClassInfo(MRoot::kStoredClassName, MGroupEvent::ownClassInfo(), &cmCreate<MRoot>,
                                    static_cast<uint16_t>(sizeof(MRoot)), 5);
static CmClassInfo s_MRootClassNameInfo(MRoot::kClassName, MGroupEvent::ownClassInfo(), &cmCreate<MRoot>,
                                        static_cast<uint16_t>(sizeof(MRoot)), 5);
static CmClassInfo s_MRootStoredNameAlias(s_MRootClassNameInfo, MRoot::kStoredClassName);
const CmClassInfo* MRoot::ownClassInfo()
{
    return &s_MRootClassInfo;
}
CM_REGISTER_PERSISTENT(MRoot)
static FPersistentClassEntry s_rootStoredNamePersistent(MRoot::kStoredClassName);

namespace {

constexpr const char* kAutoFadeClassName = "MAutoFadeSetting";
constexpr const char* kMarkerTrackClassName = "MMarkerTrackEvent";
// The smallest stored identifier entry: a 16-bit key and a null object.
constexpr int64_t kMinimumStoredId = 6;

// Visits the whole tree and accepts nothing, noting the events the table holds.
class MVerifyUIDFilter : public MEventFilter {
    CM_DECLARE_CLASS(MVerifyUIDFilter, MEventFilter)
public:
    explicit MVerifyUIDFilter(const MEventIdTable* table = nullptr) : m_table(table) {}
    MVerifyUIDFilter(const MVerifyUIDFilter& other) = default;

    bool accept(MEvent* event) override
    {
        if (m_table && m_table->contains(event))
            m_seen.insert(event);
        return false;
    }
    std::unordered_set<const MEvent*>& seen() { return m_seen; }

private:
    const MEventIdTable* m_table;
    std::unordered_set<const MEvent*> m_seen;
};

// Visits the whole tree and accepts nothing, noting the names of the events of one class.
class MClassNameCollector : public MEventFilter {
    CM_DECLARE_CLASS(MClassNameCollector, MEventFilter)
public:
    explicit MClassNameCollector(const char* className = nullptr) : m_className(className ? className : "") {}
    MClassNameCollector(const MClassNameCollector& other) = default;

    bool accept(MEvent* event) override
    {
        if (event && m_className == event->getClassName())
            m_names.emplace_back(event->getName() ? event->getName() : "");
        return false;
    }
    const std::vector<std::string>& names() const { return m_names; }

private:
    std::string m_className;
    std::vector<std::string> m_names;
};

template <class Face> Face* faceOf(CmObject* object, const Orvantide::TUID iid)
{
    void* face = nullptr;
    if (!object || object->queryInterface(iid, &face) != Orvantide::kResultOk || !face)
        return nullptr;
    // The root holds the object itself; the face lives as long as it.
    static_cast<Face*>(face)->release();
    return static_cast<Face*>(face);
}

Orvantide::IPtr<CmObject> createRegistered(const char* className)
{
    CmClassDictionary* classes = CmClassDictionary::instance();
    return classes ? classes->createObject(className) : Orvantide::IPtr<CmObject>();
}

// A copy of the program's default auto-fade settings, else new ones.
std::atomic<MRoot::AutoFadeDefaultsMaker> s_autoFadeDefaultsMaker{nullptr};

Orvantide::IPtr<CmObject> defaultAutoFadeSettings()
{
    if (auto maker = s_autoFadeDefaultsMaker.load())
        if (auto settings = maker())
            return settings;
    return createRegistered(kAutoFadeClassName);
}

// Replaces a held reference.
template <class T> void replaceHeld(T*& slot, T* object)
{
    if (object == slot)
        return;
    if (object)
        object->addReference();
    if (slot)
        slot->releaseReference();
    slot = object;
}

void leaveRoot(CmObject* track)
{
    if (auto* event = castTo<MEvent>(track))
        event->setRoot(nullptr);
}

bool hasPathSeparator(const char* name)
{
    return std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr;
}

} // namespace

CM_REGISTER_CLASS(MVerifyUIDFilter, 0)
CM_REGISTER_CLASS(MClassNameCollector, 0)

MRoot::MRoot(const char* name)
    : MGroupEvent(name), m_updater(new MRootUpdater), m_processor(new GActionProcessor),
      m_tempoTrack(new MTempoTrackEvent(120.0f)), m_signatureTrack(new MSignatureTrackEvent(4, 4))
{
    m_tempoFace = faceOf<Orvantide::ITempoTrack>(m_tempoTrack, Orvantide::ITempoTrack::iid);
    m_signatureFace = faceOf<Orvantide::ISignatureTrack>(m_signatureTrack, Orvantide::ISignatureTrack::iid);
    // The tempo track's domain refers to both global tracks: it joins the root once both exist.
    static_cast<MEvent*>(static_cast<MTempoTrackEvent*>(m_tempoTrack))->setRoot(this);
    static_cast<MEvent*>(static_cast<MSignatureTrackEvent*>(m_signatureTrack))->setRoot(this);
    if (MDataNode* tracks = getNode())
        tracks->setRoot(this);
    m_updater->addDependent(this);
}

MRoot::~MRoot()
{
    // The content and the global tracks leave the project before the updater goes; the global
    // tracks' domains hold the tracks themselves, so they must leave before they are let go.
    addFlags(kSuspended);
    m_updater->removeDependent(this);
    if (MDataNode* content = getNode())
        content->setRoot(nullptr);
    attach(nullptr);
    replaceMarkerTrack(nullptr);
    leaveRoot(m_tempoTrack);
    leaveRoot(m_signatureTrack);
    replacePool(nullptr);
    replaceHeld(m_workingDirectory, static_cast<CmObject*>(nullptr));
    m_processor->releaseReference();
    {
        FScopedLock lock(&m_commandLock);
        if (m_recordCommand)
            m_recordCommand->releaseReference();
        m_recordCommand = nullptr;
    }
    m_updater->releaseReference();
    m_tempoTrack->releaseReference();
    m_signatureTrack->releaseReference();
    replaceHeld(m_autoFadeSettings, static_cast<CmObject*>(nullptr));
}

Orvantide::IPtr<MRoot> MRoot::createForProject(IRootDocument* document)
{
    auto root = Orvantide::IPtr<MRoot>::adopt(new MRoot);
    root->m_document = document;
    // The document that makes a root is also its audio setup.
    root->m_audioSetup = dynamic_cast<IAudioSetup*>(document);
    // Changes go in directly, unqueued, until the project is first activated.
    root->addFlags(kSuspended);
    root->replacePool(MRootPool::create(root.get()).get());
    auto marker = castTo<MTrackEvent>(createRegistered(kMarkerTrackClassName));
    if (marker) {
        marker->setName(translateText("Marker"));
        root->replaceMarkerTrack(marker.get());
    }
    root->replaceAutoFadeSettings(defaultAutoFadeSettings().get());
    return root;
}

Orvantide::IPtr<MEvent> MRoot::clone(int32_t mode) const
{
    (void)mode;
    return {};
}

void MRoot::replaceTempoTrack(CmObject* track)
{
    auto* face = faceOf<Orvantide::ITempoTrack>(track, Orvantide::ITempoTrack::iid);
    if (!face || track == m_tempoTrack)
        return;
    leaveRoot(m_tempoTrack);
    replaceHeld(m_tempoTrack, track);
    m_tempoFace = face;
}

void MRoot::replaceSignatureTrack(CmObject* track)
{
    auto* face = faceOf<Orvantide::ISignatureTrack>(track, Orvantide::ISignatureTrack::iid);
    if (!face || track == m_signatureTrack)
        return;
    leaveRoot(m_signatureTrack);
    replaceHeld(m_signatureTrack, track);
    m_signatureFace = face;
}

void MRoot::replaceMarkerTrack(MTrackEvent* track)
{
    if (m_markerTrack && m_markerTrack != track && !m_markerTrack->getParentNode())
        m_markerTrack->setRoot(nullptr);
    replaceHeld(m_markerTrack, track);
}

void MRoot::replacePool(MRootPool* pool)
{
    if (m_pool && m_pool != pool)
        m_pool->attachRoot(nullptr);
    replaceHeld(m_pool, pool);
}

void MRoot::setAutoFadeDefaultsMaker(AutoFadeDefaultsMaker maker)
{
    s_autoFadeDefaultsMaker.store(maker);
}

void MRoot::replaceAutoFadeSettings(CmObject* settings)
{
    replaceHeld(m_autoFadeSettings, settings);
}

void MRoot::setWorkingDirectory(CmObject* path)
{
    replaceHeld(m_workingDirectory, path);
}

bool MRoot::nodeChanged(MDataNode* node, int32_t arg)
{
    if (!node || !m_collectorEnabled || !m_updater || hasFlag(kSuspended))
        return false;
    (void)m_updater->queueNode(node);
    m_updater->scheduleDelivery(arg);
    return true;
}

void MRoot::nodeRemoved(MDataNode* node)
{
    if (node && m_updater)
        m_updater->unqueueNode(node);
}

void MRoot::setUpdaterAttached(bool attached)
{
    if (attached == isUpdaterAttached())
        return;
    if (attached) {
        m_state &= ~kStateDetached;
        m_updater->addDependent(this);
        if (m_updater->countQueued() > 0)
            m_updater->scheduleDelivery(1);
    } else {
        m_state |= kStateDetached;
        m_updater->removeDependent(this);
    }
}

void MRoot::flushUpdater()
{
    m_updater->cancelDelivery();
    for (const Orvantide::IPtr<MDataNode>& node : m_updater->takeQueued())
        node->onChanged();
}

MMacroCommand* MRoot::getRecordCommand(bool create)
{
    FScopedLock lock(&m_commandLock);
    if (m_recordCommand) {
        m_recordCommand->addReference();
        return m_recordCommand;
    }
    if (create)
        m_recordCommand = new MMacroCommand;
    return m_recordCommand;
}

void MRoot::releaseRecordCommand(MMacroCommand* command)
{
    if (!command)
        return;
    FScopedLock lock(&m_commandLock);
    if (command == m_recordCommand && command->getRefCount() == 1) {
        m_recordCommand = nullptr;
        if (command->count() == 0)
            command->releaseReference();
        else
            m_updater->addRecordCommand(command);
        return;
    }
    command->releaseReference();
}

MMacroCommand* MRoot::getPendingMacro() const
{
    FScopedLock lock(&m_pendingLock);
    return m_pendingMacro;
}

void MRoot::setPendingMacro(MMacroCommand* macro)
{
    FScopedLock lock(&m_pendingLock);
    m_pendingMacro = macro;
}

// ---- event identifiers

int32_t MRoot::issueEventId(MEvent* event)
{
    return m_eventIds.issue(event);
}

MEvent* MRoot::findEventById(int32_t id, bool verify)
{
    MEvent* event = m_eventIds.find(id);
    if (!event || !verify)
        return event;
    MObjFilter identity(event);
    return findFirstMatching(identity, true) == event ? event : nullptr;
}

std::unordered_set<const MEvent*> MRoot::eventsInTree()
{
    MVerifyUIDFilter filter(&m_eventIds);
    (void)findFirstMatching(filter, true);
    return std::move(filter.seen());
}

int32_t MRoot::purgeEventIds()
{
    if (m_eventIds.empty())
        return 0;
    return m_eventIds.purge(eventsInTree());
}

// ---- project

void MRoot::setLength(double length)
{
    if (!std::isfinite(length))
        return;
    length = std::min(length, kMaxLength);
    if (length == getLength())
        return;
    MGroupEvent::setLength(length);
}

const char* MRoot::getName() const
{
    if (!m_document)
        return MGroupEvent::getName();
    const std::string path = m_document->getFilePath();
    if (!path.empty()) {
        const size_t slash = path.find_last_of('/');
        m_nameText = slash == std::string::npos ? path : path.substr(slash + 1);
    } else {
        m_nameText = m_document->getDocumentName();
    }
    if (m_nameText.empty())
        m_nameText = translateText("Untitled");
    return m_nameText.c_str();
}

void MRoot::setName(const char* name)
{
    (void)renameProject(name);
}

bool MRoot::renameProject(const char* name)
{
    m_lastError.clear();
    if (!name || !*name || hasPathSeparator(name) || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0) {
        m_lastError = "A project name may not be empty or contain a path separator.";
        return false;
    }
    const std::string path = m_document ? m_document->getFilePath() : std::string();
    if (path.empty()) {
        if (m_document)
            m_document->setDocumentName(name);
        else
            MGroupEvent::setName(name);
        return true;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string oldName = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t oldDot = oldName.find_last_of('.');
    const std::string extension = oldDot == std::string::npos ? std::string() : oldName.substr(oldDot + 1);
    std::string newName = name;
    // A name with a dot keeps the file's extension; one without is taken as it is.
    if (const size_t dot = newName.find_last_of('.'); dot != std::string::npos) {
        if (newName.substr(dot + 1) != extension) {
            newName.resize(dot);
            if (!extension.empty())
                newName += "." + extension;
        }
    }
    if (newName.empty() || newName == "." || newName == "..") {
        m_lastError = "A project name may not be empty or contain a path separator.";
        return false;
    }
    const std::string target = folder + newName;
    if (target == path)
        return true;
    int error = 0;
    if (!platform::renameNoReplace(path, target, &error)) {
        m_lastError = error == EEXIST
                          ? "A file named \"" + newName + "\" exists already; the project keeps its name."
                          : "The project file could not be renamed to \"" + newName + "\".";
        return false;
    }
    m_document->filePathChanged(target);
    return true;
}

void MRoot::collectGlobalTracks(std::vector<CmObject*>& list) const
{
    list.push_back(m_tempoTrack);
    list.push_back(m_signatureTrack);
    if (m_markerTrack && !m_markerTrack->getParentNode())
        list.push_back(m_markerTrack);
}

void MRoot::makeUniqueName(MEvent* event)
{
    if (!event || event == m_markerTrack)
        return;
    MClassNameCollector sameClass(event->getClassName());
    (void)findFirstMatching(sameClass, true);
    const std::string base = event->getName() ? event->getName() : "";
    int32_t n = static_cast<int32_t>(sameClass.names().size()) + 1;
    std::string candidate;
    for (;;) {
        char number[16];
        std::snprintf(number, sizeof number, " %02d", n);
        candidate = base + number;
        if (std::find(sameClass.names().begin(), sameClass.names().end(), candidate) == sameClass.names().end())
            break;
        ++n;
    }
    event->setName(candidate.c_str());
}

Orvantide::IPtr<MEditContext> MRoot::getContextFor(MDataNode* node)
{
    if (!node)
        return {};
    if (MEditContext* existing = findEditContextForNode(node))
        return Orvantide::IPtr<MEditContext>::share(existing);
    if (node->getRoot() != this || !node->getFirstOwner())
        return {};
    return Orvantide::IPtr<MEditContext>::adopt(new MEditContext(this, node));
}

double MRoot::getSampleRate() const
{
    return m_audioSetup ? m_audioSetup->getEffectiveSampleRate() : kDefaultSampleRate;
}

float MRoot::getNominalSampleRate() const
{
    return static_cast<float>(m_audioSetup ? m_audioSetup->getSampleRate() : kDefaultSampleRate);
}

int32_t MRoot::getSampleSize() const
{
    return m_audioSetup ? m_audioSetup->getSampleSize() : kDefaultSampleSize;
}

Orvantide::IPtr<MTrackEvent> MRoot::createTrack(FComponentRegistry& registry, const char* name)
{
    return MTrackClasses::createTrack(registry, name, this);
}

// ---- stored forms

void MRoot::adoptRead()
{
    m_state &= ~kStateModified;
    m_savedStamp = m_processor->getStamp();
    if (m_pool)
        m_pool->attachRoot(this);
    MGroupEvent::setRoot(this);
    if (auto* tempo = castTo<MEvent>(m_tempoTrack)) {
        tempo->setRoot(this);
        tempo->setLength(getLength());
    }
    if (auto* signature = castTo<MEvent>(m_signatureTrack)) {
        signature->setRoot(this);
        signature->setLength(getLength());
    }
    if (m_markerTrack)
        m_markerTrack->setRoot(this);
}

bool MRoot::writeObject(FObjectArchiveBase& archive)
{
    m_lastError.clear();
    tellStorageListeners();
    MNodeLock lock(&m_lock, MLockMode::kRead);
    purgeEventIds();
    // The stored keys and count have 16 bits; refused before anything is written.
    if (!m_eventIds.fitsSixteenBits()) {
        m_lastError =
            "The project refers to more than 65,535 events by identifier; it cannot be saved in this format.";
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    if (!MGroupEvent::writeObject(archive))
        return false;
    if (!archive.writeObject(m_workingDirectory) || !archive.writeObject(m_pool) ||
        !archive.writeObject(m_markerTrack) || !archive.writeObject(m_tempoTrack) ||
        !archive.writeObject(m_signatureTrack) || !archive.writeObject(m_autoFadeSettings))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt16(static_cast<int16_t>(static_cast<uint16_t>(m_eventIds.count())))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    for (const auto& [key, event] : m_eventIds.entries()) {
        if (!stream->writeInt16(static_cast<int16_t>(static_cast<uint16_t>(key)))) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        if (!archive.writeObject(event))
            return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MRoot::readObject(FObjectArchiveBase& archive)
{
    const int16_t version = archive.getVersion();
    if (!MGroupEvent::readObject(archive))
        return false;
    auto required = [&archive](const char* className) {
        auto object = archive.readObject(className);
        if (!object && archive.getError() == FObjectArchiveBase::kNoError)
            archive.setError(FObjectArchiveBase::kRecordError);
        return object;
    };
    auto workingDirectory = required("FNPath");
    if (!workingDirectory)
        return false;
    auto pool = castTo<MRootPool>(required(MRootPool::kPoolClassName));
    if (!pool)
        return false;
    auto marker = archive.readObject(MTrackEvent::kClassName);
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    auto tempo = required(nullptr);
    auto signature = tempo ? required(nullptr) : Orvantide::IPtr<CmObject>();
    if (!faceOf<Orvantide::ITempoTrack>(tempo.get(), Orvantide::ITempoTrack::iid) ||
        !faceOf<Orvantide::ISignatureTrack>(signature.get(), Orvantide::ISignatureTrack::iid)) {
        if (archive.getError() == FObjectArchiveBase::kNoError)
            archive.setError(FObjectArchiveBase::kClassError);
        return false;
    }
    if (version >= 1 && version <= 4) {
        (void)archive.readObject("PZoomLocations");
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
    }
    if (version >= 1 && version <= 3) {
        auto trackList = archive.readObject("PTrackList");
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        if (trackList && archive.retainObject(trackList.get()))
            (void)trackList.take();
    }
    Orvantide::IPtr<CmObject> autoFade;
    if (version > 1) {
        autoFade = archive.readObject(kAutoFadeClassName);
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
    }
    if (!autoFade)
        autoFade = defaultAutoFadeSettings();
    MEventIdTable ids;
    if (version > 2) {
        FStream* stream = archive.getStream();
        int16_t stored = 0;
        if (!stream || !stream->readInt16(stored)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        const int32_t count = static_cast<uint16_t>(stored);
        if (count > archive.getBytesLeft() / kMinimumStoredId) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            int16_t key = 0;
            if (!stream->readInt16(key)) {
                archive.setError(FObjectArchiveBase::kStreamError);
                return false;
            }
            auto event = archive.readObject(MEvent::kClassName);
            const int32_t error = archive.getError();
            if (error == FObjectArchiveBase::kRecordError || error == FObjectArchiveBase::kObjectRefused) {
                archive.clearError();
                continue;
            }
            if (error != FObjectArchiveBase::kNoError)
                return false;
            // The tree holds the event; an event met only here stays with the archive till it ends.
            (void)ids.add(static_cast<uint16_t>(key), castTo<MEvent>(event.get()));
        }
    }
    // Everything read: only now does the root change.
    setWorkingDirectory(workingDirectory.get());
    replacePool(pool.get());
    replaceMarkerTrack(castTo<MTrackEvent>(marker.get()));
    replaceTempoTrack(tempo.get());
    replaceSignatureTrack(signature.get());
    replaceAutoFadeSettings(autoFade.get());
    m_eventIds = std::move(ids);
    adoptRead();
    // An entry whose event is not in the tree would outlive the archive that holds the event.
    purgeEventIds();
    return true;
}

bool MRoot::storeAttributes(FAttributes& attributes)
{
    tellStorageListeners();
    MNodeLock lock(&m_lock, MLockMode::kRead);
    if (!MGroupEvent::storeAttributes(attributes))
        return false;
    if (!MArchiveModes::hasFlag(MArchiveModes::kWithoutMedia)) {
        if (m_workingDirectory)
            attributes.setPlainObject("Working Directory", m_workingDirectory);
        if (m_pool)
            attributes.setPlainObject("Pool", m_pool);
    }
    attributes.setPlainObject("Tempo Track", m_tempoTrack);
    attributes.setPlainObject("Signature Track", m_signatureTrack);
    if (m_markerTrack)
        attributes.setPlainObject("Marker Track", m_markerTrack);
    if (m_autoFadeSettings)
        attributes.setPlainObject("Auto Fade Settings", m_autoFadeSettings);
    if (!MArchiveModes::hasFlag(MArchiveModes::kWithoutEventIds)) {
        purgeEventIds();
        for (const auto& [key, event] : m_eventIds.entries()) {
            auto entry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
            entry->setInt64("ID", key);
            entry->setPlainObject("Event", event);
            attributes.addListObject("Event IDs", std::move(entry));
        }
    }
    return true;
}

bool MRoot::restoreAttributes(FAttributes& attributes)
{
    if (!MGroupEvent::restoreAttributes(attributes))
        return false;
    if (auto path = attributes.getObject("Working Directory", "FNPath"))
        setWorkingDirectory(path.get());
    auto pool = castTo<MRootPool>(attributes.getObject("Pool", MRootPool::kPoolClassName));
    replacePool(pool ? pool.get() : MRootPool::create(this).get());
    auto tempo = attributes.getObject("Tempo Track");
    if (faceOf<Orvantide::ITempoTrack>(tempo.get(), Orvantide::ITempoTrack::iid))
        replaceTempoTrack(tempo.get());
    auto signature = attributes.getObject("Signature Track");
    if (faceOf<Orvantide::ISignatureTrack>(signature.get(), Orvantide::ISignatureTrack::iid))
        replaceSignatureTrack(signature.get());
    auto marker = castTo<MTrackEvent>(attributes.getObject("Marker Track", MTrackEvent::kClassName));
    if (!marker)
        if (FAttributes* old = attributes.getAttributes("Marker"))
            marker = castTo<MTrackEvent>(old->getObject("Marker Track", MTrackEvent::kClassName));
    if (!marker) {
        marker = castTo<MTrackEvent>(createRegistered(kMarkerTrackClassName));
        if (marker)
            marker->setName(translateText("Marker"));
    }
    replaceMarkerTrack(marker.get());
    auto autoFade = attributes.getObject("Auto Fade Settings", kAutoFadeClassName);
    replaceAutoFadeSettings(autoFade ? autoFade.get() : defaultAutoFadeSettings().get());
    m_eventIds.clear();
    for (int32_t i = 0, n = attributes.getListCount("Event IDs"); i < n; ++i) {
        auto item = castTo<FAttributes>(attributes.getNextListObject("Event IDs"));
        int32_t key = 0;
        if (!item || !item->getInt32("ID", key))
            continue;
        auto event = castTo<MEvent>(item->getObject("Event", MEvent::kClassName));
        (void)m_eventIds.add(key, event.get());
    }
    adoptRead();
    purgeEventIds();
    return true;
}

// ---- activation

namespace {
std::vector<IRootActivationHost*>& rootActivationHosts()
{
    static std::vector<IRootActivationHost*> hosts;
    return hosts;
}
} // namespace

void MRoot::addActivationHost(IRootActivationHost* host)
{
    auto& hosts = rootActivationHosts();
    if (host && std::find(hosts.begin(), hosts.end(), host) == hosts.end())
        hosts.push_back(host);
}

void MRoot::removeActivationHost(IRootActivationHost* host)
{
    std::erase(rootActivationHosts(), host);
}

Orvantide::IPtr<FAttributes> MRoot::getStudioSettings()
{
    if (m_pendingStudioSettings)
        return m_pendingStudioSettings;
    PStudio* studio = PStudio::getStudio();
    MProject* list = MProject::instance();
    if (!studio || !list || !list->isActiveRoot(this))
        return {};
    auto settings = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    if (!studio->writeProjectDevices(*settings))
        return {};
    return settings;
}

void MRoot::setStudioSettings(FAttributes* settings)
{
    m_pendingStudioSettings = Orvantide::IPtr<FAttributes>::share(settings);
}

void MRoot::setStudioSnapshot(FStream* stream)
{
    if (stream)
        stream->rewind();
    m_pendingStudioStream = Orvantide::IPtr<FStream>::share(stream);
}

// The studio takes the state kept with this project, or drops what belonged to the last one.
bool MRoot::applyPendingStudioState()
{
    PStudio* studio = PStudio::getStudio();
    bool result = true;
    if (m_pendingStudioStream) {
        Orvantide::IPtr<FStream> stream = std::move(m_pendingStudioStream);
        if (studio) {
            FObjectArchive archive(stream.get(), false);
            result = studio->readProjectDevicesBinary(archive);
        }
    } else if (m_pendingStudioSettings) {
        Orvantide::IPtr<FAttributes> settings = std::move(m_pendingStudioSettings);
        if (studio)
            result = studio->readProjectDevices(*settings);
    } else if (studio) {
        studio->resetProjectDevices();
    }
    return result;
}

bool MRoot::activate()
{
    const int32_t modified = m_state & kStateModified;
    m_state |= kStateActivating;
    const std::vector<IRootActivationHost*> hosts = rootActivationHosts();
    for (IRootActivationHost* host : hosts)
        host->connectTransportDevice(getLength(), dynamic_cast<MMarkerTrackEvent*>(m_markerTrack));
    const bool studioRestored = applyPendingStudioState();
    if (TGTransport* transport = TGTransport::instance()) {
        transport->setTempoTrack(m_tempoFace);
        transport->setSignatureTrack(m_signatureFace);
        // Their changes reach the transport through the root's update, once they are processed.
        m_tempoTrack->removeDependent(transport);
        m_signatureTrack->removeDependent(transport);
    }
    if (m_markerTrack && !m_markerTrack->getParentNode())
        m_markerTrack->activate();
    std::vector<MTrackEvent*> tracks;
    collectTracks(tracks, true, true);
    std::vector<CmObject*> globals;
    collectGlobalTracks(globals);
    FMessage beforeActivate("Before Activate");
    for (MTrackEvent* track : tracks)
        (void)track->notify(beforeActivate);
    for (CmObject* track : globals)
        (void)track->notify(beforeActivate);
    const bool activated = MGroupEvent::activate();
    if (hasFlag(kSuspended)) {
        if (MDataNode* content = getNode(); content && content->getUseCount() == 0) {
            addUsage(nullptr);
            if (m_markerTrack && m_markerTrack->getNode() && m_markerTrack->getNode()->getUseCount() == 0)
                m_markerTrack->addUsage(nullptr);
        }
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
        clearFlags(kSuspended);
    }
    if (PStudio* studio = PStudio::getStudio())
        studio->projectActivated();
    (void)renumberMixerChannels();
    for (IRootActivationHost* host : hosts)
        host->rootActivated(*this);
    if (m_document)
        m_document->rootActivationChanged(true);
    m_state = (m_state & ~(kStateModified | kStateActivating)) | modified | kStateActive;
    return activated && studioRestored;
}

bool MRoot::deactivate()
{
    const int32_t modified = m_state & kStateModified;
    if (m_document)
        m_document->rootActivationChanged(false);
    // A later activation brings the studio back as it is now; a closing project keeps nothing.
    if (!isClosing() && !m_pendingStudioSettings)
        m_pendingStudioSettings = getStudioSettings();
    const std::vector<IRootActivationHost*> hosts = rootActivationHosts();
    if (m_markerTrack && !m_markerTrack->getParentNode())
        m_markerTrack->deactivate();
    if (TGTransport* transport = TGTransport::instance()) {
        if (transport->getTempoTrack().get() == m_tempoFace)
            transport->setTempoTrack(nullptr);
        if (transport->getSignatureTrack().get() == m_signatureFace)
            transport->setSignatureTrack(nullptr);
    }
    for (IRootActivationHost* host : hosts)
        host->disconnectTransportDevice();
    const bool deactivated = MGroupEvent::deactivate();
    for (IRootActivationHost* host : hosts)
        host->rootDeactivated(*this);
    if (PStudio* studio = PStudio::getStudio())
        studio->resetProjectDevices();
    m_state = (m_state & ~(kStateModified | kStateActive)) | modified;
    if (isClosing())
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
    return deactivated;
}

// ---- time

Orvantide::ITempoTrack* MRoot::getTempoTrack() const
{
    return m_tempoFace;
}

Orvantide::ISignatureTrack* MRoot::getSignatureTrack() const
{
    return m_signatureFace;
}

TTimeDomain MRoot::makeMusicalDomain() const
{
    return TTimeDomain(getTempoTrack(), getSignatureTrack());
}

// ---- change propagation

MDataNode* MRoot::tempoNode() const
{
    auto* track = castTo<MEvent>(m_tempoTrack);
    return track ? track->getNode() : nullptr;
}

MDataNode* MRoot::signatureNode() const
{
    auto* track = castTo<MEvent>(m_signatureTrack);
    return track ? track->getNode() : nullptr;
}

void MRoot::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_updater) {
        processChangedNodes(message);
        return;
    }
    if (sender && (sender == tempoNode() || sender == signatureNode())) {
        globalTrackChanged(static_cast<MDataNode*>(sender), message);
        return;
    }
    MGroupEvent::update(sender, message);
}

void MRoot::globalTrackChanged(MDataNode* node, int32_t arg)
{
    MEvent* track = node->getFirstOwner();
    if (TGTransport* transport = TGTransport::instance(); transport && track)
        transport->update(track, arg);
    if (node == tempoNode()) {
        // Copies: an update may open or close contexts.
        const std::vector<MEditContext*> contexts = MEditContext::registered();
        for (MEditContext* context : contexts)
            if (context->getRoot() == this)
                context->update(m_tempoTrack, arg);
        // Folder tracks follow the tempo; so does every track kept in musical time, and every
        // track that uses pool media kept in linear time.
        std::vector<MTrackEvent*> tracks;
        collectTracks(tracks, true, false);
        std::vector<MTrackEvent*> refresh;
        for (MTrackEvent* each : tracks) {
            MDataNode* content = each->getNode();
            if (each->isFolderTrack())
                each->update(m_tempoTrack, arg);
            else if (content && content->getDomain().isMusical())
                refresh.push_back(each);
        }
        if (m_pool)
            collectPoolUsers(refresh);
        for (MTrackEvent* each : refresh)
            each->updateTrack();
    }
    m_state |= kStateModified;
    changed(1);
}

void MRoot::collectPoolUsers(std::vector<MTrackEvent*>& tracks) const
{
    std::vector<MDataNode*> nodes;
    m_pool->collectDataNodes(nodes);
    std::vector<MDataNode*> level;
    std::vector<MDataNode*> seen;
    for (MDataNode* node : nodes)
        if (node && node->getUseCount() > 0 && !node->getDomain().isMusical())
            level.push_back(node);
    // Up through the users: a part's parent node is used in turn, until the tracks are reached.
    while (!level.empty()) {
        MDataNode* node = level.back();
        level.pop_back();
        if (std::find(seen.begin(), seen.end(), node) != seen.end())
            continue;
        seen.push_back(node);
        for (int32_t i = 0; i < node->countOwners(); ++i) {
            MEvent* user = node->getOwner(i);
            if (!user || user == this)
                continue;
            if (user->isTrack()) {
                auto* track = static_cast<MTrackEvent*>(user);
                if (std::find(tracks.begin(), tracks.end(), track) == tracks.end())
                    tracks.push_back(track);
            } else if (MDataNode* parent = user->getParentNode()) {
                level.push_back(parent);
            }
        }
    }
}

void MRoot::propagateUp(std::vector<MDataNode*> level, std::vector<Orvantide::IPtr<MDataNode>>& reached)
{
    MDataNode* content = getNode();
    std::vector<MDataNode*> next;
    while (!level.empty()) {
        next.clear();
        for (MDataNode* node : level) {
            for (int32_t i = 0; i < node->countOwners(); ++i) {
                MEvent* user = node->getOwner(i);
                if (!user || user->getNode() != node)
                    continue;
                auto* track = user->isTrack() ? static_cast<MTrackEvent*>(user) : nullptr;
                if (track && track->isAutomationTrack()) {
                    if (content && std::find(next.begin(), next.end(), content) == next.end())
                        next.push_back(content);
                    if (content && (node->getChangeFlags() & MDataNode::kChangeTrackInclude))
                        content->addFlags(MDataNode::kChangeTrackInclude);
                    continue;
                }
                (void)user->propagateChange(node, next);
            }
        }
        for (MDataNode* node : next) {
            const bool known = std::any_of(reached.begin(), reached.end(),
                                           [node](const Orvantide::IPtr<MDataNode>& held) { return held.get() == node; });
            if (!known)
                reached.push_back(Orvantide::IPtr<MDataNode>::share(node));
        }
        level.swap(next);
    }
}

void MRoot::processChangedNodes(int32_t arg)
{
    auto keep = Orvantide::IPtr<MRoot>::share(this);
    std::vector<Orvantide::IPtr<MDataNode>> nodes;
    m_lock.lockRead();
    nodes = m_updater->takeQueued();
    std::vector<MDataNode*> setAside;
    const bool refreshRanges = (m_state & kStateSkipRangeRefresh) == 0;
    if (refreshRanges) {
        std::vector<MDataNode*> first;
        for (const auto& node : nodes)
            ((node->isModified() || (node->getChangeFlags() & MDataNode::kChangeEvents)) ? first : setAside)
                .push_back(node.get());
        propagateUp(first, nodes);
        struct Refresh {
            Orvantide::IPtr<MTrackEvent> track;
            bool ranged;
            double start;
            double end;
        };
        std::vector<Refresh> refresh;
        for (const auto& node : nodes) {
            if (!node->isModified() || !(node->getChangeFlags() & MDataNode::kChangeEvents))
                continue;
            for (int32_t i = 0; i < node->countOwners(); ++i) {
                MEvent* owner = node->getOwner(i);
                if (!owner || !owner->isTrack() || owner->getNode() != node.get())
                    continue;
                auto* track = static_cast<MTrackEvent*>(owner);
                if (!track->getTrack())
                    continue;
                Refresh entry{Orvantide::IPtr<MTrackEvent>::share(track), false, 0.0, 0.0};
                entry.ranged = node->getRange(entry.start, entry.end);
                refresh.push_back(std::move(entry));
            }
        }
        // Tracks refresh their devices, which may read the tree again.
        m_lock.unlockRead();
        for (const Refresh& entry : refresh) {
            if (entry.ranged) {
                const TTimeDomain& domain = entry.track->getNode()->getDomain();
                entry.track->invalidateRange(TTime(domain, entry.start), TTime(domain, entry.end));
            } else {
                entry.track->updateTrack();
            }
        }
        m_lock.lockRead();
    } else {
        for (const auto& node : nodes)
            setAside.push_back(node.get());
    }
    propagateUp(setAside, nodes);
    m_lock.unlockRead();

    const std::vector<MEditContext*> contexts = MEditContext::registered();
    for (MEditContext* context : contexts)
        if (context->getRoot() == this)
            context->update(this, arg);
    if (MDataNode* content = getNode(); content && content->isModified()) {
        // Tracks came or went: the mixer shows the active project's tracks in project order (an
        // inactive project is numbered when it is activated).
        if ((m_state & kStateActive) && (content->getChangeFlags() & MDataNode::kChangeMembership))
            (void)renumberMixerChannels();
        changed(1);
    }
    FDependencies* dependencies = FDependencies::instance();
    MDataNode* tempo = tempoNode();
    MDataNode* signature = signatureNode();
    for (const auto& node : nodes) {
        if (dependencies)
            (void)dependencies->notifyChanged(node.get(), arg);
        if (node.get() == tempo || node.get() == signature)
            update(node.get(), 1);
    }
    for (const auto& node : nodes)
        if (!(node->getState() & MDataNode::kStateQueued))
            node->onChanged();
    // Groups cut by a replacement settle once its changes have been delivered.
    MReplaceCommand::finishPending();
}

void MRoot::deliverTestConstraints(FMessage& message)
{
    std::vector<Orvantide::IPtr<MDataNode>> copy = m_updater->copyQueued();
    auto contains = [&copy](const MDataNode* node) {
        return std::any_of(copy.begin(), copy.end(),
                           [node](const Orvantide::IPtr<MDataNode>& held) { return held.get() == node; });
    };
    // The copy grows while it is walked: the message climbs from each node to the root.
    for (size_t i = 0; i < copy.size(); ++i) {
        Orvantide::IPtr<MDataNode> node = copy[i];
        (void)node->notify(message);
        for (int32_t k = 0; k < node->countOwners(); ++k) {
            MEvent* user = node->getOwner(k);
            if (!user || user == this || user->getNode() != node.get())
                continue;
            (void)user->notify(message);
            MDataNode* parent = user->getParentNode();
            if (parent && parent->isModified() && !contains(parent))
                copy.push_back(Orvantide::IPtr<MDataNode>::share(parent));
        }
    }
    auto* action = castTo<GAction>(message.getObjectArg("Action"));
    MCommand* done = action ? castTo<MCommand>(action->getObjectAttribute("Command")) : nullptr;
    PProjectEdit::offerToEditListeners(m_storageListeners, &m_projectFace, done, action);
    fitLengthToContent();
}

void MRoot::flushRecordCommands()
{
    FScopedLock lock(&m_commandLock);
    const char* description = translateText("Record");
    for (const Orvantide::IPtr<MMacroCommand>& macro : m_updater->takeRecordCommands()) {
        (void)macro->submitPerformed(description, this, false);
        PProjectEdit::offerToEditListeners(m_storageListeners, &m_projectFace, macro.get(), nullptr);
    }
}

int32_t MRoot::notify(FMessage& message)
{
    if (message.hasName("Idle")) {
        const TGTransport* transport = TGTransport::instance();
        if (transport && transport->isRecording()) {
            const double position = transport->getPositionSeconds();
            if (getLength() < position + kRecordingMargin)
                setLength(position + kRecordingGrowth);
        }
        flushRecordCommands();
        return 1;
    }
    auto* action = castTo<GAction>(message.getObjectArg("Action"));
    if (!action)
        return MGroupEvent::notify(message);
    // Keeps the action (and its command) alive while the message runs.
    auto keepAction = Orvantide::IPtr<GAction>::share(action);
    setUpdaterAttached(false);
    int32_t answer = 0;
    if (auto* command = castTo<MCommand>(action->getObjectAttribute("Command"))) {
        answer = command->notify(message);
        if (message.hasName("Execute") || message.hasName("SetPerformed")) {
            FMessage constraints("TestConstraints");
            constraints.setObjectArg("Action", action);
            constraints.setObjectArg("Root", this);
            deliverTestConstraints(constraints);
        }
    }
    setUpdaterAttached(true);
    return answer;
}

// ---- plug-in faces

Orvantide::tresult MRoot::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IProject::iid, &m_projectFace},
                                   {Orvantide::IProject2::iid, &m_projectFace},
                                   {Orvantide::IProjectPrivate::iid, &m_privateFace}}))
        return Orvantide::kResultOk;
    return MGroupEvent::queryInterface(iid, obj);
}

Orvantide::FUnknown* MRoot::ProjectFace::getWorkingDirectory()
{
    return m_root.getWorkingDirectory();
}

Orvantide::FUnknown* MRoot::ProjectFace::getProjectPath()
{
    if (m_root.m_document)
        if (CmObject* path = m_root.m_document->getFilePathObject())
            return path;
    return m_root.getAttributes() ? m_root.getAttributes()->getObject(kDocumentPathKey) : nullptr;
}

Orvantide::FUnknown* MRoot::ProjectFace::getPool()
{
    return m_root.getPool();
}

Orvantide::IMarkerTrack* MRoot::ProjectFace::getMarkerTrack()
{
    return faceOf<Orvantide::IMarkerTrack>(m_root.getMarkerTrack(), Orvantide::IMarkerTrack::iid);
}

Orvantide::IProjectContext* MRoot::ProjectFace::createContext(Orvantide::IProjectObject2* object)
{
    MEditContext* context = nullptr;
    if (!object) {
        context = new MEditContext(&m_root);
    } else {
        auto* event = castTo<MEvent>(cmObjectOf(object));
        if (!event || event->getProjectRoot() != &m_root)
            return nullptr;
        MDataNode* owner = event->getParentNode();
        context = owner ? new MEditContext(&m_root, owner) : new MEditContext(&m_root);
    }
    return context->projectContext();
}

Orvantide::ITrack2* MRoot::ProjectFace::createTrack(const char* className)
{
    Orvantide::IPtr<MTrackEvent> track = m_root.createTrack(FComponentRegistry::global(), className);
    if (!track)
        return nullptr;
    Orvantide::ITrack2* face = track.get();
    face->addRef();
    return face;
}

bool MRoot::PrivateFace::getDocumentText(char* text, int32_t size)
{
    std::string description;
    if (!text || size <= 0 || !m_root.m_document || !m_root.m_document->getDocumentText(description))
        return false;
    const size_t length = std::min(description.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, description.data(), length);
    text[length] = 0;
    return true;
}

// ---- modified state and storage listeners

bool MRoot::isModified() const
{
    if ((m_state & kStateModified) != 0)
        return true;
    return m_processor->getStamp() != m_savedStamp || (m_pool && m_pool->isModified());
}

void MRoot::clearModified()
{
    m_savedStamp = m_processor->getStamp();
    m_state &= ~kStateModified;
    if (m_pool)
        m_pool->clearModified();
}

void MRoot::addStorageListener(Orvantide::IProjectStorageNotification* listener)
{
    if (listener)
        m_storageListeners.push_back(listener);
}

void MRoot::removeStorageListener(Orvantide::IProjectStorageNotification* listener)
{
    const auto found = std::find(m_storageListeners.begin(), m_storageListeners.end(), listener);
    if (found != m_storageListeners.end())
        m_storageListeners.erase(found);
}

void MRoot::tellStorageListeners()
{
    // A listener may leave while it is told.
    const std::vector<Orvantide::IProjectStorageNotification*> listeners = m_storageListeners;
    for (Orvantide::IProjectStorageNotification* listener : listeners)
        listener->projectWillBeStored(&m_projectFace);
}
