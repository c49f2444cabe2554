#include "project/audiofiles/paudioclip.h"

#include <cmath>
#include <cstdio>

#include "files/path/fpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "project/audio/aclustersegment.h"
#include "project/audio/aiffrexdata.h"
#include "project/audio/pgriddefinition.h"
#include "project/audio/audiocluster.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/maudioclipaccessor.h"
#include "project/audiofiles/pattributes.h"
#include "project/audiofiles/paudioimage.h"
#include "project/mevent.h"
#include "project/mroot.h"
#include "project/mrootpool.h"

CM_REGISTER_CLASS(PAudioClip, 4)
CM_REGISTER_PERSISTENT(PAudioClip)

namespace {

constexpr const char* kClipRexAttributeKey = "RexAttribute";
constexpr const char* kClipFileIdsKey = "UID";
constexpr const char* kClipBinaryFileIdsKey = "AUID";
constexpr const char* kClipThresholdKey = "HPThreshold";
constexpr const char* kClipCheckMusicalModeKey = "CheckMusicalMode";
constexpr const char* kClipRexSliceListKey = "AudioREXSliceList";

double clipAttributeDouble(OvMedia::PAttributes& attributes, const char* name)
{
    double value = 0.0;
    return attributes.findFloat(name, value) ? value : 0.0;
}

} // namespace

PAudioClip::PAudioClip() = default;

PAudioClip::PAudioClip(const FPath& path)
    : m_cluster(Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(path, false)))
{
    const auto copy = Orvantide::IPtr<CmObject>::adopt(path.clone());
    (void)PMediaDescriptor::setFilePath(copy.get(), 0);
    initDomainFromCluster();
    readFileAttributes();
}

PAudioClip::PAudioClip(AudioStream* stream)
    : PMediaDescriptor(stream ? stream->getSourceObject() : nullptr),
      m_cluster(Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(stream)))
{
    initDomainFromCluster();
    readFileAttributes();
}

PAudioClip::PAudioClip(PAudioClip& source, int64_t start, int64_t length, AudioCluster* cluster)
    : PMediaDescriptor(cluster ? cluster->getSourceObject() : source.PMediaDescriptor::getFilePath(0))
{
    if (cluster)
        m_cluster = Orvantide::IPtr<AudioCluster>::share(cluster);
    else if (source.m_cluster && start == 0 && length == source.getLength())
        m_cluster = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(*source.m_cluster));
    else if (source.m_cluster)
        m_cluster = source.m_cluster->extractRange(start, length);
    setDomain(source.getDomain());
    if (m_cluster && source.m_image)
        adoptImage(Orvantide::IPtr<PAudioImage>::adopt(new PAudioImage(m_cluster.get(), *source.m_image, start, length)));
}

PAudioClip::PAudioClip(const PAudioClip& other) : PMediaDescriptor(other)
{
    if (other.m_cluster)
        m_cluster = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(*other.m_cluster));
    if (m_cluster && other.m_image)
        adoptImage(Orvantide::IPtr<PAudioImage>::adopt(new PAudioImage(m_cluster.get(), *other.m_image, 0, -1)));
    followGridDefinition();
}

PAudioClip::~PAudioClip()
{
    dropImage();
    stopFollowingGridDefinition();
}

void PAudioClip::initDomainFromCluster()
{
    TTimeDomain domain(TTimeDomain::kSamples, kDefaultSampleRate);
    if (m_cluster) {
        const double rate = m_cluster->getSampleRate();
        if (rate > 0.0 && std::isfinite(rate))
            domain = TTimeDomain(TTimeDomain::kSamples, rate);
    }
    setDomain(domain);
}

void PAudioClip::adoptImage(Orvantide::IPtr<PAudioImage> image)
{
    dropImage();
    m_image = std::move(image);
    if (m_image)
        m_image->addDependent(this);
}

void PAudioClip::dropImage()
{
    if (!m_image)
        return;
    m_image->detach();
    m_image->removeDependent(this);
    m_image = nullptr;
}

AudioFile* PAudioClip::getFirstFile() const
{
    if (!m_cluster)
        return nullptr;
    AClusterSegment* first = m_cluster->getSegment(0);
    AudioStream* stream = first ? first->getStream() : nullptr;
    return stream ? stream->getAudioFile() : m_cluster->audioFileAt(0);
}

