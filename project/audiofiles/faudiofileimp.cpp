#include "project/audiofiles/faudiofileimp.h"

#include <algorithm>
#include <vector>

#include "files/path/fpath.h"
#include "files/system/fnfilesystem.h"
#include "files/system/fnvolumes.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "project/audiofiles/aifffilehandler.h"
#include "project/audiofiles/audiofile.h"
#include "project/audio/audiocluster.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/wavefilehandler.h"
#include "studio/devices/audioaccessstream.h"

CM_REGISTER_CLASS(FAudioAccImp, 0)
CM_REGISTER_CLASS(FAudioFileImp, 0)

// 1FBB6C80 9D3211D5 BECC00A0 C9A636BC and 347666E0 9D3211D5 BECC00A0 C9A636BC in the byte order
// of the component model (first word and the halves of the second little-endian).
const Orvantide::TUID Orvantide::IAudioFile::iid = {0x80, 0x6C, 0xBB, 0x1F, 0x32, 0x9D, 0xD5, 0x11,
                                                    0xBE, 0xCC, 0x00, 0xA0, 0xC9, 0xA6, 0x36, 0xBC};
const Orvantide::TUID Orvantide::IAudioAccessor::iid = {0xE0, 0x66, 0x76, 0x34, 0x32, 0x9D, 0xD5, 0x11,
                                                        0xBE, 0xCC, 0x00, 0xA0, 0xC9, 0xA6, 0x36, 0xBC};

namespace faudiofile_detail {

bool volumeFreeSpace(const FPath& path, int64_t& freeBytes)
{
    FNVolumes volumes;
    return volumes.getFreeSpace(path, freeBytes, nullptr);
}

FAudioFileImp::FreeSpaceQuery& freeSpaceQuery()
{
    static FAudioFileImp::FreeSpaceQuery s_query = &volumeFreeSpace;
    return s_query;
}

Orvantide::FUnknown* createAudioFileImp()
{
    return static_cast<Orvantide::IAudioFile*>(new FAudioFileImp);
}

void registerAudioFileImp()
{
    FAudioFileImp::registerFactory();
}

const int32_t s_audioFileImpStart = registerStartupFunction(0, &registerAudioFileImp);

// The sample size and format of a record: the size given, or eight times the frame size.
bool sampleSizeOf(const Orvantide::AudioFileFormatRecord& f, int32_t& bits, int32_t& format)
{
    bits = f.sampleSize >= 1 ? f.sampleSize : f.frameSize >= 1 ? f.frameSize * 8 : 0;
    if (bits < 1)
        return false;
    format = bits <= 8 ? 0 : bits == 32 ? 2 : 1;
    return true;
}

} // namespace faudiofile_detail

// ---------------------------------------------------------------------------------------------- accessor

FAudioAccImp::FAudioAccImp(AudioStream* stream, int32_t mode)
    : m_accessor(Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(stream, mode, false)))
{
}

FAudioAccImp::FAudioAccImp(AudioAccessStream* access)
    : m_accessor(Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(access, false, true)))
{
}

Orvantide::tresult FAudioAccImp::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return Orvantide::answerInterface(iid, obj, static_cast<CmObject*>(this),
                                      {{Orvantide::FUnknown::iid, static_cast<Orvantide::IAudioAccessor*>(this)},
                                       {Orvantide::IAudioAccessor::iid, static_cast<Orvantide::IAudioAccessor*>(this)}});
}

bool FAudioAccImp::isOpen() const
{
    return m_accessor && m_accessor->isOpen();
}

