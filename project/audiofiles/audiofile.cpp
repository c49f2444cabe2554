#include "project/audiofiles/audiofile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "files/path/fnpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fterminator.h"
#include "foundation/stream/fstream.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiocluster.h"
#include "files/system/fnfilesystem.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "project/audiofiles/audiofileaccessstream.h"
#include "project/audiofiles/audiofilehandler.h"
#include "studio/ports/aspeakerarrangement.h"
#include "studio/ports/aspeakerproperty.h"

CM_REGISTER_CLASS(AudioFile, 0)

// 6F1B2C3D 4E5A4B69 8C7D6E5F 40312A1B
const Orvantide::TUID Orvantide::IAudioFileCreator::iid = {0x3D, 0x2C, 0x1B, 0x6F, 0x5A, 0x4E, 0x69, 0x4B,
                                                           0x8C, 0x7D, 0x6E, 0x5F, 0x40, 0x31, 0x2A, 0x1B};
// 7A2C3E4F 5B6D4C7E 9D8E7F60 51423B2C
const Orvantide::TUID Orvantide::IAudioFileReader::iid = {0x4F, 0x3E, 0x2C, 0x7A, 0x6D, 0x5B, 0x7E, 0x4C,
                                                          0x9D, 0x8E, 0x7F, 0x60, 0x51, 0x42, 0x3B, 0x2C};
// 1C2D3E4F 60714283 A4B5C6D7 E8F90A1B
const Orvantide::TUID OvMedia::IMedium::iid = {0x4F, 0x3E, 0x2D, 0x1C, 0x71, 0x60, 0x83, 0x42,
                                               0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9, 0x0A, 0x1B};

namespace {

using OvMedia::IAttributes;

struct MetaHandler {
    uint32_t flags;
    FFileType fileType;
    AudioFile::HandlerCreator creator;
    AudioFile::Sniffer sniffer;
};

// Filled at start-up and by plug-in scans; read when files pick their handlers.
std::mutex& registryLock()
{
    static std::mutex s_lock;
    return s_lock;
}

std::vector<MetaHandler>& registry()
{
    static std::vector<MetaHandler> s_registry;
    return s_registry;
}

std::vector<MetaHandler> registrySnapshot()
{
    std::lock_guard<std::mutex> hold(registryLock());
    return registry();
}

std::string lowered(const char* text)
{
    std::string out(text ? text : "");
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string extensionOf(const FPath& path)
{
    Orvantide::String extension;
    if (!path.getExtension(extension))
        return {};
    return lowered(extension.getText());
}

bool typeMatches(const FFileType& type, const std::string& extension)
{
    if (extension.empty())
        return false;
    return lowered(type.getDosExtension()) == extension || lowered(type.getUnixExtension()) == extension;
}

using ChannelList = OvMedia::PAttributeList;

Orvantide::FUnknown* createFileForCreator()
{
    auto* file = new AudioFile(nullptr, true);
    void* creator = nullptr;
    (void)file->queryInterface(Orvantide::IAudioFileCreator::iid, &creator);
    file->release();
    return static_cast<Orvantide::FUnknown*>(creator);
}

Orvantide::FUnknown* createFileForReader()
{
    auto* file = new AudioFile(nullptr, false);
    void* reader = nullptr;
    (void)file->queryInterface(Orvantide::IAudioFileReader::iid, &reader);
    file->release();
    return static_cast<Orvantide::FUnknown*>(reader);
}

bool startAudioFiles()
{
    AudioCluster::setFileMaker(&AudioFile::makeFile);
    return true;
}

bool stopAudioFiles()
{
    AudioCluster::setFileMaker(nullptr);
    return true;
}

void registerFileFactories()
{
    (void)registerHostClass(FUID(Orvantide::IAudioFileCreator::iid), &createFileForCreator);
    (void)registerHostClass(FUID(Orvantide::IAudioFileReader::iid), &createFileForReader);
}

const FInitializer s_audioFilesStart(&startAudioFiles, "AudioFile");
const FTerminator s_audioFilesStop(&stopAudioFiles, "AudioFile");
[[maybe_unused]] const int32_t s_fileFactoriesToken = registerStartupFunction(0, &registerFileFactories);

} // namespace

Orvantide::tresult AudioFile::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, static_cast<CmObject*>(this),
            {{Orvantide::IAudioFileCreator::iid, static_cast<Orvantide::IAudioFileCreator*>(&m_creator)},
             {Orvantide::IAudioFileReader::iid, static_cast<Orvantide::IAudioFileReader*>(&m_reader)},
             {OvMedia::IMedium::iid, static_cast<OvMedia::IMedium*>(&m_medium)}}))
        return Orvantide::kResultOk;
    return AudioStream::queryInterface(iid, obj);
}

