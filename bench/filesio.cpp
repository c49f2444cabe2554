// Buffered reading against plain read() of the same cached file, and indexing a large chunk file.
//   BM_FileRead/read_1MB        the anchor: read() into a 1 MB block
//   BM_FileRead/buffered_4KB    FBufferedStream (64 KB blocks) over FFileStream, 4 KB requests
//   BM_FileRead/buffered_1MB    the same with 1 MB requests
//   BM_ChunkIndex/read_file     the anchor: the index file read whole with read()
//   BM_ChunkIndex/ours          FChunkArchive::readIndex of 10,000 entries through the project reader's
//                               stream (64 KB FBufferedStream over the file)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/stream/fbufferedstream.h"
#include "files/stream/fchunkarchive.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/file.h"

#include "warmheap.h"

namespace filesio {

namespace {

constexpr int64_t kBigFile = int64_t{512} << 20;
constexpr int32_t kEntries = 10000;

class BenchEntry : public CmObject {
    CM_DECLARE_CLASS(BenchEntry, CmObject)
public:
    bool writeObject(FObjectArchiveBase& archive) override
    {
        static const char kData[100] = {};
        return archive.getStream()->write(kData, sizeof kData) == sizeof kData;
    }
};

// The files live in a folder of their own that goes when the program ends.
struct BenchFolder {
    BenchFolder()
    {
        char pattern[] = "/tmp/ws-bench-filesio-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        path = made ? made : "";
    }
    ~BenchFolder()
    {
        if (path.empty())
            return;
        (void)platform::removeFile(path + "/big");
        (void)platform::removeFile(path + "/index.zpr");
        (void)platform::removeFolder(path);
    }
    std::string path;
};

BenchFolder s_folder;

std::string benchFolder()
{
    return s_folder.path;
}

// Made once per run and kept in the page cache by the first pass over it.
const std::string& bigFile()
{
    static const std::string path = [] {
        const std::string file = benchFolder() + "/big";
        platform::File out;
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 7);
        bool ok = out.open(file, platform::OpenMode::Create);
        for (int64_t done = 0; ok && done < kBigFile; done += static_cast<int64_t>(block.size()))
            ok = out.write(block.data(), static_cast<int64_t>(block.size()));
        ok = out.close() && ok;
        return ok ? file : std::string();
    }();
    return path;
}

const std::string& indexFile()
{
    static const std::string path = [] {
        const std::string file = benchFolder() + "/index.zpr";
        auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
        auto entry = Orvantide::IPtr<BenchEntry>::adopt(new BenchEntry);
        FChunkArchive archive(stream.get());
        for (int32_t i = 0; i < kEntries; ++i)
            (void)archive.addObject(("Entry" + std::to_string(i)).c_str(), entry.get());
        const bool ok = archive.write(FChunkArchive::kZeph) &&
                        platform::writeFileReplacing(file, stream->getData(), stream->getSize());
        return ok ? file : std::string();
    }();
    return path;
}

void BM_FileRead_read1MB(benchmark::State& state)
{
    const std::string& path = bigFile();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int64_t total = 0;
        ssize_t n = 0;
        while ((n = ::read(fd, block.data(), block.size())) > 0)
            total += n;
        ::close(fd);
        if (total != kBigFile)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * kBigFile);
}

void bufferedRead(benchmark::State& state, int64_t request)
{
    const std::string& path = bigFile();
    std::vector<char> block(static_cast<size_t>(request));
    for (auto _ : state) {
        auto file = Orvantide::IPtr<FFileStream>::adopt(new FFileStream);
        if (!file->open(path, platform::OpenMode::Read)) {
            state.SkipWithError("cannot open");
            return;
        }
        auto buffered = Orvantide::IPtr<FBufferedStream>::adopt(new FBufferedStream(file.get(), 65536, false));
        int64_t total = 0;
        int64_t n = 0;
        while ((n = buffered->read(block.data(), request)) > 0)
            total += n;
        if (total != kBigFile)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * kBigFile);
}

void BM_FileRead_buffered4KB(benchmark::State& state)
{
    bufferedRead(state, 4096);
}

void BM_FileRead_buffered1MB(benchmark::State& state)
{
    bufferedRead(state, 1 << 20);
}

void BM_ChunkIndex_readFile(benchmark::State& state)
{
    const std::string& path = indexFile();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t n = 0;
        while ((n = ::read(fd, block.data(), block.size())) > 0)
            benchmark::DoNotOptimize(n);
        ::close(fd);
    }
}

void BM_ChunkIndex_ours(benchmark::State& state)
{
    const std::string& path = indexFile();
    for (auto _ : state) {
        auto file = Orvantide::IPtr<FFileStream>::adopt(new FFileStream);
        if (!file->open(path, platform::OpenMode::Read)) {
            state.SkipWithError("cannot open");
            return;
        }
        auto buffered = Orvantide::IPtr<FBufferedStream>::adopt(new FBufferedStream(file.get(), 65536, false));
        FChunkArchive archive(buffered.get());
        if (!archive.readIndex(FChunkArchive::kZeph) || archive.countEntries() != kEntries)
            state.SkipWithError("index not read");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

} // namespace

CM_REGISTER_CLASS(BenchEntry, 0)

BENCHMARK(BM_FileRead_read1MB)->Name("BM_FileRead/read_1MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileRead_buffered4KB)->Name("BM_FileRead/buffered_4KB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileRead_buffered1MB)->Name("BM_FileRead/buffered_1MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkIndex_readFile)->Name("BM_ChunkIndex/read_file")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkIndex_ours)->Name("BM_ChunkIndex/ours")->Unit(benchmark::kMillisecond);

}  // namespace filesio