OvMedia::PAttributes* PAudioClip::getFileAttributes() const
{
    AudioFile* file = getFirstFile();
    return file ? &file->getAttributes() : nullptr;
}

int64_t PAudioClip::getLength()
{
    return m_cluster ? m_cluster->getFrameCount() : 0;
}

double PAudioClip::getSampleRate()
{
    return m_cluster ? m_cluster->getSampleRate() : 0.0;
}

int32_t PAudioClip::getChannelCount()
{
    return m_cluster ? m_cluster->getChannelCount() : 0;
}

int32_t PAudioClip::getSampleSize()
{
    return m_cluster ? m_cluster->getSampleSize() : 0;
}

int32_t PAudioClip::getFileCount()
{
    return m_cluster ? m_cluster->countSegments() : 1;
}

CmObject* PAudioClip::getFilePath(int32_t index)
{
    if (index == 0)
        return PMediaDescriptor::getFilePath(0);
    AClusterSegment* segment = m_cluster ? m_cluster->getSegment(index) : nullptr;
    AudioStream* stream = segment ? segment->getStream() : nullptr;
    return stream ? stream->getSourceObject() : nullptr;
}

bool PAudioClip::isFileAvailable(int32_t index)
{
    if (!m_cluster)
        return false;
    if (index == -1)
        return m_cluster->isAvailable();
    AClusterSegment* segment = m_cluster->getSegment(index);
    AudioStream* stream = segment ? segment->getStream() : nullptr;
    if (!stream || !stream->isAvailable())
        return false;
    const int64_t frames = stream->getFrameCount();
    const int32_t count = m_cluster->countSegments();
    for (int32_t i = 0; i < count; ++i) {
        AClusterSegment* other = m_cluster->getSegment(i);
        if (!other || other->getStream() != stream || other->getOffset() + other->getLength() <= frames)
            continue;
        if (count != 1)
            return false;
        other->setLength(std::max<int64_t>(0, frames - other->getOffset()));
    }
    return true;
}

bool PAudioClip::isLocked()
{
    return m_cluster && m_cluster->isLocked();
}

bool PAudioClip::canEditAudio()
{
    return isAvailable() && countOpenAccessors() == 0 && !isLocked();
}

bool PAudioClip::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    if (!PMediaDescriptor::isEqual(other))
        return false;
    const auto* that = castTo<PAudioClip>(const_cast<CmObject*>(other));
    if (!that)
        return false;
    if (!m_cluster || !that->m_cluster)
        return m_cluster.get() == that->m_cluster.get();
    return m_cluster->isEqual(that->m_cluster.get());
}

void PAudioClip::includeEvent(MEvent* event, bool mark)
{
    if (!m_soleUser && event && !m_soleUserCleared)
        m_soleUser = Orvantide::IPtr<MEvent>::share(event);
    else if (m_soleUser && m_soleUser.get() != event) {
        m_soleUser = nullptr;
        m_soleUserCleared = true;
    }
    addFlags(kChangeUsers);
    MDataNode::includeEvent(event, mark);
}

void PAudioClip::onChanged()
{
    PMediaDescriptor::onChanged();
    m_soleUser = nullptr;
    m_soleUserCleared = false;
}

const TTimeDomain& PAudioClip::getTimeDomain()
{
    const TTimeDomain& current = getDomain();
    if (!current.isMusical()) {
        double rate = 0.0;
        if (MRoot* root = getRoot())
            rate = root->getSampleRate();
        else if (m_cluster)
            rate = m_cluster->getSampleRate();
        if (rate > 0.0 && std::isfinite(rate) && rate != current.getRate())
            setDomain(TTimeDomain(TTimeDomain::kSamples, rate));
    }
    return getDomain();
}

void PAudioClip::setTimeDomain(const TTimeDomain& domain)
{
    if (AudioFile* file = getFirstFile())
        (void)file->setIntAttribute("TempoSync", domain.isMusical() ? 1 : 0, 0);
    setDomain(domain);
}

Orvantide::IPtr<MAccessor> PAudioClip::newAccessor(MLockMode mode)
{
    return Orvantide::IPtr<MAccessor>::adopt(new MAudioClipAccessor(this, mode, nullptr));
}