Orvantide::tresult FAudioAccImp::getFormat(Orvantide::AudioFileFormatRecord* format)
{
    if (!format)
        return Orvantide::kInvalidArgument;
    if (!m_accessor)
        return Orvantide::kResultFalse;
    format->sampleRate = m_accessor->getSampleRate();
    format->channels = m_accessor->getChannelCount();
    format->frameSize = m_accessor->getFrameSize();
    format->sampleSize = m_accessor->getSampleSize();
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioAccImp::setFormat(const Orvantide::AudioFileFormatRecord* format)
{
    if (!format)
        return Orvantide::kInvalidArgument;
    if (!m_accessor)
        return Orvantide::kResultFalse;
    if (format->sampleRate > 0)
        m_accessor->setSampleRate(static_cast<float>(format->sampleRate));
    if (format->channels > 0)
        m_accessor->setChannelCount(static_cast<int16_t>(format->channels));
    int32_t bits = 0, sampleFormat = 0;
    if (faudiofile_detail::sampleSizeOf(*format, bits, sampleFormat)) {
        m_accessor->setSampleSize(static_cast<int16_t>(bits));
        m_accessor->setSampleFormat(sampleFormat);
    }
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioAccImp::read(int64_t frames, void* buffer, int64_t* framesRead)
{
    if (!isOpen() || !buffer)
        return Orvantide::kResultFalse;
    const int32_t n = m_accessor->read(static_cast<int32_t>(frames), buffer);
    if (framesRead)
        *framesRead = std::max(n, 0);
    return n > 0 ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

Orvantide::tresult FAudioAccImp::write(int64_t frames, const void* buffer, int64_t* framesWritten)
{
    if (!isOpen() || !buffer)
        return Orvantide::kResultFalse;
    const auto count = static_cast<int32_t>(frames);
    const int32_t n = m_accessor->write(count, buffer, false);
    if (framesWritten)
        *framesWritten = std::max(n, 0);
    return n == count ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

Orvantide::tresult FAudioAccImp::seek(int64_t frame, int64_t* position)
{
    if (!isOpen())
        return Orvantide::kResultFalse;
    const int64_t at = m_accessor->setPosition(frame);
    if (position)
        *position = at;
    return at == frame ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

Orvantide::tresult FAudioAccImp::tell(int64_t* position)
{
    if (position)
        *position = m_accessor ? m_accessor->getPosition() : 0;
    return Orvantide::kResultOk;
}

// ---------------------------------------------------------------------------------------------- file

void FAudioFileImp::setFreeSpaceQuery(FreeSpaceQuery query)
{
    faudiofile_detail::freeSpaceQuery() = query ? query : &faudiofile_detail::volumeFreeSpace;
}

void FAudioFileImp::registerFactory()
{
    static const bool s_done = registerHostClass(FUID(Orvantide::IAudioFile::iid), &faudiofile_detail::createAudioFileImp);
    (void)s_done;
}

Orvantide::tresult FAudioFileImp::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::FUnknown::iid, static_cast<Orvantide::IAudioFile*>(this)},
                                   {Orvantide::IAudioFile::iid, static_cast<Orvantide::IAudioFile*>(this)}}))
        return Orvantide::kResultOk;
    if (CmObject::queryInterface(iid, obj) == Orvantide::kResultOk)
        return Orvantide::kResultOk;
    if (m_stream)
        return m_stream->queryInterface(iid, obj);
    if (obj)
        *obj = nullptr;
    return Orvantide::kNoInterface;
}

void FAudioFileImp::bind(AudioStream* stream)
{
    m_stream = Orvantide::IPtr<AudioStream>::share(stream);
}

void FAudioFileImp::bindNewFileIfNone()
{
    if (!m_stream)
        m_stream = Orvantide::IPtr<AudioStream>::adopt(new AudioFile());
}

