#include "project/audiofiles/audioimage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "files/system/fnfilesystem.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "platform/file.h"
#include "project/audio/audioaccessor.h"
#include "studio/devices/audiostream.h"

CM_REGISTER_CLASS(AudioImage, 0)

namespace {

constexpr int32_t kNameField = 64;

void putBE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

void putBE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

uint32_t getBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t getBE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

FPath* audioPathOf(AudioStream* stream)
{
    return stream ? castTo<FPath>(stream->getSourceObject()) : nullptr;
}

std::string fullText(const FPath& path)
{
    Orvantide::String text;
    path.getFullPath(text);
    return text.getText() ? text.getText() : "";
}

// The last step of a folder text ("/a/Audio/" gives "Audio"), and the folder above it.
void splitFolder(const std::string& folder, std::string& last, std::string& parent)
{
    std::string f = folder;
    while (!f.empty() && f.back() == '/')
        f.pop_back();
    const size_t slash = f.rfind('/');
    last = slash == std::string::npos ? f : f.substr(slash + 1);
    parent = slash == std::string::npos ? std::string() : f.substr(0, slash + 1);
}

// Peak files of an audio file in the peak folder itself, or in an "Audio" folder beside it, are
// named after the audio file alone; others carry the hash of the audio path.
bool needsSuffix(const FPath& audio, const FPath& folder)
{
    const std::string audioFolder = audio.folderText().getText() ? audio.folderText().getText() : "";
    std::string peakFolder = fullText(folder);
    if (!peakFolder.empty() && peakFolder.back() != '/')
        peakFolder += '/';
    if (equalNoCase(audioFolder, peakFolder))
        return false;
    std::string last, parent, peakLast, peakParent;
    splitFolder(audioFolder, last, parent);
    splitFolder(peakFolder, peakLast, peakParent);
    return !(equalNoCase(last, "Audio") && equalNoCase(parent, peakParent));
}

const FFileType& peakFileType()
{
    static const FFileType s_type("Audio Image File", "PEAK", "peak", "peak",
                                  "application/x-vnd.Orvantide-Peak", nullptr);
    return s_type;
}

template <int32_t C> void scanFixed(const float* s, int32_t frames, float* pos, float* neg)
{
    float p[C], q[C];
    for (int32_t c = 0; c < C; ++c) {
        p[c] = pos[c];
        q[c] = neg[c];
    }
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < C; ++c) {
            const float v = s[i * C + c];
            p[c] = v > p[c] ? v : p[c];
            q[c] = -v > q[c] ? -v : q[c];
        }
    for (int32_t c = 0; c < C; ++c) {
        pos[c] = p[c];
        neg[c] = q[c];
    }
}

void scanPeaks(const float* s, int32_t frames, int32_t channels, float* pos, float* neg)
{
    switch (channels) {
    case 1:
        scanFixed<1>(s, frames, pos, neg);
        return;
    case 2:
        scanFixed<2>(s, frames, pos, neg);
        return;
    default:
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < channels; ++c) {
                const float v = s[static_cast<size_t>(i) * channels + c];
                pos[c] = v > pos[c] ? v : pos[c];
                neg[c] = -v > neg[c] ? -v : neg[c];
            }
    }
}

} // namespace

int32_t AudioImage::pathHash(const std::string& text)
{
    uint32_t a = 0, b = 0;
    for (char ch : text) {
        if (ch == '/' || ch == '\\') {
            a += b;
            b = 0;
        } else {
            b = static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(ch))) + 2 * b;
        }
    }
    return static_cast<int32_t>(a + b);
}

AudioImage::AudioImage(const AudioImage& other)
    : CmObject(other), m_stream(other.m_stream), m_peaks(other.m_peaks), m_entryCount(other.m_entryCount),
      m_peakPath(other.m_peakPath), m_framesPerPeak(other.m_framesPerPeak), m_imageFlags(other.m_imageFlags)
{
}