int32_t AudioFile::Creator::getFormatCount()
{
    return countHandlers();
}

bool AudioFile::Creator::getFormat(int32_t index, FFileType& fileType)
{
    const FFileType* type = getFileTypeAt(index);
    if (!type)
        return false;
    fileType = *type;
    return true;
}

bool AudioFile::Creator::setPath(Orvantide::FUnknown* path)
{
    auto* object = castTo<FPath>(cmObjectOf(path));
    return object && m_file.relocate(object);
}

Orvantide::IAudioStreamAccessor* AudioFile::Creator::create()
{
    AudioAccessStream* stream = m_file.createAccess(15);
    if (!stream)
        return nullptr;
    auto* accessor = new AudioAccessor(stream, false, true);
    return static_cast<Orvantide::IAudioStreamAccessor*>(accessor);
}

bool AudioFile::Reader::setPath(Orvantide::FUnknown* path)
{
    auto* object = castTo<FPath>(cmObjectOf(path));
    return object && m_file.relocate(object);
}

Orvantide::IPtr<AudioStream> AudioFile::makeFile(const FPath& path, bool isNew, uint32_t addedFlags,
                                                 AudioStream* formatOf)
{
    auto copy = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(path.clone()));
    if (!copy)
        return {};
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(copy.get(), isNew));
    file->m_fileFlags |= static_cast<uint16_t>(addedFlags);
    if (formatOf)
        file->copyFormatFrom(*formatOf, false);
    return file;
}

// ---------------------------------------------------------------------------------------------- stored forms

void AudioFile::restoreFormat(int64_t frames, double rate, int64_t sampleSize, int64_t frameSize,
                              int64_t frameFormat, int64_t sampleFormat, int64_t byteOrder, bool all)
{
    m_attributes.setInt("MediaFrameCount", frames, 2);
    m_attributes.setFloat("AudioSampleRate", rate, 2);
    m_attributes.setInt("AudioSampleSize", sampleSize, 2);
    m_attributes.setInt("AudioFrameSize", frameSize, 1);
    if (all) {
        m_attributes.setInt("AudioFrameFormat", frameFormat, 1);
        m_attributes.setInt("AudioSampleFormat", sampleFormat, 1);
        m_attributes.setInt("AudioByteOrder", byteOrder, 1);
    }
}

bool AudioFile::readObject(FObjectArchiveBase& archive)
{
    m_handler = nullptr;
    m_fileFlags = 0;
    FStream* stream = archive.getStream();
    int64_t frames = 0;
    int16_t sampleSize = 0, frameSize = 0, channels = 0;
    float rate = 0;
    if (!stream || !stream->readInt64(frames) || !stream->readInt16(sampleSize) ||
        !stream->readInt16(frameSize) || !stream->readInt16(channels) || !stream->readFloat(rate)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    auto path = castTo<FPath>(archive.readObject("FPath"));
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    m_path = path;
    m_fileFlags |= kArchived;
    resetAttributes(false);
    findHandler();
    ensureHeader();
    if (hasFileFlag(kOpenFailed) || hasFileFlag(kHeaderInvalid) || !m_handler)
        restoreFormat(frames < 0 ? 0 : frames, rate, sampleSize, frameSize, 0, 0, 0, false);
    setPathAttribute();
    return true;
}

bool AudioFile::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int64_t frames = 0, sampleSize = 0, frameSize = 0, channels = 0;
    double rate = 44100.0;
    m_attributes.findInt("MediaFrameCount", frames);
    m_attributes.findInt("AudioSampleSize", sampleSize);
    m_attributes.findInt("AudioFrameSize", frameSize);
    m_attributes.findInt("AudioChannels", channels);
    m_attributes.findFloat("AudioSampleRate", rate);
    if (!stream || !stream->writeInt64(frames) || !stream->writeInt16(static_cast<int16_t>(sampleSize)) ||
        !stream->writeInt16(static_cast<int16_t>(frameSize)) ||
        !stream->writeInt16(static_cast<int16_t>(channels)) ||
        !stream->writeFloat(static_cast<float>(rate)) || !archive.writeObject(m_path.get())) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_fileFlags |= kArchived;
    return true;
}

