#include "project/audiofiles/rex2filehandler.h"

#include <algorithm>
#include <cstring>

#include "files/path/ffiletyperegistry.h"
#include "files/path/fpath.h"
#include "files/system/fnfilesystem.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/startup/finitializer.h"
#include "foundation/stream/fstream.h"
#include "project/audiofiles/aifffilehandler.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/pattributes.h"

CM_REGISTER_CLASS(REX2Previewer, 0)
CM_REGISTER_CLASS(REX2FileHandler, 0)

namespace rex2handler_detail {

AudioFileHandler* createRex2Handler(AudioFile* file)
{
    return new REX2FileHandler(file);
}

bool startRex2Handler()
{
    REX2FileHandler::registerHandler();
    return true;
}

const FInitializer s_rex2HandlerStart(&startRex2Handler, "REX2FileHandler", "AIFFFileHandler");

} // namespace rex2handler_detail

// ---------------------------------------------------------------------------------------------- decoder

REX2Decoder::REX2Decoder(FStream& stream)
{
    rex2::decoderCreated();
    if (!rex2::loadForDecoders())
        return;
    const int64_t size = stream.seek(0, FEndianStream::kSeekEnd);
    if (size <= 0 || size > kMaxFileBytes || stream.seek(0, FEndianStream::kSeekSet) != 0)
        return;
    m_fileData.resize(static_cast<size_t>(size));
    if (stream.read(m_fileData.data(), size) != size) {
        m_fileData.clear();
        return;
    }
    if (rex2::create(&m_handle, m_fileData.data(), static_cast<int32_t>(size)) != rex2::kOk) {
        m_handle = 0;
        return;
    }
    // Properties no loop can have are refused like a loop the library rejects.
    const bool sane = rex2::getInfo(m_handle, &m_info) == rex2::kOk &&
                      (m_info.channels == 1 || m_info.channels == 2) && m_info.sampleRate > 0 &&
                      m_info.sampleRate <= 1000000 && m_info.sliceCount >= 0 && m_info.loopLength >= 0;
    if (!sane) {
        rex2::destroy(&m_handle);
        m_handle = 0;
        m_info = rex2::Info{};
    }
}

REX2Decoder::~REX2Decoder()
{
    if (m_handle != 0)
        rex2::destroy(&m_handle);
    rex2::decoderDestroyed();
}

int32_t REX2Decoder::gap() const
{
    return static_cast<int32_t>(static_cast<float>(m_info.sampleRate) * 0.25f);
}

void REX2Decoder::reset()
{
    m_currentSlice = -1;
    m_framesDelivered = 0;
    m_slicePos = 0;
    m_slice.sampleLength = 0;
}

bool REX2Decoder::renderNext()
{
    ++m_currentSlice;
    if (m_currentSlice >= m_info.sliceCount)
        return false;
    if (rex2::getSliceInfo(m_handle, m_currentSlice, &m_slice) != rex2::kOk || m_slice.sampleLength < 0 ||
        m_slice.sampleLength > kMaxSliceFrames) {
        m_slice.sampleLength = 0;
        return false;
    }
    m_left.assign(static_cast<size_t>(m_slice.sampleLength), 0.0f);
    m_right.assign(m_info.channels > 1 ? static_cast<size_t>(m_slice.sampleLength) : 0, 0.0f);
    float* buffers[2] = {m_left.data(), m_info.channels > 1 ? m_right.data() : nullptr};
    if (rex2::renderSlice(m_handle, m_currentSlice, m_slice.sampleLength, buffers) != rex2::kOk) {
        m_slice.sampleLength = 0;
        return false;
    }
    m_slicePos = 0;
    return true;
}

int64_t REX2Decoder::readFrames(int32_t count, float* buffer)
{
    if (m_handle == 0)
        return -1;
    count = std::max(count, 0);
    const int32_t channels = m_info.channels;
    int32_t done = 0;
    auto silence = [&](int32_t frames) {
        std::fill(buffer + static_cast<size_t>(done) * channels, buffer + static_cast<size_t>(done + frames) * channels,
                  0.0f);
        done += frames;
    };
    while (done < count) {
        if (m_slicePos >= m_slice.sampleLength) {
            if (m_currentSlice >= 0) {
                const int32_t quiet =
                    std::min(count - done, std::max(0, gap() - (m_slicePos - m_slice.sampleLength)));
                silence(quiet);
                m_slicePos += quiet;
                if (done >= count)
                    break;
            }
            if (m_currentSlice >= m_info.sliceCount || !renderNext()) {
                m_currentSlice = std::max(m_currentSlice, m_info.sliceCount);
                m_slice.sampleLength = 0;
                m_slicePos = 0;
                silence(count - done);
                break;
            }
        }
        const int32_t n = std::min(count - done, m_slice.sampleLength - m_slicePos);
        float* out = buffer + static_cast<size_t>(done) * channels;
        for (int32_t i = 0; i < n; ++i) {
            out[static_cast<size_t>(i) * channels] = m_left[static_cast<size_t>(m_slicePos + i)];
            if (channels > 1)
                out[static_cast<size_t>(i) * channels + 1] = m_right[static_cast<size_t>(m_slicePos + i)];
        }
        m_slicePos += n;
        done += n;
    }
    m_framesDelivered += static_cast<uint64_t>(count);
    return count;
}

