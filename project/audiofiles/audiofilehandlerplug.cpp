#include "project/audiofiles/audiofilehandlerplug.h"

#include <cstring>
#include <vector>

#include "files/path/ffiletyperegistry.h"
#include "files/path/fpath.h"
#include "files/system/fnfilesystem.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/component/fhostcontext.h"
#include "foundation/component/fmodule.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/startup/finitializer.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/pattributes.h"

CM_REGISTER_CLASS(APlugMetaHandler, 0)
CM_REGISTER_CLASS(AudioFileHandlerPlug, 0)
CM_REGISTER_CLASS(AudioCodecSettings, 0)
CM_REGISTER_CLASS(AudioPlugCodecSettings, 0)

namespace audiocodecplug {

constexpr const char* kCategory = "AudioFileHandler";

std::vector<Orvantide::IPtr<APlugMetaHandler>>& codecList()
{
    static std::vector<Orvantide::IPtr<APlugMetaHandler>> s_list;
    return s_list;
}

FDefaultPool*& settingsPool()
{
    static FDefaultPool* s_pool = nullptr;
    return s_pool;
}

bool isCodecClass(const PClassInfo& info)
{
    return fixedText(info.category) == kCategory;
}

// The extension of the path's name (after the last dot), or empty.
std::string pathExtension(const FPath& path)
{
    const char* name = path.getName().getText();
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    return dot ? std::string(dot + 1) : std::string();
}

template <class T> void releaseObject(T*& object)
{
    if (object)
        object->release();
    object = nullptr;
}

APlugHandlerInitHook s_programHook(nullptr); // the program's registry

bool installCodecHook()
{
    FComponentRegistry::global().addPluginInitHook(&s_programHook);
    return true;
}

const FInitializer s_codecPlugStep(&installCodecHook, "AudioFileHandlerPlug");

} // namespace audiocodecplug

// ---------------------------------------------------------------------------------------------- codec list

APlugMetaHandler* APlugMetaHandler::registerCodec(const FFileType& fileType, const PClassInfo& classInfo,
                                                  int32_t codecFlags, FComponentRegistry* components)
{
    auto handler = Orvantide::IPtr<APlugMetaHandler>::adopt(new APlugMetaHandler);
    handler->fileType = fileType;
    if (const char* description = fileType.getDescription())
        handler->fileType.setDescription(translateText(description));
    handler->classId = FUID(classInfo.cid);
    handler->className = fixedText(classInfo.name);
    handler->codecFlags = codecFlags;
    handler->components = components;
    uint32_t flags = static_cast<uint32_t>(codecFlags) & 0x6;
    if (codecFlags & Orvantide::IAudioCodec::kCompressed)
        flags |= AudioFile::kCompressed;
    audiocodecplug::codecList().push_back(handler);
    (void)AudioFile::registerHandler(handler->fileType, &AudioFileHandlerPlug::create, nullptr, flags);
    registerFileType(&handler->fileType);
    return handler.get();
}

APlugMetaHandler* APlugMetaHandler::findCodec(const FFileType& fileType)
{
    for (const auto& handler : audiocodecplug::codecList())
        if (handler->fileType.isSameType(fileType))
            return handler.get();
    return nullptr;
}

int32_t APlugMetaHandler::getCodecFlags(const FFileType& fileType)
{
    const APlugMetaHandler* handler = findCodec(fileType);
    return handler ? handler->codecFlags : 0;
}

int32_t APlugMetaHandler::countCodecs()
{
    return static_cast<int32_t>(audiocodecplug::codecList().size());
}

bool APlugMetaHandler::createCodec(Orvantide::FUnknown*& component, Orvantide::IAudioCodec*& codec) const
{
    component = nullptr;
    codec = nullptr;
    FComponentRegistry& registry = components ? *components : FComponentRegistry::global();
    component = registry.createPluginById(classId, true);
    if (!component)
        return false;
    void* answer = nullptr;
    if (component->queryInterface(Orvantide::IAudioCodec::iid, &answer) != Orvantide::kResultOk || !answer) {
        audiocodecplug::releaseObject(component);
        return false;
    }
    codec = static_cast<Orvantide::IAudioCodec*>(answer);
    return true;
}