PAudioImage* PAudioClip::getAudioImage(bool create)
{
    if (m_image || !m_cluster)
        return m_image.get();
    if (!create) {
        if (m_cluster->isWholeFile())
            return nullptr;
        for (int32_t i = 0, n = getFileCount(); i < n; ++i)
            if (!isFileAvailable(i))
                return nullptr;
    }
    adoptImage(Orvantide::IPtr<PAudioImage>::adopt(new PAudioImage(m_cluster.get())));
    return m_image.get();
}

void PAudioClip::update(CmObject* changed, int32_t message)
{
    (void)message;
    if (changed && changed == static_cast<CmObject*>(m_followedGrid.get())) {
        updateFromGridDefinition();
        return;
    }
    if (!changed || changed != static_cast<CmObject*>(m_image.get()))
        return;
    extendRange(0.0, static_cast<double>(getLength()), false);
    addFlags(kChangeLengthOrImage);
    deferChanged(1);
    if (MRootPool* pool = getPool(); pool && m_cluster && !m_cluster->isWholeFile())
        pool->updateClip(this);
}

void PAudioClip::cancelImageCalculation()
{
    if (m_image)
        m_image->cancelWork();
}

void PAudioClip::appendEdit(PAudioCommand* command)
{
    if (!command)
        return;
    command->setClip(this);
    m_history.push_back(Orvantide::IPtr<PAudioEditData>::adopt(new PAudioEditData(command)));
    addFlags(kChangeHistory);
}

bool PAudioClip::removeEdit(PAudioCommand* command)
{
    for (auto it = m_history.begin(); it != m_history.end(); ++it) {
        if ((*it)->getCommand() == command) {
            m_history.erase(it);
            addFlags(kChangeHistory);
            return true;
        }
    }
    return false;
}

void PAudioClip::recomputeEditPositions()
{
    for (auto& entry : m_history)
        if (PAudioCommand* command = entry->getCommand())
            entry->setPosition(command->getStartFrame());
    for (size_t e = 0; e < m_history.size(); ++e) {
        PAudioCommand* command = m_history[e]->getCommand();
        if (!command || command->getInsertedFrames() == 0 || command->hasEditFlag(PAudioCommand::kLengthChangeOff))
            continue;
        const int64_t at = m_history[e]->getPosition();
        for (size_t before = 0; before < e; ++before)
            if (m_history[before]->getPosition() > at)
                m_history[before]->setPosition(m_history[before]->getPosition() + command->getInsertedFrames());
    }
}

AiffRexData* PAudioClip::getRexData()
{
    if (auto* rex = castTo<AiffRexData>(attributeList().getObject(kClipRexAttributeKey)))
        return rex;
    OvMedia::PAttributes* file = getFileAttributes();
    AudioFile* first = getFirstFile();
    auto* list = first ? castTo<OvMedia::PAttributeList>(first->findObjectAttribute(kClipRexSliceListKey)) : nullptr;
    if (!file || !list || list->count() == 0)
        return nullptr;
    auto rex = Orvantide::IPtr<AiffRexData>::adopt(new AiffRexData(list->count()));
    rex->setTempo(clipAttributeDouble(*file, "MusicalTempo"));
    int64_t base = 0;
    rex->setPpqBase(file->findInt("MusicalPPQBase", base) ? static_cast<int32_t>(base) : 0);
    for (int32_t i = 0; i < list->count(); ++i) {
        OvMedia::PAttributes* marker = list->at(i);
        if (!marker)
            continue;
        AiffRexSlice slice;
        slice.position = static_cast<int32_t>(clipAttributeDouble(*marker, "AudioMarkerStart"));
        slice.length = static_cast<int32_t>(clipAttributeDouble(*marker, "AudioMarkerEnd"));
        slice.ppq = clipAttributeDouble(*marker, "AudioMarkerRefTime");
        rex->addSlice(slice);
    }
    AiffRexData* result = rex.get();
    attributeList().setObject(kClipRexAttributeKey, rex.take(), 1);
    return result;
}