bool AudioFile::storeAttributes(FAttributes& attributes)
{
    int64_t frames = 0, sampleSize = 16, frameSize = 2, frameFormat = 0, sampleFormat = 1, byteOrder = 0;
    double rate = 44100.0;
    m_attributes.findInt("MediaFrameCount", frames);
    m_attributes.findInt("AudioSampleSize", sampleSize);
    m_attributes.findInt("AudioFrameSize", frameSize);
    m_attributes.findInt("AudioFrameFormat", frameFormat);
    m_attributes.findInt("AudioSampleFormat", sampleFormat);
    m_attributes.findInt("AudioByteOrder", byteOrder);
    m_attributes.findFloat("AudioSampleRate", rate);
    if (m_path)
        attributes.setObject("FPath", Orvantide::IPtr<CmObject>::share(m_path.get()));
    attributes.setInt64("FrameCount", frames);
    attributes.setInt64("Sample Size", sampleSize);
    attributes.setInt64("Frame Size", frameSize);
    if (m_attributes.hasAttribute("AudioChannelList")) {
        auto arrangement = Orvantide::IPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement);
        getSpeakerArrangement(*arrangement);
        attributes.setObject("SpeakerArr", Orvantide::IPtr<CmObject>(std::move(arrangement)));
    }
    attributes.setDouble("Rate", rate);
    attributes.setInt64("Format", (sampleFormat & 0xFFFF) << 16 | (frameFormat & 0xFFFF));
    attributes.setInt64("ByteOrder", byteOrder);
    attributes.setInt64("DataOffset", m_handler ? m_handler->getDataOffset() : 0);
    if (CmObject* archivePath = findObjectAttribute("archivePath"))
        attributes.setObject("archivePath", Orvantide::IPtr<CmObject>::share(archivePath));
    m_fileFlags |= kArchived;
    return true;
}

bool AudioFile::restoreAttributes(FAttributes& attributes)
{
    m_handler = nullptr;
    m_fileFlags = 0;
    auto path = castTo<FPath>(attributes.getObject("FPath"));
    int64_t frames = 0, sampleSize = 16, frameSize = 2, format = 0, byteOrder = 0;
    double rate = 44100.0;
    (void)attributes.getInt64("FrameCount", frames);
    (void)attributes.getInt64("Sample Size", sampleSize);
    (void)attributes.getInt64("Frame Size", frameSize);
    (void)attributes.getDouble("Rate", rate);
    (void)attributes.getInt64("ByteOrder", byteOrder);
    (void)attributes.getInt64("Format", format);
    m_path = path;
    resetAttributes(false);
    if (auto arrangement = castTo<ASpeakerArrangement>(attributes.getObject("SpeakerArr")))
        applySpeakerArrangement(*arrangement);
    findHandler();
    ensureHeader();
    if (hasFileFlag(kOpenFailed) || hasFileFlag(kHeaderInvalid) || !m_handler)
        restoreFormat(frames < 0 ? 0 : frames, rate, sampleSize, frameSize, format & 0xFFFF,
                      (format >> 16) & 0xFFFF, byteOrder, true);
    setPathAttribute();
    if (auto archivePath = attributes.getObject("archivePath")) {
        m_attributes.setObject("archivePath", archivePath.get(), 0);
        setFileFlag(kHeaderDirty, false);
    }
    m_fileFlags |= kArchived;
    return true;
}