// ---------------------------------------------------------------------------------------------- hook

std::string APlugHandlerInitHook::cacheKey(const PClassInfo& info, const char* what)
{
    char id[64] = {};
    FUID(info.cid).toString(id);
    return std::string(id) + "_" + what;
}

void APlugHandlerInitHook::classFromCache(FModule* module, const PClassInfo& info, int32_t index, FDefaults* cache)
{
    (void)module;
    (void)index;
    if (!cache || !audiocodecplug::isCodecClass(info))
        return;
    auto* type = castTo<FFileType>(cache->getObject(cacheKey(info, "FileType").c_str(), "FFileType"));
    int32_t flags = 0;
    (void)cache->tryGetInt(cacheKey(info, "Flags").c_str(), flags);
    if (type)
        (void)APlugMetaHandler::registerCodec(*type, info, flags, m_components);
}

void APlugHandlerInitHook::classFromModule(FModule* module, const PClassInfo& info, int32_t index, FDefaults* cache)
{
    (void)index;
    if (!module || !audiocodecplug::isCodecClass(info))
        return;
    Orvantide::FUnknown* factory = module->getFactory(true);
    Orvantide::IPluginFactory* classes = nullptr;
    if (!factory ||
        factory->queryInterface(Orvantide::IPluginFactory::iid, reinterpret_cast<void**>(&classes)) !=
            Orvantide::kResultOk ||
        !classes)
        return;
    void* answer = nullptr;
    const Orvantide::tresult made = classes->createInstance(info.cid, Orvantide::IAudioCodec::iid, &answer);
    classes->release();
    if (made != Orvantide::kResultOk || !answer)
        return;
    auto* codec = static_cast<Orvantide::IAudioCodec*>(answer);
    FFileType::ComponentRecord record{};
    codec->getFileType(&record);
    record.dosExtension[sizeof record.dosExtension - 1] = 0; // the module's text, read within its field
    record.description[sizeof record.description - 1] = 0;
    FFileType type;
    type.fromComponentRecord(record);
    const int32_t flags = codec->getFlags();
    codec->release();
    if (!type.isKnown())
        return;
    (void)APlugMetaHandler::registerCodec(type, info, flags, m_components);
    if (cache) {
        (void)cache->setObject(cacheKey(info, "FileType").c_str(),
                               Orvantide::IPtr<CmObject>::adopt(new FFileType(type)));
        (void)cache->setInt(cacheKey(info, "Flags").c_str(), flags);
    }
}

// ---------------------------------------------------------------------------------------------- handler

AudioFileHandlerPlug::AudioFileHandlerPlug(AudioFile* file, Orvantide::FUnknown* component,
                                           Orvantide::IAudioCodec* codec)
    : AudioFileHandler(file), m_component(component), m_codec(codec)
{
}

AudioFileHandlerPlug::~AudioFileHandlerPlug()
{
    if (m_codec)
        m_codec->terminate();
    audiocodecplug::releaseObject(m_codec);
    audiocodecplug::releaseObject(m_component);
}

AudioFileHandler* AudioFileHandlerPlug::create(AudioFile* file)
{
    if (!file || !file->getPath())
        return nullptr;
    const std::string extension = audiocodecplug::pathExtension(*file->getPath());
    if (extension.empty())
        return nullptr;
    FFileType type;
    type.setDosExtension(extension.c_str());
    const APlugMetaHandler* meta = APlugMetaHandler::findCodec(type);
    if (!meta)
        return nullptr;
    Orvantide::FUnknown* component = nullptr;
    Orvantide::IAudioCodec* codec = nullptr;
    if (!meta->createCodec(component, codec))
        return nullptr;
    if (codec->initialize(FHostContext::get()) != Orvantide::kResultOk) {
        codec->release();
        component->release();
        return nullptr;
    }
    return new AudioFileHandlerPlug(file, component, codec);
}

void AudioFileHandlerPlug::ensurePathAttribute()
{
    if (m_file->getPath() && !m_file->findObjectAttribute("FilePath"))
        m_file->attributes().setObject("FilePath", static_cast<CmObject*>(m_file->getPath()), 10);
}

bool AudioFileHandlerPlug::createHeader(FStream& stream)
{
    (void)stream; // the encoder writes the header when its stream opens
    return true;
}