bool REX2Decoder::makeSliceList(OvMedia::PAttributes& set)
{
    if (m_handle == 0 || m_info.sliceCount < 1)
        return false;
    const int64_t gapFrames = gap();
    auto list = Orvantide::IPtr<OvMedia::PAttributeList>::adopt(new OvMedia::PAttributeList);
    set.setObject("AudioREXSliceList", static_cast<CmObject*>(list.get()), 0);
    int64_t position = 0;
    for (int32_t i = 0; i < m_info.sliceCount; ++i) {
        rex2::SliceInfo slice{};
        if (rex2::getSliceInfo(m_handle, i, &slice) != rex2::kOk || slice.sampleLength < 0 ||
            slice.sampleLength > kMaxSliceFrames)
            return false;
        auto entry = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
        entry->setFloat("AudioMarkerStart", static_cast<double>(position), 0);
        entry->setFloat("AudioMarkerEnd", slice.sampleLength, 0);
        entry->setFloat("AudioMarkerRefTime", slice.pulsePosition, 0);
        list->append(entry);
        position += slice.sampleLength + gapFrames;
    }
    set.setInt("MediaFrameCount", position, 2);
    return true;
}

bool REX2Decoder::startPreview()
{
    return m_handle != 0 && rex2::startPreview(m_handle) == rex2::kOk;
}

bool REX2Decoder::stopPreview()
{
    if (m_handle == 0)
        return false;
    const bool ok = rex2::stopPreview(m_handle) == rex2::kOk;
    // A few frames after the stop let the library settle its preview state.
    float scratchLeft[5], scratchRight[5];
    float* buffers[2] = {scratchLeft, scratchRight};
    (void)rex2::renderPreviewBatch(m_handle, 5, buffers);
    return ok;
}

bool REX2Decoder::renderPreview(int32_t frames, float* left, float* right)
{
    float* buffers[2] = {left, right};
    return m_handle != 0 && frames >= 0 && rex2::renderPreviewBatch(m_handle, frames, buffers) == rex2::kOk;
}

int64_t REX2Decoder::getPreviewLength() const
{
    if (m_handle == 0 || m_info.tempo <= 0)
        return 0;
    return static_cast<int64_t>(60.0 / (m_info.tempo / 1000.0) * m_info.loopLength / rex2::kPulsesPerQuarter *
                                m_info.sampleRate);
}

// ---------------------------------------------------------------------------------------------- previewer

REX2Previewer::REX2Previewer(const FPath& path)
{
    int32_t error = 0;
    auto stream = FNFileSystem::global().openFile(path, 5, &error);
    if (stream && stream->isClass("FFileStream"))
        m_decoder = std::make_shared<REX2Decoder>(*stream);
    if (stream)
        (void)FNFileSystem::global().closeStream(*stream);
}

bool REX2Previewer::startPreview()
{
    return m_decoder && m_decoder->startPreview();
}

bool REX2Previewer::stopPreview()
{
    return m_decoder && m_decoder->stopPreview();
}

bool REX2Previewer::renderPreview(int32_t frames, float** buffers)
{
    if (!m_decoder || !buffers)
        return false;
    return m_decoder->renderPreview(frames, buffers[0], m_decoder->info().channels >= 2 ? buffers[1] : nullptr);
}

int64_t REX2Previewer::getPreviewLength() const
{
    return m_decoder ? m_decoder->getPreviewLength() : 0;
}

// ---------------------------------------------------------------------------------------------- handler

const FFileType& REX2FileHandler::rex2FileType()
{
    static const FFileType s_type("REX2 File", "REX2", "rx2", "rx2", "audio/x-rx2", nullptr);
    return s_type;
}

void REX2FileHandler::registerHandler()
{
    static const bool s_done = [] {
        registerFileType(&rex2FileType());
        return true;
    }();
    (void)s_done;
    (void)AudioFile::registerHandler(rex2FileType(), &rex2handler_detail::createRex2Handler, nullptr, 10);
}

AudioAccessStream* REX2FileHandler::openReadStream(int32_t mode)
{
    (void)mode;
    return new REX2FileAccessStream(m_file, m_decoder.get());
}

AudioAccessStream* REX2FileHandler::createStream(int32_t mode)
{
    (void)mode;
    return nullptr;
}

bool REX2FileHandler::createHeader(FStream& stream)
{
    (void)stream;
    return false;
}

bool REX2FileHandler::rewriteHeader(FStream& stream)
{
    (void)stream;
    return false;
}

void REX2FileHandler::copySupportedAttributes(OvMedia::IAttributes& source)
{
    (void)source;
}

