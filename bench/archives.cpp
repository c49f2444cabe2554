// Opening a resource archive of 10,000 entries (100 folders of 100 small files).
//   BM_OpenArchive/read_file   the anchor: the archive file read whole with read()
//   BM_OpenArchive/ours        FResourceArchive::open: header, footer, directory, tree
//   BM_FindEntry/ours          one entry looked up by path in the opened tree
// Target: opening under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/archive/ffilearchivenode.h"
#include "files/archive/fresourcearchive.h"
#include "files/path/fnpath.h"
#include "platform/file.h"

#include "warmheap.h"

namespace archives {

namespace {

constexpr int32_t kFolders = 100;
constexpr int32_t kFilesPerFolder = 100;

struct Fixture {
    std::string folder;
    std::string archive;

    Fixture()
    {
        char pattern[] = "/tmp/ws-bench-archive-XXXXXX";
        folder = ::mkdtemp(pattern);
        ::setenv("TMPDIR", folder.c_str(), 1);
        const std::string source = folder + "/src";
        (void)platform::makeFolders(source);
        for (int32_t f = 0; f < kFolders; ++f) {
            const std::string sub = source + "/Folder " + std::to_string(f);
            (void)platform::makeFolders(sub);
            for (int32_t i = 0; i < kFilesPerFolder; ++i) {
                const std::string content = "entry " + std::to_string(f * kFilesPerFolder + i);
                (void)platform::writeFileReplacing(sub + "/Sample " + std::to_string(i) + ".wav", content.data(),
                                                   static_cast<int64_t>(content.size()));
            }
        }
        archive = folder + "/bench.orf";
        const FNPath path(archive.c_str(), FPath::kFile);
        FResourceArchive builder(&path);
        if (!builder.build(FNPath(source.c_str(), FPath::kFolder), FResourceArchive::kIncludeSubFolders, nullptr,
                           nullptr))
            std::abort();
    }
    ~Fixture() { (void)std::system(("rm -rf '" + folder + "'").c_str()); }
};

Fixture& fixture()
{
    static Fixture s_fixture;
    return s_fixture;
}

void BM_OpenArchive_readFile(benchmark::State& state)
{
    const std::string& path = fixture().archive;
    std::vector<char> buffer(static_cast<size_t>(platform::fileSize(path)));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_OpenArchive_readFile)->Name("BM_OpenArchive/read_file")->Unit(benchmark::kMillisecond);

void BM_OpenArchive_ours(benchmark::State& state)
{
    const FNPath path(fixture().archive.c_str(), FPath::kFile);
    for (auto _ : state) {
        FResourceArchive archive(&path);
        if (!archive.open())
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(archive.getRoot());
    }
    state.counters["entries"] = kFolders * kFilesPerFolder;
}
BENCHMARK(BM_OpenArchive_ours)->Name("BM_OpenArchive/ours")->Unit(benchmark::kMillisecond);

void BM_FindEntry_ours(benchmark::State& state)
{
    const FNPath path(fixture().archive.c_str(), FPath::kFile);
    FResourceArchive archive(&path);
    if (!archive.open())
        state.SkipWithError("open failed");
    const FPath entry("/Folder 99/Sample 99.wav", FPath::kFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(archive.findNode(entry));
}
BENCHMARK(BM_FindEntry_ours)->Name("BM_FindEntry/ours")->Unit(benchmark::kMicrosecond);

} // namespace

}  // namespace archives
