#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sinestream.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audiomemorystream.h"

namespace audiocluster {

// Reading a cluster of 1000 segments against reading one segment of the same length (1 024 000
// stereo float frames, blocks of 4096, the cluster's own format). Target: at most 1.5x the time.
namespace {

constexpr int32_t kSegments = 1000;
constexpr int32_t kSegmentFrames = 1024;
constexpr int32_t kFrames = kSegments * kSegmentFrames;
constexpr int32_t kBlock = 4096;

AudioMemoryStream& source()
{
    static AudioMemoryStream* s_source = makeSineStream(kFrames);
    return *s_source;
}

void readWhole(benchmark::State& state, AudioCluster& cluster)
{
    AudioBufferPool::createGlobal();
    AudioAccessStream* handle = cluster.openAccess(AudioStream::kRead);
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        handle->seek(0);
        for (int32_t at = 0; at < kFrames; at += kBlock)
            benchmark::DoNotOptimize(handle->read(kBlock, out.data()));
        benchmark::ClobberMemory();
    }
    (void)handle->close();
    handle->releaseAccess();
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrames * 8);
}

void BM_AudioCluster_ThousandSegments(benchmark::State& state)
{
    AudioCluster cluster;
    // Segments out of order in the source, so that every one seeks.
    for (int32_t i = 0; i < kSegments; ++i)
        cluster.appendSegment(&source(), int64_t((i * 7) % kSegments) * kSegmentFrames, kSegmentFrames);
    readWhole(state, cluster);
}

void BM_AudioCluster_OneSegmentAnchor(benchmark::State& state)
{
    AudioCluster cluster(&source());
    readWhole(state, cluster);
}

} // namespace

BENCHMARK(BM_AudioCluster_ThousandSegments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioCluster_OneSegmentAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace audiocluster