bool REX2FileHandler::parseHeader(FStream& stream)
{
    if (m_decoder)
        return true;
    if (!stream.isClass("FFileStream"))
        return false;
    auto decoder = std::make_shared<REX2Decoder>(stream);
    if (!decoder->hasHandle())
        return false;
    m_decoder = decoder;
    auto& set = m_file->attributes();
    m_file->setChannelCount(m_decoder->info().channels);
    m_file->setFileFlag(AudioFile::kCodecData, true);
    set.setInt("AudioFrameSize", int64_t(m_file->getChannelCount()) * 4, 1);
    set.setInt("AudioSampleSize", 32, 2);
    set.setInt("AudioByteOrder", 0, 1);
    set.setFloat("AudioSampleRate", m_decoder->info().sampleRate, 2);
    set.setInt("AudioSampleFormat", 2, 1);
    set.setInt("AudioFrameFormat", 0, 1);
    m_file->setMaxLoops(0);
    set.setInt("MediaFrameCount", 0, 2); // what a loop whose slices cannot be described holds
    (void)m_decoder->makeSliceList(set);
    set.setInt("ChunkREX", 1, 1);
    set.setFloat("MusicalTempo", m_decoder->info().naturalTempo / 1000.0, 0);
    set.setInt("MusicalPPQBase", rex2::kPulsesPerQuarter, 1);
    return true;
}

bool REX2FileHandler::startPreview()
{
    if (!m_decoder)
        (void)readHeader();
    return m_decoder && m_decoder->startPreview();
}

bool REX2FileHandler::stopPreview()
{
    return m_decoder && m_decoder->stopPreview();
}

bool REX2FileHandler::renderPreview(int32_t frames, float** buffers)
{
    if (!m_decoder || !buffers)
        return false;
    return m_decoder->renderPreview(frames, buffers[0], m_file->getChannelCount() >= 2 ? buffers[1] : nullptr);
}

int64_t REX2FileHandler::getPreviewLength() const
{
    if (!m_decoder)
        (void)const_cast<REX2FileHandler*>(this)->readHeader();
    return m_decoder ? m_decoder->getPreviewLength() : 0;
}

Orvantide::IPtr<AudioFile> REX2FileHandler::createSliceFileCopy(FPath& path)
{
    auto& set = m_file->attributes();
    if (!set.hasAttribute("ChunkREX"))
        return {};
    AIFFFileHandler::registerHandler();
    const char* extension = AIFFFileHandler::rexFileType().getUnixExtension();
    const char* current = path.getName().getText();
    std::string text = current ? current : "";
    if (const auto dot = text.rfind('.'); dot != std::string::npos)
        text.erase(dot);
    text += std::string(".") + extension;
    path.setName(text.c_str());
    auto copy = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(&path, false));
    copy->copyFormatFrom(*m_file, false);
    for (const char* key : {"ChunkREX", "AudioREXSliceList", "MusicalPPQBase"})
        copy->attributes().copyAttribute(set, key);
    return copy;
}

// ---------------------------------------------------------------------------------------------- stream

int32_t REX2FileAccessStream::read(int32_t frames, void* buffer)
{
    if (!m_decoder)
        return 0;
    const int64_t n = m_decoder->readFrames(frames, static_cast<float*>(buffer));
    return n < 0 ? kError : static_cast<int32_t>(n);
}

int32_t REX2FileAccessStream::write(int32_t frames, const void* buffer)
{
    (void)frames;
    (void)buffer;
    return -1;
}

int64_t REX2FileAccessStream::seek(int64_t frame)
{
    if (!m_decoder)
        return -1;
    if (frame == static_cast<int64_t>(m_decoder->framesDelivered()))
        return frame;
    if (frame == 0) {
        m_decoder->reset();
        return 0;
    }
    return -1;
}

int64_t REX2FileAccessStream::getPosition()
{
    return m_decoder ? static_cast<int64_t>(m_decoder->framesDelivered()) : -1;
}

// ---------------------------------------------------------------------------------------------- types

const FFileType* getAiffFileType(int32_t variant)
{
    if (variant == 0)
        return &AIFFFileHandler::aiffFileType();
    if (variant == 1)
        return &AIFFFileHandler::aifcFileType();
    return nullptr;
}

const FFileType* getRexFileType()
{
    return &AIFFFileHandler::rexFileType();
}

const FFileType* sniffAiff(const uint8_t* block, int32_t length)
{
    return block && length > 11 && std::memcmp(block, "FORM", 4) == 0 && std::memcmp(block + 8, "AIFF", 4) == 0
               ? &AIFFFileHandler::aiffFileType()
               : nullptr;
}

const FFileType* sniffAifc(const uint8_t* block, int32_t length)
{
    return block && length > 11 && std::memcmp(block, "FORM", 4) == 0 && std::memcmp(block + 8, "AIFC", 4) == 0
               ? &AIFFFileHandler::aifcFileType()
               : nullptr;
}