AudioFile::AudioFile(FPath* path, bool isNew)
{
    m_path = Orvantide::IPtr<FPath>::share(path);
    resetAttributes(false);
    if (path)
        findHandler();
    if (isNew)
        setFileFlag(kHeaderRead, true);
}

AudioFile::AudioFile(const AudioFile& other)
    : AudioStream(other), m_fileFlags(other.m_fileFlags), m_attributes(other.m_attributes),
      m_fileType(other.m_fileType), m_maxLoops(other.m_maxLoops), m_loops(other.m_loops)
{
    if (other.m_path) {
        m_path = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(other.m_path->clone()));
        setPathAttribute();
        findHandler();
    }
}

AudioFile::~AudioFile()
{
    m_handler = nullptr;
    if (hasFileFlag(kDeleteOnRelease) && !hasFileFlag(kArchived) && !hasFileFlag(kOpenFailed) && m_path)
        (void)FNFileSystem::global().removeFile(*m_path);
    AudioBlockBuffers::removeBlockList(this);
}

void AudioFile::setPathAttribute()
{
    if (m_path)
        m_attributes.setObject("FilePath", static_cast<CmObject*>(m_path.get()), 10);
}

// ---------------------------------------------------------------------------------------------- registry

bool AudioFile::registerHandler(const FFileType& fileType, HandlerCreator creator, Sniffer sniffer,
                                uint32_t flags)
{
    std::lock_guard<std::mutex> hold(registryLock());
    auto& list = registry();
    for (const auto& m : list)
        if (m.creator == creator && m.fileType.isSameType(fileType))
            return true; // a start-up step run twice registers once
    MetaHandler record{flags, fileType, creator, sniffer};
    if (flags & kRegisterFirst)
        list.insert(list.begin(), record);
    else
        list.push_back(record);
    return true;
}

bool AudioFile::canOpen(const FPath& path, bool sniff)
{
    const std::string extension = extensionOf(path);
    for (const auto& m : registrySnapshot())
        if (typeMatches(m.fileType, extension))
            return true;
    if (sniff)
        for (const auto& m : registrySnapshot())
            if (m.sniffer && m.sniffer(path))
                return true;
    return false;
}

bool AudioFile::collectFileTypes(std::vector<FFileType>& types, uint32_t mustHave, uint32_t mustNotHave)
{
    for (const auto& m : registrySnapshot())
        if ((mustHave == 0 || (m.flags & mustHave)) && (mustNotHave == 0 || !(m.flags & mustNotHave)))
            types.push_back(m.fileType);
    return !types.empty();
}

const FFileType* AudioFile::getFileTypeAt(int32_t index)
{
    std::lock_guard<std::mutex> hold(registryLock());
    if (index < 0 || index >= static_cast<int32_t>(registry().size()))
        return nullptr;
    return &registry()[static_cast<size_t>(index)].fileType; // records are never removed
}

int32_t AudioFile::countHandlers()
{
    std::lock_guard<std::mutex> hold(registryLock());
    return static_cast<int32_t>(registry().size());
}