void PAudioClip::setRexData(Orvantide::IPtr<AiffRexData> rex)
{
    attributeList().remove(kClipRexAttributeKey);
    AudioFile* file = getFirstFile();
    if (!file)
        return;
    (void)file->getAttributes().removeAttribute(kClipRexSliceListKey);
    if (!rex || rex->countSlices() == 0)
        return;
    auto list = Orvantide::IPtr<OvMedia::PAttributeList>::adopt(new OvMedia::PAttributeList);
    for (const AiffRexSlice& slice : rex->slices()) {
        auto marker = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
        marker->setFloat("AudioMarkerStart", slice.position, 0);
        marker->setFloat("AudioMarkerEnd", slice.length, 0);
        marker->setFloat("AudioMarkerRefTime", slice.ppq, 0);
        list->append(std::move(marker));
    }
    (void)file->setObjectAttribute(kClipRexSliceListKey, list.get(), 0);
    (void)file->setDoubleAttribute("MusicalTempo", rex->getTempo(), 0);
    (void)file->setIntAttribute("MusicalPPQBase", rex->getPpqBase(), 0);
    attributeList().setObject(kClipRexAttributeKey, rex.take(), 1);
    addFlags(kChangeRex);
    deferChanged(1);
}

bool PAudioClip::getFormatText(Orvantide::String& out)
{
    char channels[32];
    const int32_t count = getChannelCount();
    if (count == 1)
        std::snprintf(channels, sizeof channels, "Mono");
    else if (count == 2)
        std::snprintf(channels, sizeof channels, "Stereo");
    else
        std::snprintf(channels, sizeof channels, "%d Channels", static_cast<int>(count));
    Orvantide::String duration;
    getDurationText(duration);
    char text[256];
    std::snprintf(text, sizeof text, "%.3f kHz   %d bits   %s   %s", getSampleRate() / 1000.0,
                  static_cast<int>(getSampleSize()), channels, duration.isEmpty() ? "" : duration.getText());
    out = text;
    return true;
}

bool PAudioClip::getTypeText(Orvantide::String& out)
{
    AudioFile* file = getFirstFile();
    if (!file)
        return false;
    const char* type = file->getFileType().getDescription();
    out = type ? type : "";
    int64_t broadcast = 0;
    if (AiffRexData* rex = getRexData()) {
        char text[64];
        std::snprintf(text, sizeof text, "REX - %3.2lf bpm", rex->getTempo());
        out = text;
    } else if (file->findIntAttribute("ChunkBroadast", broadcast) && broadcast != 0) {
        out = "Broadcast Wave File";
    }
    return true;
}

int32_t PAudioClip::notify(FMessage& message)
{
    if (!message.hasName("PostRecord"))
        return PMediaDescriptor::notify(message);
    setMediumFlag(kMediumChecked, false);
    if (MRoot* root = getRoot()) {
        AudioFile* file = getFirstFile();
        const double rate = root->getSampleRate();
        if (file && rate > 0.0 && file->getSampleRate() != rate) {
            (void)file->setSampleRate(static_cast<float>(rate));
            (void)file->flushHeader(true);
        }
    }
    return 1;
}