Orvantide::tresult FAudioFileImp::setStream(Orvantide::FUnknown* stream)
{
    auto* object = castTo<AudioStream>(cmObjectOf(stream));
    if (!object)
        return Orvantide::kResultFalse;
    bind(object);
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::setClip(Orvantide::FUnknown* clip)
{
    auto* object = castTo<PAudioClip>(cmObjectOf(clip));
    if (!object || !object->getCluster())
        return Orvantide::kResultFalse;
    bind(object->getCluster());
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::createClip(Orvantide::FUnknown** clip)
{
    if (!clip)
        return Orvantide::kInvalidArgument;
    AudioFile* file = m_stream ? m_stream->getAudioFile() : nullptr;
    if (!file)
        return Orvantide::kResultFalse;
    *clip = static_cast<CmObject*>(new PAudioClip(static_cast<AudioStream*>(file))); // the caller's reference
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::setPath(Orvantide::FUnknown* pathObject, int32_t format)
{
    FPath* given = nullptr;
    if (pathObject) {
        CmObject* object = cmObjectOf(pathObject);
        if (!object)
            return Orvantide::kInvalidArgument;
        given = castTo<FPath>(object);
        if (!given)
            return Orvantide::kInvalidArgument;
    }
    bindNewFileIfNone();
    AudioFile* file = m_stream->getAudioFile();
    FPath* path = given ? given : file ? file->getPath() : nullptr;
    if (!path)
        return Orvantide::kResultFalse;
    if (format >= 0) {
        const FFileType* type = nullptr;
        if (format == 0) {
            WaveFileHandler::registerHandler();
            type = &WaveFileHandler::waveFileType();
        } else if (format == 1) {
            AIFFFileHandler::registerHandler();
            type = &AIFFFileHandler::aiffFileType();
        } else {
            return Orvantide::kResultFalse;
        }
        if (!path->getName().getText() || !*path->getName().getText())
            path->setName("Audio");
        path->setFileType(*type);
        path->appendTypeExtension(true);
        (void)path->makeUniqueName();
    }
    if (given && file && !file->relocate(given))
        return Orvantide::kResultFalse;
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::getPath(Orvantide::FUnknown** path, int32_t* format)
{
    if (!m_stream)
        return Orvantide::kUnexpected;
    if (!path)
        return Orvantide::kInvalidArgument;
    *path = nullptr;
    if (format)
        *format = -1;
    AudioFile* file = m_stream->getAudioFile();
    if (!file)
        return Orvantide::kResultOk;
    FPath* own = file->getPath();
    if (!own)
        return Orvantide::kResultFalse;
    own->addRef();
    *path = static_cast<CmObject*>(own);
    if (format) {
        if (castTo<AIFFFileHandler>(file->getHandler()))
            *format = 1;
        else if (castTo<WaveFileHandler>(file->getHandler()))
            *format = 0;
    }
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::getFormat(Orvantide::AudioFileFormatRecord* format)
{
    if (!format)
        return Orvantide::kInvalidArgument;
    bindNewFileIfNone();
    format->sampleRate = m_stream->getSampleRate();
    format->channels = m_stream->getChannelCount();
    format->frameSize = m_stream->getFrameSize();
    format->sampleSize = m_stream->getSampleSize();
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::setFormat(const Orvantide::AudioFileFormatRecord* format)
{
    if (!format)
        return Orvantide::kInvalidArgument;
    bindNewFileIfNone();
    AudioFile* file = m_stream->getAudioFile();
    if (!file)
        return Orvantide::kResultFalse;
    if (format->sampleRate > 0)
        file->setSampleRate(static_cast<float>(format->sampleRate));
    if (format->channels > 0)
        file->setChannelCount(format->channels);
    int32_t bits = 0, sampleFormat = 0;
    if (faudiofile_detail::sampleSizeOf(*format, bits, sampleFormat)) {
        file->setSampleSize(bits);
        file->setSampleFormat(sampleFormat);
    }
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::getFrameCount(int64_t* frames)
{
    if (!frames)
        return Orvantide::kInvalidArgument;
    if (!m_stream)
        return Orvantide::kResultFalse;
    *frames = m_stream->getFrameCount();
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::setFrameCount(int64_t frames)
{
    bindNewFileIfNone();
    AudioFile* file = m_stream->getAudioFile();
    if (!file)
        return Orvantide::kResultFalse;
    file->setFrameCount(frames);
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::isOtherByteOrder(bool* other)
{
    if (!other)
        return Orvantide::kInvalidArgument;
    AudioFile* file = m_stream ? m_stream->getAudioFile() : nullptr;
    if (!file)
        return Orvantide::kResultFalse;
    int64_t order = 0;
    *other = !(file->findIntAttribute("AudioByteOrder", order) && order == 1);
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::createFile(Orvantide::IAudioAccessor** accessor)
{
    if (!accessor)
        return Orvantide::kInvalidArgument;
    *accessor = nullptr;
    AudioFile* file = m_stream ? m_stream->getAudioFile() : nullptr;
    if (!file)
        return Orvantide::kResultFalse;
    AudioAccessStream* access = file->createAccess(15);
    if (!access)
        return Orvantide::kResultFalse;
    auto made = Orvantide::IPtr<FAudioAccImp>::adopt(new FAudioAccImp(access));
    if (!made->isOpen())
        return Orvantide::kResultFalse;
    *accessor = made.take();
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::openAccessor(bool forWriting, Orvantide::IAudioAccessor** accessor)
{
    if (!accessor)
        return Orvantide::kInvalidArgument;
    *accessor = nullptr;
    if (!m_stream)
        return Orvantide::kResultFalse;
    auto made = Orvantide::IPtr<FAudioAccImp>::adopt(new FAudioAccImp(m_stream.get(), forWriting ? 15 : 5));
    if (!made->isOpen())
        return Orvantide::kResultFalse;
    *accessor = made.take();
    return Orvantide::kResultOk;
}

Orvantide::tresult FAudioFileImp::convertTo(Orvantide::FUnknown* pathObject,
                                            const Orvantide::AudioFileFormatRecord* format)
{
    auto* path = castTo<FPath>(cmObjectOf(pathObject));
    if (!path || !format)
        return Orvantide::kInvalidArgument;
    if (!m_stream || m_stream->getFrameCount() < 0)
        return Orvantide::kResultOk;
    const int64_t frames = m_stream->getFrameCount();

    // The space the new file takes: frames in the record's frame layout, channels included.
    int32_t bits = 0, sampleFormat = 0;
    if (!faudiofile_detail::sampleSizeOf(*format, bits, sampleFormat) || format->channels < 1 ||
        !(format->sampleRate > 0))
        return Orvantide::kResultFalse;
    const int64_t frameBytes = int64_t(format->channels) * ((bits + 7) / 8);
    int64_t freeBytes = 0;
    if (faudiofile_detail::freeSpaceQuery()(*path, freeBytes) && frames * frameBytes + kSpareBytes > freeBytes)
        return Orvantide::kResultFalse;

    WaveFileHandler::registerHandler();
    path->appendTypeExtension(true);
    (void)path->makeUniqueName();
    auto target = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(path, false));
    target->setSampleRate(static_cast<float>(format->sampleRate));
    target->setChannelCount(format->channels);
    target->setSampleSize(bits);
    target->setSampleFormat(1);
    AudioAccessStream* access = target->createAccess(15);
    if (!access)
        return Orvantide::kResultFalse;

    bool copied = false;
    {
        auto reader = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(m_stream.get(), 5, false));
        auto writer = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(access, false, false));
        writer->copySettings(static_cast<Orvantide::IAudioStreamAccessor*>(reader.get()));
        if (reader->isOpen() && writer->isOpen()) {
            const int32_t frameSize = std::max<int32_t>(1, reader->getFrameSize());
            std::vector<uint8_t> buffer(static_cast<size_t>(kCopyFrames) * static_cast<size_t>(frameSize));
            int64_t done = 0;
            copied = true;
            while (done < frames) {
                const auto want = static_cast<int32_t>(std::min<int64_t>(kCopyFrames, frames - done));
                const int32_t got = reader->read(want, buffer.data());
                if (got <= 0)
                    break;
                if (writer->write(got, buffer.data(), false) != got) {
                    copied = false;
                    break;
                }
                done += got;
            }
        }
    }
    const bool closed = access->close();
    access->releaseAccess();
    if (!copied || !closed) {
        (void)target->removeFromDisk();
        return Orvantide::kResultFalse;
    }
    return Orvantide::kResultOk;
}