bool AudioFile::findHandler()
{
    m_handler = nullptr;
    if (!m_path)
        return false;
    const std::string extension = extensionOf(*m_path);
    for (const auto& m : registrySnapshot()) {
        const bool matches =
            extension.empty() || typeMatches(m.fileType, extension) || (m.sniffer && m.sniffer(*m_path));
        if (!matches || !m.creator)
            continue;
        AudioFileHandler* handler = m.creator(this);
        if (!handler)
            continue;
        m_handler = Orvantide::IPtr<AudioFileHandler>::adopt(handler);
        if (extension.empty()) {
            const char* ext =
                m.fileType.getUnixExtension() ? m.fileType.getUnixExtension() : m.fileType.getDosExtension();
            if (ext) {
                std::string name = std::string(m_path->getName().getText()) + "." + ext;
                m_path->setName(name.c_str());
            }
        }
        if (m_fileType.getDescription() == nullptr || !typeMatches(m_fileType, extensionOf(*m_path)))
            m_fileType = m.fileType;
        if (m.flags & kWritable)
            m_flags &= ~kReadOnly;
        else
            m_flags |= kReadOnly;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------- header

bool AudioFile::ensureHeader()
{
    if (!m_handler || hasFileFlag(kOpenFailed))
        return false;
    if (m_fileFlags & (kReadingHeader | kHeaderRead | kHeaderDirty))
        return true;
    if (m_handler->readHeader()) {
        setFileFlag(kHeaderRead, true);
        updateFrameSize();
    } else {
        setFileFlag(kOpenFailed, true);
        m_handler = nullptr;
    }
    return true;
}

void AudioFile::updateFrameSize()
{
    int64_t channels = 0, bits = 0, stored = 0;
    m_attributes.findInt("AudioChannels", channels);
    m_attributes.findInt("AudioSampleSize", bits);
    const int64_t frameSize = channels * ((bits + 7) / 8);
    if (!m_attributes.findInt("AudioFrameSize", stored) || stored != frameSize)
        m_attributes.setInt("AudioFrameSize", frameSize, 1);
}

void AudioFile::resetAttributes(bool pathOnly)
{
    m_attributes.removeAll();
    m_attributes.setString("MediaType", "Audio", 2);
    setPathAttribute();
    if (pathOnly)
        return;
    m_attributes.setInt("AudioByteOrder", 0, 1);
    m_attributes.setInt("MediaFrameCount", 0, 2);
    m_attributes.setFloat("AudioSampleRate", 44100.0, 2);
    m_attributes.setInt("AudioFrameFormat", 0, 1);
    m_attributes.setInt("AudioFrameSize", 2, 1);
    m_attributes.setInt("AudioSampleFormat", 1, 1);
    m_attributes.setInt("AudioSampleSize", 16, 2);
    m_attributes.setInt("AudioChannels", 1, 2);
    m_maxLoops = 0;
    m_loops.clear();
    m_fileFlags &= ~(kCodecData | kReserved100);
}

void AudioFile::resetFormatAttributes()
{
    resetAttributes(true);
    markDirty();
}

bool AudioFile::flushHeader(bool force)
{
    if (!m_handler)
        return false;
    if (!force && (isLocked() || !hasFileFlag(kHeaderDirty)))
        return false;
    if (!m_handler->updateHeader())
        return false; // still dirty: a later flush tries again
    setFileFlag(kHeaderDirty, false);
    return true;
}

// ---------------------------------------------------------------------------------------------- stream

bool AudioFile::isAvailable()
{
    if (hasFileFlag(kHeaderInvalid))
        return false;
    if (m_path) {
        if (m_path->isClass("FNPath") && !m_path->isAbsolute())
            return false;
        if (hasFileFlag(kOpenFailed) && !FNFileSystem::global().fileExists(*m_path))
            return false;
    }
    setFileFlag(kOpenFailed, false);
    if (!m_handler && !findHandler())
        return false;
    ensureHeader();
    if (!m_handler || hasFileFlag(kOpenFailed))
        return false;
    int64_t frameSize = 0, bits = 0;
    return m_attributes.findInt("AudioFrameSize", frameSize) && frameSize > 0 &&
           m_attributes.findInt("AudioSampleSize", bits) && bits >= 8;
}

bool AudioFile::relocate(CmObject* path)
{
    if (path == m_path.get())
        return true;
    auto* newPath = castTo<FPath>(path);
    if (!newPath)
        return false;
    m_path = Orvantide::IPtr<FPath>::share(newPath);
    setPathAttribute();
    m_fileType = FFileType();
    findHandler();
    m_fileFlags &= ~(kHeaderRead | kHeaderDirty | kHeaderInvalid);
    return true;
}

AudioAccessStream* AudioFile::createAccess(int32_t mode)
{
    if (!m_handler && !findHandler())
        return nullptr;
    setFileFlag(kHeaderRead, true);
    updateFrameSize();
    m_fileFlags &= ~(kHeaderDirty | kOpenFailed);
    return m_handler->createStream(mode);
}

AudioAccessStream* AudioFile::openAccess(int32_t mode)
{
    if (!m_handler)
        return nullptr;
    if (isReadOnly() && (mode & kWrite))
        return nullptr;
    setFileFlag(kOpenFailed, false);
    if (!hasFileFlag(kHeaderRead)) {
        ensureHeader();
        if (!m_handler || hasFileFlag(kOpenFailed))
            return nullptr;
    }
    AudioAccessStream* stream = m_handler->openReadStream(mode);
    if (stream) {
        setFileFlag(kHeaderDirty, false);
        updateFrameSize();
    } else {
        setFileFlag(kOpenFailed, true);
    }
    return stream;
}

bool AudioFile::removeFromDisk()
{
    if (!m_path)
        return false;
    if (FNFileSystem::global().removeFile(*m_path)) {
        setFileFlag(kDeleteOnRelease, false);
        return true;
    }
    return !FNFileSystem::global().fileExists(*m_path);
}

bool AudioFile::getSpeakerArrangement(ASpeakerArrangement& arrangement)
{
    ensureHeader();
    arrangement.clearSpeakers();
    auto* list = castTo<ChannelList>(findObjectAttribute("AudioChannelList"));
    bool complete = list != nullptr;
    if (list) {
        for (int32_t i = 0; i < list->count() && complete; ++i) {
            int64_t type = 0;
            if (list->at(i)->findInt("ChannelType", type))
                arrangement.appendSpeaker(static_cast<int32_t>(type));
            else
                complete = false;
        }
    }
    if (!complete)
        arrangement.setForChannelCount(getChannelCount());
    return true;
}

void AudioFile::setSpeakerArrangement(const ASpeakerArrangement& arrangement)
{
    ASpeakerArrangement current;
    getSpeakerArrangement(current);
    if (!current.differsFrom(arrangement) && current.getSpeakerCount() == arrangement.getSpeakerCount())
        return;
    applySpeakerArrangement(arrangement);
    markDirty();
}

void AudioFile::applySpeakerArrangement(const ASpeakerArrangement& arrangement)
{
    m_attributes.setInt("AudioChannels", arrangement.getSpeakerCount(), 2);
    m_attributes.setObject("AudioChannelList", nullptr, 2);
    auto list = Orvantide::IPtr<ChannelList>::adopt(new ChannelList);
    for (int32_t i = 0; i < arrangement.getSpeakerCount(); ++i) {
        auto set = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
        set->setInt("ChannelType", arrangement.getSpeaker(i)->getType(), 0);
        list->append(std::move(set));
    }
    m_attributes.setObject("AudioChannelList", static_cast<CmObject*>(list.get()), 2);
    updateFrameSize();
}

bool AudioFile::isUncompressed()
{
    ensureHeader();
    return !hasFileFlag(kCodecData);
}

void AudioFile::markFormatAttributes()
{
    for (const char* name :
         {"AudioByteOrder", "AudioFrameFormat", "AudioFrameSize", "AudioSampleFormat", "AudioSampleSize"})
        m_attributes.setFlags(name, 1);
}

namespace {
int64_t intOr(OvMedia::PAttributes& set, const char* name, int64_t fallback)
{
    int64_t v = 0;
    return set.findInt(name, v) ? v : fallback;
}
} // namespace

int32_t AudioFile::getFrameFormat()
{
    ensureHeader();
    return static_cast<int32_t>(intOr(m_attributes, "AudioFrameFormat", 0));
}
int32_t AudioFile::getFrameSize()
{
    ensureHeader();
    return static_cast<int32_t>(intOr(m_attributes, "AudioFrameSize", 0));
}
int32_t AudioFile::getByteOrder()
{
    ensureHeader();
    return static_cast<int32_t>(intOr(m_attributes, "AudioByteOrder", 0));
}
int32_t AudioFile::getChannelCount()
{
    ensureHeader();
    return static_cast<int32_t>(intOr(m_attributes, "AudioChannels", 0));
}
double AudioFile::getSampleRate()
{
    ensureHeader();
    double rate = 0;
    return m_attributes.findFloat("AudioSampleRate", rate) ? rate : 44100.0;
}
int64_t AudioFile::getFrameCount()
{
    ensureHeader();
    return intOr(m_attributes, "MediaFrameCount", 0);
}
int32_t AudioFile::getSampleFormat()
{
    ensureHeader();
    return static_cast<int32_t>(intOr(m_attributes, "AudioSampleFormat", 0));
}
int32_t AudioFile::getSampleSize()
{
    ensureHeader();
    return static_cast<int32_t>(intOr(m_attributes, "AudioSampleSize", 0));
}
float AudioFile::getBitRate()
{
    ensureHeader();
    double rate = 0;
    if (m_attributes.findFloat("AudioBitRate", rate))
        return static_cast<float>(rate);
    if (m_attributes.hasAttribute("AudioBitRate"))
        return 0.0f;
    return static_cast<float>(getFrameSize() * getSampleRate() * 8.0);
}

// ---------------------------------------------------------------------------------------------- setters

bool AudioFile::setSampleFormat(int32_t format)
{
    m_attributes.setInt("AudioSampleFormat", format, 1);
    return true;
}

bool AudioFile::setSampleSize(int32_t bits)
{
    int64_t current = 0;
    if (!m_attributes.findInt("AudioSampleSize", current) || current != bits)
        markDirty();
    m_attributes.setInt("AudioSampleSize", bits, 2);
    updateFrameSize();
    return true;
}

bool AudioFile::setChannelCount(int32_t channels)
{
    int64_t current = 0;
    if (channels < 1 || (m_attributes.findInt("AudioChannels", current) && current == channels)) {
        updateFrameSize();
        return true;
    }
    markDirty();
    m_attributes.setInt("AudioChannels", channels, 2);
    m_attributes.setObject("AudioChannelList", nullptr, 2);
    updateFrameSize();
    return true;
}

bool AudioFile::setSampleRate(float rate)
{
    double current = 0;
    m_attributes.findFloat("AudioSampleRate", current);
    if (static_cast<double>(rate) != current && !hasFileFlag(kReadingHeader)) {
        setFileFlag(kHeaderDirty, true);
        if (m_handler)
            m_handler->sampleRateChanged(static_cast<float>(current), rate);
    }
    m_attributes.setFloat("AudioSampleRate", rate, 2);
    return true;
}

void AudioFile::copyFormatFrom(AudioStream& stream, bool all)
{
    setFileFlag(kHeaderDirty, true);
    if (AudioFile* other = stream.getAudioFile()) {
        if (!m_handler)
            findHandler();
        if (!other->m_loops.empty()) {
            m_maxLoops = other->m_maxLoops;
            m_loops = other->m_loops;
        }
        m_attributes.removeAll();
        if (all || !m_handler)
            m_attributes.copyAll(other->m_attributes, true);
        else
            m_handler->copySupportedAttributes(other->m_attributes);
        setPathAttribute();
    } else {
        m_attributes.setFloat("AudioSampleRate", stream.getSampleRate(), 2);
        m_attributes.setInt("AudioFrameFormat", stream.getFrameFormat(), 1);
        m_attributes.setInt("AudioSampleFormat", stream.getSampleFormat(), 1);
        m_attributes.setInt("AudioFrameSize", stream.getFrameSize(), 1);
        m_attributes.setInt("AudioSampleSize", stream.getSampleSize(), 2);
    }
    ASpeakerArrangement arrangement;
    if (stream.getSpeakerArrangement(arrangement) && arrangement.getSpeakerCount() > 0)
        applySpeakerArrangement(arrangement);
}

void AudioFile::setChunkPresent(uint32_t chunkId, bool present)
{
    if (chunkId == (uint32_t('b') << 24 | uint32_t('e') << 16 | uint32_t('x') << 8 | uint32_t('t')))
        m_attributes.setInt("ChunkBroadast", present ? 1 : 0, 1);
    else if (chunkId == (uint32_t('I') << 24 | uint32_t('X') << 16 | uint32_t('M') << 8 | uint32_t('L')))
        m_attributes.setInt("ChunkIXML", present ? 1 : 0, 1);
}

bool AudioFile::canWrite()
{
    if (!m_handler && !findHandler())
        return false;
    return m_handler->supportsWriting();
}

int32_t AudioFile::getStatus()
{
    ensureHeader();
    if (hasFileFlag(kOpenFailed))
        return 4;
    if (!m_handler)
        return 1;
    if (hasFileFlag(kHeaderInvalid))
        return 2;
    return m_handler->canRandomAccess() ? 0 : 8;
}

OvMedia::PAttributes& AudioFile::getAttributes()
{
    if (!hasFileFlag(kHeaderRead)) {
        ensureHeader();
        m_attributes.setString("MediaType", "Audio", 2);
    }
    return m_attributes;
}

CmObject* AudioFile::findObjectAttribute(const char* name)
{
    return cmObjectOf(m_attributes.findObject(name));
}

bool AudioFile::setIntAttribute(const char* name, int64_t value, int32_t flags)
{
    int64_t current = 0;
    if (m_attributes.findInt(name, current) && current == value)
        return false;
    m_attributes.setInt(name, value, flags);
    markDirty();
    return true;
}

bool AudioFile::setDoubleAttribute(const char* name, double value, int32_t flags)
{
    double current = 0;
    if (m_attributes.findFloat(name, current) && current == value)
        return false;
    m_attributes.setFloat(name, value, flags);
    markDirty();
    return true;
}

bool AudioFile::setStringAttribute(const char* name, const char* text, int32_t flags)
{
    const char* current = m_attributes.findString(name);
    if (current && text && std::strcmp(current, text) == 0)
        return false;
    m_attributes.setString(name, text, flags);
    markDirty();
    return true;
}

bool AudioFile::setObjectAttribute(const char* name, CmObject* object, int32_t flags)
{
    if (!object && !m_attributes.hasAttribute(name))
        return false;
    m_attributes.setObject(name, object, flags);
    markDirty();
    return true;
}

void AudioFile::setFrameCount(int64_t frames)
{
    int64_t current = 0;
    if (!m_attributes.findInt("MediaFrameCount", current) || current != frames)
        markDirty();
    m_attributes.setInt("MediaFrameCount", frames, 2);
}

void AudioFile::setOriginTime(double seconds)
{
    setDoubleAttribute("AudioOriginTime", seconds, 0);
}

double AudioFile::getOriginTime()
{
    double seconds = 0;
    return m_attributes.findFloat("AudioOriginTime", seconds) ? seconds : 0.0;
}

// ---------------------------------------------------------------------------------------------- loops

int32_t AudioFile::getLoopCount()
{
    ensureHeader();
    const auto pairs = static_cast<int32_t>(m_loops.size() / 2);
    return hasFileFlag(kLoopMirrored) && pairs > 0 ? pairs - 1 : pairs;
}

bool AudioFile::loopPair(int32_t index, int32_t& pair)
{
    if (m_maxLoops == 0 || index < 0)
        return false;
    pair = hasFileFlag(kLoopMirrored) && index > 0 ? index + 1 : index;
    return pair < static_cast<int32_t>(m_loops.size() / 2);
}

bool AudioFile::getLoop(int32_t index, int64_t& start, int64_t& end)
{
    int32_t pair = 0;
    if (!loopPair(index, pair))
        return false;
    start = m_loops[static_cast<size_t>(pair) * 2];
    end = m_loops[static_cast<size_t>(pair) * 2 + 1];
    return true;
}

bool AudioFile::setLoop(int32_t index, int64_t start, int64_t end)
{
    int32_t pair = 0;
    if (!loopPair(index, pair))
        return false;
    auto put = [&](int32_t p) {
        auto& s = m_loops[static_cast<size_t>(p) * 2];
        auto& e = m_loops[static_cast<size_t>(p) * 2 + 1];
        if (s != start || e != end)
            markDirty();
        s = start;
        e = end;
    };
    put(pair);
    if (hasFileFlag(kLoopMirrored) && pair == 0 && m_loops.size() >= 4)
        put(1);
    return true;
}

bool AudioFile::addLoop(int64_t start, int64_t end)
{
    if (getLoopCount() >= m_maxLoops)
        return false;
    const int copies = hasFileFlag(kLoopMirrored) && m_loops.empty() ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        m_loops.push_back(start);
        m_loops.push_back(end);
    }
    markDirty();
    return true;
}