bool AudioFileHandlerPlug::parseHeader(FStream& stream)
{
    Orvantide::IAudioDecoder* decoder = m_codec ? m_codec->createDecoder() : nullptr;
    if (!decoder)
        return false;
    m_file->resetFormatAttributes();
    ensurePathAttribute();
    const bool ok = decoder->open(stream.ibStream(), &m_file->attributes()) == Orvantide::kResultOk;
    if (ok) {
        int64_t channels = 0;
        (void)m_file->findIntAttribute("AudioChannels", channels);
        (void)m_file->setChannelCount(static_cast<int32_t>(channels));
        decoder->close();
        m_file->setFileFlag(AudioFile::kCodecData, (flags() & Orvantide::IAudioCodec::kCompressed) != 0);
        m_file->markFormatAttributes();
    }
    decoder->release();
    return ok;
}

bool AudioFileHandlerPlug::rewriteHeader(FStream& stream)
{
    Orvantide::IAudioEncoder* encoder = m_codec ? m_codec->createEncoder() : nullptr;
    if (!encoder)
        return false;
    ensurePathAttribute();
    const bool ok = encoder->finish(stream.ibStream(), &m_file->attributes()) == Orvantide::kResultOk;
    encoder->release();
    return ok;
}

AudioAccessStream* AudioFileHandlerPlug::openReadStream(int32_t mode)
{
    if (mode & 0x2)
        return nullptr;
    auto stream = openStream(static_cast<uint32_t>(mode) & ~uint32_t(kModeBlocks));
    if (!stream)
        return nullptr;
    Orvantide::IAudioDecoder* decoder = m_codec ? m_codec->createDecoder() : nullptr;
    ensurePathAttribute();
    if (decoder && decoder->open(stream->ibStream(), &m_file->attributes()) == Orvantide::kResultOk) {
        m_file->markFormatAttributes();
        return new AudioPlugCodecStream(m_file, std::move(stream), decoder, nullptr);
    }
    audiocodecplug::releaseObject(decoder);
    (void)closeStream(*stream);
    return nullptr;
}

AudioAccessStream* AudioFileHandlerPlug::createStream(int32_t mode)
{
    FPath* path = m_file->getPath();
    if (!path)
        return nullptr;
    int32_t error = 0;
    auto stream = FNFileSystem::global().createFile(*path, static_cast<uint32_t>(mode) & ~uint32_t(kModeBlocks), &error);
    if (!stream)
        return nullptr;
    m_file->attributes().setInt("MediaFrameCount", 0, 2);
    Orvantide::IAudioEncoder* encoder = m_codec ? m_codec->createEncoder() : nullptr;
    ensurePathAttribute();
    if (encoder && encoder->open(stream->ibStream(), &m_file->attributes()) == Orvantide::kResultOk) {
        m_file->markFormatAttributes();
        return new AudioPlugCodecStream(m_file, std::move(stream), nullptr, encoder);
    }
    audiocodecplug::releaseObject(encoder);
    discardCreated(*stream); // a file the encoder could not start is not left behind
    return nullptr;
}

// ---------------------------------------------------------------------------------------------- stream

AudioPlugCodecStream::AudioPlugCodecStream(AudioFile* file, Orvantide::IPtr<FStream> fileStream,
                                           Orvantide::IAudioDecoder* decoder, Orvantide::IAudioEncoder* encoder)
    : AudioFileAccessStream(file, std::move(fileStream)), m_decoder(decoder), m_encoder(encoder)
{
    if (m_decoder && file && file->getHandler() && !file->getHandler()->canRandomAccess())
        m_streamFlags |= kSequentialOnly;
}

AudioPlugCodecStream::~AudioPlugCodecStream()
{
    (void)close();
}

int32_t AudioPlugCodecStream::read(int32_t frames, void* buffer)
{
    if (!m_decoder)
        return -1;
    const int32_t result = m_decoder->read(buffer, frames);
    if (result > 0)
        m_framePosition += result;
    return result;
}