bool PAudioClip::writeObject(FObjectArchiveBase& archive)
{
    // The files' identifiers ride in the attribute list for the length of the write.
    std::vector<std::string> ids;
    if (collectFileIds(ids)) {
        auto list = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        for (const std::string& id : ids)
            (void)list->addListString(kClipFileIdsKey, id.c_str());
        attributeList().setObject(kClipBinaryFileIdsKey, list.take(), 1);
    }
    const bool written = PMediaDescriptor::writeObject(archive);
    attributeList().remove(kClipBinaryFileIdsKey);
    if (!written || !archive.writeObject(m_cluster.get()))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(static_cast<int32_t>(m_history.size()))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    for (auto& entry : m_history)
        if (!archive.writeObject(entry.get()))
            return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool PAudioClip::readObject(FObjectArchiveBase& archive)
{
    if (!PMediaDescriptor::readObject(archive))
        return false;
    auto cluster = castTo<AudioCluster>(archive.readObject(AudioCluster::kClassName));
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    if (!cluster) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const int16_t version = archive.getClassVersion(kClassName);
    if (version == 0) {
        (void)archive.readObject(nullptr);
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
    }
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (!stream || !stream->readInt32(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    const int64_t left = archive.getBytesLeft();
    // Each entry takes at least its 4-byte object tag.
    if (count < 0 || (left >= 0 && static_cast<int64_t>(count) * 4 > left)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::vector<Orvantide::IPtr<PAudioEditData>> history;
    for (int32_t i = 0; i < count; ++i) {
        auto entry = castTo<PAudioEditData>(archive.readObject(PAudioEditData::kClassName));
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        if (!entry) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
        history.push_back(std::move(entry));
    }
    if (!history.empty() && !history.front()->getCommand())
        history.clear();
    float threshold = -1.0f;
    Orvantide::IPtr<AiffRexData> rex;
    if (version == 2) {
        if (!stream->readFloat(threshold)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        rex = castTo<AiffRexData>(archive.readObject(AiffRexData::kClassName));
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
    }
    dropImage();
    m_cluster = std::move(cluster);
    m_history = std::move(history);
    for (auto& entry : m_history)
        if (PAudioCommand* command = entry->getCommand())
            command->setClip(this);
    recomputeEditPositions();
    if (version == 2) {
        if (threshold >= 0.0f && std::isfinite(threshold))
            attributeList().setDouble(kClipThresholdKey, threshold);
        if (rex)
            attributeList().setObject(kClipRexAttributeKey, rex.take(), 1);
    }
    if (auto* ids = castTo<FAttributes>(attributeList().getObject(kClipBinaryFileIdsKey)))
        giveFileIds(*ids, kClipFileIdsKey);
    attributeList().remove(kClipBinaryFileIdsKey);
    followGridDefinition();
    return true;
}

bool PAudioClip::storeAttributes(FAttributes& attributes)
{
    if (!PMediaDescriptor::storeAttributes(attributes))
        return false;
    if (m_cluster)
        attributes.setObject("Cluster", m_cluster);
    for (auto& entry : m_history)
        if (PAudioCommand* command = entry->getCommand())
            if (!attributes.addListObject("Edit History", Orvantide::IPtr<CmObject>::share(command)))
                return false;
    std::vector<std::string> ids;
    if (collectFileIds(ids))
        for (const std::string& id : ids)
            if (!attributes.addListString(kClipFileIdsKey, id.c_str()))
                return false;
    return true;
}

bool PAudioClip::restoreAttributes(FAttributes& attributes)
{
    if (!PMediaDescriptor::restoreAttributes(attributes))
        return false;
    auto cluster = castTo<AudioCluster>(attributes.getObject("Cluster", AudioCluster::kClassName));
    if (!cluster)
        return false;
    dropImage();
    m_cluster = std::move(cluster);
    m_history.clear();
    (void)attributes.rewindList("Edit History");
    const int32_t count = attributes.getListCount("Edit History");
    for (int32_t i = 0; i < count; ++i)
        if (auto command = castTo<PAudioCommand>(attributes.getNextListObject("Edit History", PAudioCommand::kClassName)))
            appendEdit(command.get());
    clearFlags(kChangeHistory);
    recomputeEditPositions();
    giveFileIds(attributes, kClipFileIdsKey);
    followGridDefinition();
    return true;
}

bool PAudioClip::collectFileIds(std::vector<std::string>& ids) const
{
    ids.clear();
    bool any = false;
    for (int32_t i = 0, n = m_cluster ? m_cluster->countSegments() : 0; i < n; ++i) {
        AClusterSegment* segment = m_cluster->getSegment(i);
        AudioStream* stream = segment ? segment->getStream() : nullptr;
        AudioFile* file = stream ? stream->getAudioFile() : nullptr;
        ids.push_back(file ? file->getUniqueId() : std::string());
        any = any || !ids.back().empty();
    }
    return any;
}

void PAudioClip::giveFileIds(FAttributes& attributes, const char* key)
{
    if (!m_cluster || !attributes.contains(key))
        return;
    (void)attributes.rewindList(key);
    Orvantide::String id;
    for (int32_t i = 0, n = m_cluster->countSegments(); i < n && attributes.getNextListString(key, id); ++i) {
        AClusterSegment* segment = m_cluster->getSegment(i);
        AudioStream* stream = segment ? segment->getStream() : nullptr;
        if (AudioFile* file = stream ? stream->getAudioFile() : nullptr)
            file->setUniqueId(id.isEmpty() ? "" : id.getText());
    }
}
