#include "project/audiofiles/audiofilehandler.h"

#include "files/system/fnfilesystem.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/ffilestream.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/audiofileaccessstream.h"

CM_REGISTER_ABSTRACT_CLASS(AudioFileHandler, 0)

Orvantide::IPtr<FStream> AudioFileHandler::openStream(uint32_t mode)
{
    FPath* path = m_file->getPath();
    if (!path)
        return {};
    int32_t error = 0;
    auto stream = FNFileSystem::global().openFile(*path, mode, &error);
    if (!stream)
        return {};
    if (FNFileSystem::global().getStreamSize(*stream) <= 0) {
        (void)FNFileSystem::global().closeStream(*stream);
        return {};
    }
    return stream;
}

bool AudioFileHandler::closeStream(FStream& stream)
{
    if (stream.isClass("FFileStream"))
        return FNFileSystem::global().closeStream(stream);
    return true;
}

void AudioFileHandler::discardCreated(FStream& stream)
{
    (void)closeStream(stream);
    if (FPath* path = m_file->getPath())
        (void)FNFileSystem::global().removeFile(*path);
}

AudioAccessStream* AudioFileHandler::openReadStream(int32_t mode)
{
    const auto m = static_cast<uint32_t>(mode);
    auto stream = openStream(m & ~uint32_t(kModeBlocks));
    if (!stream)
        return nullptr;
    AudioAccessStream* access = nullptr;
    if ((m & kModeBlocks) && !(m & (0x08 | 0x02)))
        access = new AudioBlockAccessStream(m_file, std::move(stream));
    else
        access = new AudioFileAccessStream(m_file, std::move(stream));
    (void)access->seek(0); // a new stream stands at the first frame
    return access;
}

AudioAccessStream* AudioFileHandler::createStream(int32_t mode)
{
    FPath* path = m_file->getPath();
    if (!path)
        return nullptr;
    int32_t error = 0;
    auto stream = FNFileSystem::global().createFile(
        *path, static_cast<uint32_t>(mode) & ~uint32_t(kModeBlocks), &error);
    if (!stream)
        return nullptr;
    m_file->attributes().setInt("MediaFrameCount", 0, 2);
    if (!createHeader(*stream)) {
        discardCreated(*stream);
        return nullptr;
    }
    return new AudioFileAccessStream(m_file, std::move(stream));
}

bool AudioFileHandler::readHeader()
{
    auto stream = openStream(kModeRead);
    if (!stream)
        return false;
    const bool wasDirty = m_file->hasFileFlag(AudioFile::kHeaderDirty);
    m_file->setFileFlag(AudioFile::kReadingHeader, true);
    const bool ok = parseHeader(*stream);
    m_file->setFileFlag(AudioFile::kReadingHeader, false);
    if (!ok)
        m_file->setFileFlag(AudioFile::kHeaderInvalid, true);
    (void)closeStream(*stream);
    if (ok && !wasDirty && m_file->hasFileFlag(AudioFile::kHeaderDirty)) {
        // Only the size fields change; a file that cannot be written is read as it is.
        if (auto rw = openStream(kModeReadWrite)) {
            (void)repairSizes(*rw);
            (void)closeStream(*rw);
        }
        m_file->setFileFlag(AudioFile::kHeaderDirty, false);
    }
    return ok;
}

bool AudioFileHandler::updateHeader()
{
    auto stream = openStream(kModeReadWrite);
    if (!stream)
        return false;
    const bool ok = rewriteHeader(*stream);
    const bool closed = closeStream(*stream);
    return ok && closed;
}

void AudioFileHandler::copySupportedAttributes(OvMedia::IAttributes& source)
{
    static const char* const kNames[] = {"ChunkBroadast",       "AudioOriginTime", "MediaAuthor",
                                         "AudioRecordDate",     "AudioNotes",      "MediaProjectName",
                                         "AudioBWFDescription", "AudioBWFOrigRef", "AudioBWFCodingHistory",
                                         "AudioFrameSize",      "AudioByteOrder",  "AudioFrameFormat",
                                         "AudioSampleFormat",   "AudioChannels",   "AudioSampleSize",
                                         "AudioSampleRate",     "MediaFrameCount"};
    for (const char* name : kNames)
        m_file->attributes().copyAttribute(source, name);
}

bool AudioFileHandler::deriveTimeAttributes()
{
    auto& set = m_file->attributes();
    double rate = 0;
    if (!set.findFloat("AudioSampleRate", rate) || rate == 0.0)
        return false;
    int64_t frames = 0;
    if (set.findInt("TempAttrOriginTimeSamples", frames)) {
        set.setObject("TempAttrOriginTimeSamples", nullptr, 0);
        set.setFloat("AudioOriginTime", static_cast<double>(frames) / rate, 2);
    }
    if (set.findInt("MediaFrameCount", frames))
        set.setFloat("MediaDuration", static_cast<double>(frames) / rate, 2);
    return true;
}
