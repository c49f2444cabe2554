#pragma once

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "foundation/object/cminterfaces.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/wavefilehandler.h"
#include "studio/devices/audioaccessstream.h"
#include "studio/kernels/intfloatconverter.h"

// Shared helpers of the audio-file tests: a scratch folder per test, whole-file reads and writes,
// external tools, and a writer that makes a WAVE file through the audio file object.
namespace aftest {

class ScratchFolder {
public:
    ScratchFolder()
    {
        static std::atomic<int> s_counter{0};
        const char* base = std::getenv("TMPDIR");
        m_path = std::string(base && *base ? base : "/tmp") + "/afile-" + std::to_string(::getpid()) + "-" +
                 std::to_string(s_counter++);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool haveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Standard output of a shell command; the exit status through the pointer.
inline std::string run(const std::string& command, int* status = nullptr)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char block[4096];
        size_t n = 0;
        while ((n = std::fread(block, 1, sizeof block, pipe)) > 0)
            out.append(block, n);
        const int rc = ::pclose(pipe);
        if (status)
            *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    } else if (status) {
        *status = -1;
    }
    return out;
}

inline Orvantide::IPtr<FNPath> pathOf(const std::string& text)
{
    return Orvantide::IPtr<FNPath>::adopt(new FNPath(text.c_str(), FPath::kFile));
}

inline void registerWave()
{
    WaveFileHandler::registerHandler();
}

// Interleaved test samples: a different tone per channel, inside (-1, 1).
inline std::vector<float> signal(int32_t frames, int32_t channels)
{
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            s[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(0.8 * std::sin(0.01 * (c + 1) * i + 0.3 * c));
    return s;
}

inline IntFloatConverter::Kind kindOf(int32_t bits)
{
    switch (bits) {
    case 8:
        return IntFloatConverter::Kind::Unsigned8;
    case 16:
        return IntFloatConverter::Kind::Int16;
    case 24:
        return IntFloatConverter::Kind::Int24;
    default:
        return IntFloatConverter::Kind::Float32;
    }
}

inline std::vector<uint8_t> encode(const std::vector<float>& samples, int32_t bits)
{
    std::vector<uint8_t> bytes(samples.size() * static_cast<size_t>(bits / 8));
    IntFloatConverter::instance().fromFloat(samples.data(), bytes.data(),
                                            static_cast<int32_t>(samples.size()), kindOf(bits), false, 1.0f);
    return bytes;
}

inline std::vector<float> decode(const std::vector<uint8_t>& bytes, int32_t bits)
{
    std::vector<float> out(bytes.size() / static_cast<size_t>(bits / 8));
    IntFloatConverter::instance().toFloat(bytes.data(), out.data(), static_cast<int32_t>(out.size()),
                                          kindOf(bits), false, 1.0f);
    return out;
}

// Creates a WAVE file through the audio file object and writes the encoded samples in blocks.
// `setup` may set attributes before the header is written. Answers the close result.
inline bool writeWave(const std::string& path, int32_t bits, int32_t channels, double rate,
                      const std::vector<uint8_t>& data, const std::function<void(AudioFile&)>& setup = {})
{
    registerWave();
    auto p = pathOf(path);
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(p.get(), true));
    file->setSampleRate(static_cast<float>(rate));
    file->setSampleSize(bits);
    file->setChannelCount(channels);
    if (setup)
        setup(*file);
    AudioAccessStream* stream = file->createAccess(15);
    if (!stream)
        return false;
    const int32_t frameSize = channels * bits / 8;
    const auto frames = static_cast<int32_t>(data.size() / static_cast<size_t>(frameSize));
    bool ok = true;
    for (int32_t done = 0; done < frames && ok;) {
        const int32_t n = std::min(997, frames - done);
        ok = stream->write(n, data.data() + static_cast<size_t>(done) * frameSize) == n;
        done += n;
    }
    ok = stream->close() && ok;
    stream->releaseAccess();
    return ok;
}

// Hand-made RIFF files: chunks with or without their pad byte.
struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
    bool pad = true;
    int64_t sizeField = -1; // the body's length unless set
};

inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline std::vector<uint8_t> buildRiff(const std::vector<Chunk>& chunks)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        out.insert(out.end(), c.id.begin(), c.id.end());
        put32(out,
              static_cast<uint32_t>(c.sizeField >= 0 ? c.sizeField : static_cast<int64_t>(c.body.size())));
        out.insert(out.end(), c.body.begin(), c.body.end());
        if (c.pad && (c.body.size() & 1))
            out.push_back(0);
    }
    const auto riff = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

inline std::vector<uint8_t> fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::vector<uint8_t> b;
    const uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * align);
    put16(b, align);
    put16(b, bits);
    return b;
}

inline Orvantide::IPtr<AudioFile> openFile(const std::string& path)
{
    registerWave();
    return Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), false));
}

// An independent RIFF walker: every chunk with its pad byte, up to the exact end of the file.
inline const char* const kRiffWalker = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'RIFF' and data[8:12] == b'WAVE', 'not RIFF WAVE'
riff = struct.unpack('<I', data[4:8])[0]
assert riff + 8 == len(data), 'RIFF size %d, file %d' % (riff, len(data))
pos, seen = 12, []
while pos < len(data):
    cid, size = data[pos:pos+4], struct.unpack('<I', data[pos+4:pos+8])[0]
    assert pos + 8 + size <= len(data), 'chunk %r runs past the end' % cid
    seen.append(cid.decode('latin-1'))
    if cid == b'data':
        print('dataoffset', pos + 8, 'datasize', size)
    pos += 8 + size + (size & 1)
assert pos == len(data), 'walk ends at %d of %d' % (pos, len(data))
print('chunks', ' '.join(c.strip() for c in seen))
)PY";

// The walker as a script in the folder; answers its path.
inline std::string riffWalker(const ScratchFolder& folder)
{
    const std::string path = folder.file("walk.py");
    writeAll(path, std::vector<uint8_t>(kRiffWalker, kRiffWalker + std::strlen(kRiffWalker)));
    return path;
}

} // namespace aftest