AudioImage::AudioImage(AudioStream* stream, FPath* peakPath, bool load)
    : m_stream(Orvantide::IPtr<AudioStream>::share(stream)),
      m_peakPath(Orvantide::IPtr<FNPath>::share(castTo<FNPath>(peakPath)))
{
    if (load && m_stream && m_peakPath) {
        m_imageFlags |= kPeakFileValid;
        loadPeakFile();
    }
}

AudioImage::AudioImage(AudioStream* stream, const AudioImage& source, int64_t startFrame, int64_t frames)
    : m_stream(Orvantide::IPtr<AudioStream>::share(stream)), m_framesPerPeak(source.m_framesPerPeak)
{
    const int32_t c = source.channels();
    if (c <= 0 || startFrame < 0 || frames <= 0)
        return;
    const int64_t first = c * (startFrame / m_framesPerPeak);
    const int64_t count = std::min<int64_t>(c * ((frames + m_framesPerPeak - 1) / m_framesPerPeak),
                                            source.m_entryCount - first);
    if (count <= 0)
        return;
    m_peaks.assign(source.m_peaks.begin() + first * 2, source.m_peaks.begin() + (first + count) * 2);
    m_entryCount = count;
    m_imageFlags |= kModified;
}

int32_t AudioImage::channels() const
{
    return m_stream ? m_stream->getChannelCount() : 0;
}

int64_t AudioImage::frames() const
{
    return m_stream ? m_stream->getFrameCount() : 0;
}

int64_t AudioImage::entriesNeeded() const
{
    return channels() * ((frames() + m_framesPerPeak - 1) / m_framesPerPeak);
}

// ---------------------------------------------------------------------------------------------- names

Orvantide::IPtr<FNPath> AudioImage::peakPathFor(AudioStream* stream, const FPath& folder,
                                                const FPath* audioPath)
{
    const FPath* audio = audioPath ? audioPath : audioPathOf(stream);
    if (!audio)
        return {};
    Orvantide::String base;
    audio->getNameWithoutExtension(base, true);
    std::string name = base.getText() ? base.getText() : "";
    if (needsSuffix(*audio, folder)) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%02lld",
                      std::llabs(static_cast<long long>(pathHash(fullText(*audio)))));
        name += suffix;
    }
    name += ".peak";
    // Names keep to the system's 255 bytes: the characters after the first give way.
    constexpr size_t kMaxName = 255;
    if (name.size() > kMaxName)
        name.erase(1, name.size() - kMaxName);
    auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(name.c_str(), folder, FPath::kFile));
    path->setFileType(peakFileType());
    return path;
}

AudioImage::Header AudioImage::expectedHeader(AudioStream* stream, const FPath* audioPath)
{
    Header h;
    h.channels = stream ? stream->getChannelCount() : 0;
    h.frames = stream ? stream->getFrameCount() : 0;
    h.framesPerPeak = kDefaultFramesPerPeak;
    h.revision = kRevision;
    const FPath* audio = audioPath ? audioPath : audioPathOf(stream);
    if (!audio)
        return h;
    const std::string full = fullText(*audio);
    if (full.size() <= kNameField - 1) {
        h.name = full;
        return h;
    }
    const std::string fileName = audio->getName().getText() ? audio->getName().getText() : "";
    if (fileName.size() <= kNameField - 1) {
        h.name = fileName;
        h.hash = pathHash(audio->folderText().getText() ? audio->folderText().getText() : "");
    } else {
        h.hash = pathHash(full);
    }
    return h;
}

bool AudioImage::readHeader(FStream& stream, Header& header)
{
    uint8_t raw[kHeaderSize];
    if (stream.read(raw, kHeaderSize) != kHeaderSize)
        return false;
    if (std::memcmp(raw, "PIFF", 4) != 0 || getBE16(raw + 4) != kVersion || getBE16(raw + 6) > kRevision ||
        getBE32(raw + 8) != static_cast<uint32_t>(kHeaderSize))
        return false;
    const auto channels = static_cast<int32_t>(getBE32(raw + 12));
    const auto perPeak = static_cast<int32_t>(getBE32(raw + 20));
    if (channels <= 0 || channels > kMaxChannels || perPeak <= 0)
        return false;
    header.channels = channels;
    header.frames = getBE32(raw + 16);
    header.framesPerPeak = perPeak;
    header.revision = getBE16(raw + 6);
    header.hash = static_cast<int32_t>(getBE32(raw + 28));
    header.name.assign(reinterpret_cast<const char*>(raw + 32),
                       strnlen(reinterpret_cast<const char*>(raw + 32), kNameField));
    return true;
}