int32_t AudioPlugCodecStream::write(int32_t frames, const void* buffer)
{
    if (!m_fileStream || !m_encoder)
        return -1;
    const int32_t result = m_encoder->write(buffer, frames);
    if (result > 0) {
        m_framePosition += result;
        m_streamFlags |= kWritten;
        getFile()->attributes().setInt("MediaFrameCount", m_framePosition, 2);
    }
    return result;
}

int64_t AudioPlugCodecStream::seek(int64_t frame)
{
    if (!m_fileStream)
        return -1;
    if (frame == m_framePosition)
        return m_framePosition;
    if (m_streamFlags & kSequentialOnly)
        return -1;
    if (m_decoder) {
        const int64_t reached = m_decoder->seek(frame);
        if (reached != -1)
            m_framePosition = reached;
    }
    return m_framePosition;
}

bool AudioPlugCodecStream::close()
{
    if (m_encoder) {
        m_encoder->close();
        audiocodecplug::releaseObject(m_encoder);
    }
    if (m_decoder) {
        m_decoder->close();
        audiocodecplug::releaseObject(m_decoder);
    }
    return AudioFileAccessStream::close();
}

// ---------------------------------------------------------------------------------------------- settings

void AudioCodecSettings::setDefaultPool(FDefaultPool* pool)
{
    audiocodecplug::settingsPool() = pool;
}

bool AudioCodecSettings::getState(OvMedia::IAttributes& attributes)
{
    (void)attributes;
    return false;
}

bool AudioCodecSettings::setState(OvMedia::IAttributes& attributes)
{
    (void)attributes;
    return false;
}

bool AudioCodecSettings::restore(const char* prefix)
{
    FDefaultPool& pool = audiocodecplug::settingsPool() ? *audiocodecplug::settingsPool() : FDefaultPool::global();
    const std::string key = std::string(prefix ? prefix : "") + "\\" + m_name;
    FDefaults* set = pool.getDefaults(key.c_str(), 0, false);
    auto* stored = set ? castTo<OvMedia::PAttributes>(set->getObject("codecSettings")) : nullptr;
    return stored && setState(*stored);
}

bool AudioCodecSettings::store(const char* prefix)
{
    FDefaultPool& pool = audiocodecplug::settingsPool() ? *audiocodecplug::settingsPool() : FDefaultPool::global();
    const std::string key = std::string(prefix ? prefix : "") + "\\" + m_name;
    auto attributes = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
    if (!getState(*attributes))
        return true;
    if (FDefaults* set = pool.getDefaults(key.c_str(), 0, true))
        (void)set->setObject("codecSettings", Orvantide::IPtr<CmObject>(attributes));
    return true;
}

AudioPlugCodecSettings::AudioPlugCodecSettings(const char* name, Orvantide::IAudioCodecSettings* settings,
                                               Orvantide::FUnknown* component)
    : AudioCodecSettings(name), m_settings(settings), m_component(component)
{
}

AudioPlugCodecSettings::~AudioPlugCodecSettings()
{
    audiocodecplug::releaseObject(m_settings);
    audiocodecplug::releaseObject(m_component);
}

bool AudioPlugCodecSettings::getState(OvMedia::IAttributes& attributes)
{
    return m_settings && m_settings->getState(&attributes) == Orvantide::kResultOk;
}

bool AudioPlugCodecSettings::setState(OvMedia::IAttributes& attributes)
{
    return m_settings && m_settings->setState(&attributes) == Orvantide::kResultOk;
}

Orvantide::IPtr<AudioPlugCodecSettings> AudioPlugCodecSettings::create(const FFileType& fileType)
{
    const APlugMetaHandler* meta = APlugMetaHandler::findCodec(fileType);
    Orvantide::FUnknown* component = nullptr;
    Orvantide::IAudioCodec* codec = nullptr;
    if (!meta || !meta->createCodec(component, codec))
        return {};
    Orvantide::IPtr<AudioPlugCodecSettings> made;
    if (codec->initialize(FHostContext::get()) == Orvantide::kResultOk) {
        if (Orvantide::IAudioCodecSettings* settings = codec->createSettings()) {
            component->addRef();
            made = Orvantide::IPtr<AudioPlugCodecSettings>::adopt(
                new AudioPlugCodecSettings(meta->className.c_str(), settings, component));
        }
        codec->terminate();
    }
    codec->release();
    component->release();
    return made;
}