bool AudioImage::matches(const Header& found, const Header& expected, bool byName)
{
    if (found.revision != expected.revision || found.channels != expected.channels ||
        found.frames != (expected.frames & 0xFFFFFFFF))
        return false;
    return !byName || (found.hash == expected.hash && equalNoCase(found.name, expected.name));
}

Orvantide::IPtr<AudioImage> AudioImage::findImage(AudioStream* stream, const FPath& folder,
                                                  const FPath* earlierPath)
{
    FPath* audio = audioPathOf(stream);
    if (!stream || !audio)
        return {};
    auto test = [&](const FPath& candidatePath, const FPath& named) {
        auto peak = peakPathFor(stream, folder, &named);
        if (!peak)
            return Orvantide::IPtr<FNPath>();
        int32_t error = 0;
        auto file = FNFileSystem::global().openFile(*peak, 5, &error);
        if (!file)
            return Orvantide::IPtr<FNPath>();
        Header found;
        const bool ok = readHeader(*file, found);
        (void)FNFileSystem::global().closeStream(*file);
        const bool byName = needsSuffix(named, folder);
        if (ok && (matches(found, expectedHeader(stream, &candidatePath), byName) ||
                   (earlierPath && matches(found, expectedHeader(stream, earlierPath), byName))))
            return peak;
        return Orvantide::IPtr<FNPath>();
    };
    if (auto peak = test(*audio, *audio))
        return Orvantide::IPtr<AudioImage>::adopt(new AudioImage(stream, peak.get(), true));
    if (earlierPath) {
        if (auto peak = test(*earlierPath, *earlierPath)) {
            auto image = Orvantide::IPtr<AudioImage>::adopt(new AudioImage(stream, peak.get(), true));
            auto current = peakPathFor(stream, folder, nullptr);
            if (current && image->movePeakFile(*current))
                return image;
            return image;
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------- files

bool AudioImage::isOutdated()
{
    if (!m_peakPath || !platform::fileExists(m_peakPath->getSystemText())) {
        m_imageFlags &= ~kPeakFileValid;
        return true;
    }
    auto* audio = castTo<FNPath>(audioPathOf(m_stream.get()));
    if (!audio)
        return false;
    m_imageFlags |= kComparing;
    const int64_t peakTime = platform::modificationTime(m_peakPath->getSystemText());
    const int64_t audioTime = platform::modificationTime(audio->getSystemText());
    m_imageFlags &= ~kComparing;
    return peakTime < audioTime;
}

bool AudioImage::isIncomplete() const
{
    if (m_imageFlags & kModified)
        return false;
    return m_entryCount < entriesNeeded();
}

bool AudioImage::loadPeakFile()
{
    if (!(m_imageFlags & kPeakFileValid))
        return false;
    m_imageFlags &= ~kPeakFileValid;
    if (!m_peakPath || !m_stream || isOutdated())
        return false;
    const int32_t c = channels();
    const int64_t n = frames();
    int32_t error = 0;
    auto file = FNFileSystem::global().openFile(*m_peakPath, 5, &error);
    if (!file)
        return false;
    Header h;
    bool ok = readHeader(*file, h) && h.channels == c && h.frames == (n & 0xFFFFFFFF);
    if (ok) {
        const int64_t entries = c * ((n + h.framesPerPeak - 1) / h.framesPerPeak);
        const int64_t bytes = entries * 8;
        // The file must hold the data before any memory is taken for it.
        ok = FNFileSystem::global().getStreamSize(*file) >= kHeaderSize + bytes;
        std::vector<float> peaks;
        if (ok) {
            peaks.resize(static_cast<size_t>(entries) * 2);
            ok = file->seek(kHeaderSize, FEndianStream::kSeekSet) == kHeaderSize &&
                 (bytes == 0 || file->read(peaks.data(), bytes) == bytes);
        }
        if (ok) {
            m_peaks = std::move(peaks);
            m_entryCount = entries;
            m_framesPerPeak = h.framesPerPeak;
            m_imageFlags |= kPeakFileValid;
        }
    }
    (void)FNFileSystem::global().closeStream(*file);
    return ok;
}

bool AudioImage::writePeakFile(bool withData)
{
    if (!m_peakPath || (withData && isIncomplete()))
        return false;
    const std::string path = m_peakPath->getSystemText();
    if ((m_imageFlags & kPeakFileValid) && !platform::fileExists(path)) {
        m_imageFlags &= ~kPeakFileValid;
        return false;
    }
    const bool headerOnly = !withData && (m_imageFlags & kPeakFileValid);
    const Header h = expectedHeader(m_stream.get(), nullptr);
    std::vector<uint8_t> bytes(kHeaderSize, 0);
    std::memcpy(bytes.data(), "PIFF", 4);
    putBE16(&bytes[4], kVersion);
    putBE16(&bytes[6], kRevision);
    putBE32(&bytes[8], kHeaderSize);
    putBE32(&bytes[12], static_cast<uint32_t>(h.channels));
    putBE32(&bytes[16], static_cast<uint32_t>(h.frames));
    putBE32(&bytes[20], static_cast<uint32_t>(m_framesPerPeak));
    putBE32(&bytes[24], 0xFFFFFFFFu);
    putBE32(&bytes[28], static_cast<uint32_t>(h.hash));
    std::memcpy(&bytes[32], h.name.data(), std::min<size_t>(h.name.size(), kNameField - 1));
    m_imageFlags &= ~kFromArchive;
    if (headerOnly) {
        int32_t error = 0;
        auto file = FNFileSystem::global().openFile(*m_peakPath, 0x13, &error);
        if (!file)
            return false;
        const bool ok = file->write(bytes.data(), kHeaderSize) == kHeaderSize;
        const bool closed = FNFileSystem::global().closeStream(*file);
        return ok && closed;
    }
    const auto data = reinterpret_cast<const uint8_t*>(m_peaks.data());
    bytes.insert(bytes.end(), data, data + m_entryCount * 8);
    if (!platform::writeFileReplacing(path, bytes.data(), static_cast<int64_t>(bytes.size())))
        return false;
    m_imageFlags &= ~kModified;
    m_imageFlags |= kPeakFileValid;
    return true;
}

bool AudioImage::movePeakFile(FPath& newPath)
{
    if (!m_peakPath)
        return false;
    auto* target = castTo<FNPath>(&newPath);
    if (!target)
        return false;
    if (!platform::renameFile(m_peakPath->getSystemText(), target->getSystemText()))
        return false;
    m_peakPath = Orvantide::IPtr<FNPath>::adopt(new FNPath(*target));
    return writePeakFile(false);
}

void AudioImage::relocatePeakFile()
{
    if (!m_peakPath)
        return;
    FNPath folder(*m_peakPath);
    folder.setName("");
    Orvantide::String folderText;
    m_peakPath->getFolder(folderText);
    FNPath peakFolder(folderText.getText(), FPath::kFolder);
    auto next = peakPathFor(m_stream.get(), peakFolder, nullptr);
    if (!next || next->getSystemText() == m_peakPath->getSystemText())
        return;
    if (!isIncomplete() && (m_imageFlags & kPeakFileValid) &&
        platform::fileExists(m_peakPath->getSystemText()) && movePeakFile(*next))
        return;
    m_peakPath = next;
}

void AudioImage::reset(bool deleteFile)
{
    if (deleteFile && (m_imageFlags & kPeakFileValid) && m_peakPath) {
        if (platform::fileExists(m_peakPath->getSystemText()))
            (void)FNFileSystem::global().removeFile(*m_peakPath);
        m_imageFlags &= ~kPeakFileValid;
    }
    if (m_imageFlags & kBuilding)
        return;
    m_peaks.clear();
    m_entryCount = 0;
    m_imageFlags &= ~kModified;
}

void AudioImage::ensureCapacity(int64_t frames, int64_t granularity)
{
    const int32_t c = std::max(1, channels());
    const int64_t entries = c * ((frames + m_framesPerPeak - 1) / m_framesPerPeak);
    if (static_cast<int64_t>(m_peaks.size()) >= entries * 2)
        return;
    const int64_t unit = std::max<int64_t>(granularity, 1) * c;
    const int64_t wanted = (entries * 2 + unit - 1) / unit * unit + unit / 3;
    m_peaks.resize(static_cast<size_t>(wanted), 0.0f);
}

void AudioImage::setPeak(int64_t entry, float positive, float negative)
{
    if (entry < 0)
        return;
    if (static_cast<int64_t>(m_peaks.size()) < (entry + 1) * 2)
        m_peaks.resize(static_cast<size_t>(entry + 1) * 2, 0.0f);
    m_peaks[static_cast<size_t>(entry) * 2] = positive;
    m_peaks[static_cast<size_t>(entry) * 2 + 1] = negative;
    m_entryCount = std::max(m_entryCount, entry + 1);
}

// ---------------------------------------------------------------------------------------------- compute

bool AudioImage::computePeaks(bool showProgress, int64_t startFrame, int64_t frameCount,
                              std::atomic<bool>* cancel, UProgressHook* progress)
{
    (void)showProgress; // the progress dialog comes with the window system; a caller's hook is driven
    if (!m_stream)
        return false;
    const int32_t c = channels();
    const int64_t total = frames();
    const int64_t f = m_framesPerPeak;
    if (c <= 0)
        return false;
    int64_t start = startFrame;
    int64_t count = frameCount;
    if (m_entryCount == 0 && total > 0) {
        start = 0;
        count = total;
    } else {
        start = start < f ? 0 : start / f * f;
        count = count > 0 ? std::min(total - start, (frameCount + (startFrame - start) + f - 1) / f * f)
                          : total - start;
    }
    if (count <= 0)
        return true;

    AudioAccessor accessor(m_stream.get(), AudioStream::kRead | AudioStream::kOthersRead, false);
    if (!accessor.isOpen())
        return false;
    (void)accessor.setSampleFormat(2);
    (void)accessor.setSampleSize(32);
    (void)accessor.setFrameFormat(0);
    if (accessor.setPosition(start) != start)
        return false;

    m_imageFlags |= kBuilding;
    ensureCapacity(total, 1);
    if (progress) {
        progress->begin();
        progress->setText("Update Image");
        progress->setScale((count >> 31) + 1);
        progress->setMinimum(0);
        progress->setMaximum(static_cast<int32_t>(count / progress->getScale()));
    }
    std::vector<float> buffer(static_cast<size_t>(kChunkFrames) * c);
    std::vector<float> pos(static_cast<size_t>(c), 0.0f), neg(static_cast<size_t>(c), 0.0f);
    int64_t entry = c * (start / f);
    int64_t done = 0, inPeak = 0;
    bool failed = false, cancelled = false;
    auto emit = [&] {
        for (int32_t ch = 0; ch < c; ++ch) {
            m_peaks[static_cast<size_t>(entry + ch) * 2] = pos[static_cast<size_t>(ch)];
            m_peaks[static_cast<size_t>(entry + ch) * 2 + 1] = neg[static_cast<size_t>(ch)];
            pos[static_cast<size_t>(ch)] = 0.0f;
            neg[static_cast<size_t>(ch)] = 0.0f;
        }
        entry += c;
        inPeak = 0;
    };
    while (done < count) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            cancelled = true;
            break;
        }
        const auto want = static_cast<int32_t>(std::min<int64_t>(kChunkFrames, count - done));
        const int32_t got = accessor.read(want, buffer.data());
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        // Segment by segment up to each peak's end; maxima without branches (pos starts at 0, so
        // only samples above 0 raise it, and -s raises neg only for samples at or below 0).
        for (int32_t i = 0; i < got;) {
            const auto n = static_cast<int32_t>(std::min<int64_t>(got - i, f - inPeak));
            scanPeaks(&buffer[static_cast<size_t>(i) * c], n, c, pos.data(), neg.data());
            i += n;
            inPeak += n;
            if (inPeak == f)
                emit();
        }
        done += got;
        if (progress)
            progress->setProgress(static_cast<int32_t>(done / progress->getScale()));
    }
    if (!failed && !cancelled && inPeak > 0)
        emit();
    if (progress)
        progress->end();
    m_imageFlags &= ~kBuilding;
    if (failed) {
        m_imageFlags |= kReadError;
        reset(false);
        return false;
    }
    if (cancelled)
        return false;
    if (done < count)
        return true; // the stream ended early: what was read stands, the image stays incomplete
    m_entryCount = std::max(m_entryCount, entry);
    m_imageFlags |= kModified;
    return true;
}

bool AudioImage::ensurePeaks(bool showProgress, std::atomic<bool>* cancel, UProgressHook* progress)
{
    if (!isIncomplete())
        return true;
    if (m_peakPath)
        m_imageFlags |= kPeakFileValid;
    if (loadPeakFile() && !isIncomplete())
        return true;
    m_entryCount = 0;
    if (!computePeaks(showProgress, 0, 0, cancel, progress))
        return false;
    (void)writePeakFile(true);
    return true;
}

bool AudioImage::resizeForLength(int64_t changeFrame, int64_t frameDelta)
{
    const int32_t c = channels();
    if (c <= 0)
        return false;
    if (m_entryCount == 0 && frames() > 0)
        return computePeaks(false, 0, 0, nullptr, nullptr);
    if (frameDelta == 0)
        return true;
    const int64_t f = m_framesPerPeak;
    const int64_t from = c * (changeFrame / f);
    const int64_t newCount = entriesNeeded();
    const int64_t shift = newCount - m_entryCount;
    ensureCapacity(frames(), 1);
    if (static_cast<int64_t>(m_peaks.size()) < std::max(newCount, m_entryCount) * 2)
        m_peaks.resize(static_cast<size_t>(std::max(newCount, m_entryCount)) * 2, 0.0f);
    if (shift < 0) {
        std::copy(m_peaks.begin() + (from - shift) * 2, m_peaks.begin() + m_entryCount * 2,
                  m_peaks.begin() + from * 2);
    } else if (shift > 0 && from < m_entryCount) {
        std::copy_backward(m_peaks.begin() + from * 2, m_peaks.begin() + m_entryCount * 2,
                           m_peaks.begin() + (m_entryCount + shift) * 2);
    }
    m_entryCount = newCount;
    m_imageFlags |= kModified;
    if (frameDelta > 0)
        return computePeaks(false, changeFrame, frameDelta, nullptr, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------- archive

bool AudioImage::writePeakData(FStream& stream) const
{
    const int64_t bytes = m_entryCount * 8;
    if (bytes > 0x7FFFFFFF)
        return false;
    return stream.writeInt32(m_framesPerPeak) && stream.writeInt16(kRevision) && stream.writeInt16(1) &&
           stream.writeInt32(static_cast<int32_t>(bytes)) &&
           (bytes == 0 || stream.write(m_peaks.data(), bytes) == bytes);
}

bool AudioImage::readPeakData(FStream& stream)
{
    int32_t perPeak = 0, bytes = 0;
    int16_t revision = 0, one = 0;
    if (!stream.readInt32(perPeak) || !stream.readInt16(revision) || !stream.readInt16(one) ||
        !stream.readInt32(bytes))
        return false;
    if (revision != kRevision || one != 1 || perPeak <= 0)
        return false;
    const int64_t needed = channels() * ((frames() + perPeak - 1) / perPeak) * 8;
    if (bytes != needed)
        return false;
    std::vector<float> peaks(static_cast<size_t>(bytes / 4));
    if (bytes > 0 && stream.read(peaks.data(), bytes) != bytes)
        return false;
    m_peaks = std::move(peaks);
    m_framesPerPeak = perPeak;
    m_entryCount = bytes / 8;
    m_imageFlags = kFromArchive;
    return true;
}

// ---------------------------------------------------------------------------------------------- builder

void AudioImageBuilder::reset()
{
    m_channels = std::max(1, m_image.channels());
    m_image.ensureCapacity(0, kGranularity);
    m_ring.assign(static_cast<size_t>(m_channels) * kRingFrames / 8 * 2, 0.0f);
    m_maxPositive.assign(static_cast<size_t>(m_channels), 0.0f);
    m_maxNegative.assign(static_cast<size_t>(m_channels), 0.0f);
    m_totalFrames = 0;
    m_peakFill = 0;
    m_ringFill = 0;
    m_flushedTo = 0;
    m_wrapAt = -1;
    m_flushedEntries = 0;
    m_failed = false;
}

bool AudioImageBuilder::addFrames(const float* samples, int32_t frames)
{
    if (m_failed || !samples || frames <= 0 || m_ring.empty())
        return !m_failed;
    const int64_t capacity = static_cast<int64_t>(m_ring.size() / 2);
    const int64_t f = m_image.m_framesPerPeak;
    const int64_t produced = (m_peakFill + frames) / f * m_channels;
    if (m_ringFill + produced - m_flushedTo > capacity) {
        m_failed = true;
        return false;
    }
    m_totalFrames += frames;
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t c = 0; c < m_channels; ++c) {
            const float s = samples[static_cast<size_t>(i) * m_channels + c];
            if (s > 0.0f)
                m_maxPositive[static_cast<size_t>(c)] = std::max(m_maxPositive[static_cast<size_t>(c)], s);
            else
                m_maxNegative[static_cast<size_t>(c)] = std::max(m_maxNegative[static_cast<size_t>(c)], -s);
        }
        if (++m_peakFill == f) {
            for (int32_t c = 0; c < m_channels; ++c) {
                const auto at = static_cast<size_t>(m_ringFill % capacity) * 2;
                m_ring[at] = m_maxPositive[static_cast<size_t>(c)];
                m_ring[at + 1] = m_maxNegative[static_cast<size_t>(c)];
                m_maxPositive[static_cast<size_t>(c)] = 0.0f;
                m_maxNegative[static_cast<size_t>(c)] = 0.0f;
                ++m_ringFill;
            }
            m_peakFill = 0;
        }
    }
    return true;
}

void AudioImageBuilder::flush()
{
    if (m_ring.empty())
        return;
    const int64_t capacity = static_cast<int64_t>(m_ring.size() / 2);
    m_image.ensureCapacity(m_totalFrames, kGranularity);
    for (; m_flushedTo < m_ringFill; ++m_flushedTo) {
        const auto at = static_cast<size_t>(m_flushedTo % capacity) * 2;
        m_image.setPeak(m_flushedTo, m_ring[at], m_ring[at + 1]);
    }
}

void AudioImageBuilder::finish()
{
    if (m_failed)
        return;
    flush();
    if (m_peakFill > 0)
        for (int32_t c = 0; c < m_channels; ++c)
            m_image.setPeak(m_ringFill + c, m_maxPositive[static_cast<size_t>(c)],
                            m_maxNegative[static_cast<size_t>(c)]);
    const int64_t f = m_image.m_framesPerPeak;
    m_image.m_entryCount = m_channels * ((m_totalFrames + f - 1) / f);
    if (m_image.frames() > m_totalFrames)
        (void)m_image.computePeaks(false, m_totalFrames, m_image.frames() - m_totalFrames, nullptr, nullptr);
    m_image.m_imageFlags &= ~AudioImage::kReadError;
    m_image.m_imageFlags |= AudioImage::kModified;
}
