// The stream player's rings: write and fillBuffers alternating on one thread in blocks of 512 stereo
// frames (never a wait), against memcpy of the same bytes in and out in the same run. Target: at
// least 50 M frames/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "project/audio/iaudiostreamplayerhost.h"
#include "project/audio/zykaudiostreamplayer.h"

namespace streamplayer_bench {

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kChannels = 2;

class BenchPlayerHost : public IAudioStreamPlayerHost {
public:
    CmObject* getNotifier() override { return nullptr; }
    float getMonoGain() override { return 0.5f; }
    int64_t getOutputLatency() override { return 0; }
    double getSampleRate() override { return 44100.0; }
    int32_t getBlockSize() override { return 0; }
    bool addStreamTrack(ZYKAudioStreamPlayer* player) override
    {
        (void)player;
        return true;
    }
    void removeStreamTrack(ZYKAudioStreamPlayer* player) override { (void)player; }
    void suspendEngine() override {}
    void setPlaybackStream(ZYKAudioStreamPlayer* player) override { (void)player; }
    void requestResume() override {}
};

} // namespace

static void BM_StreamPlayerRing_ours(benchmark::State& state)
{
    BenchPlayerHost host;
    ZYKAudioStreamPlayer::setHost(&host);
    {
        auto player = Orvantide::IPtr<ZYKAudioStreamPlayer>::adopt(new ZYKAudioStreamPlayer(kChannels));
        (void)player->openAccess(AudioStream::kWrite);
        std::vector<float> input(size_t(kBlock) * kChannels, 0.25f);
        std::vector<float> left(kBlock), right(kBlock);
        float* outs[kChannels] = {left.data(), right.data()};
        int64_t at = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(player->write(kBlock, input.data()));
            benchmark::DoNotOptimize(player->fillBuffers(at, at + kBlock, kChannels, outs));
            at += kBlock;
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kBlock);
        player->stop();
        (void)player->close();
    }
    ZYKAudioStreamPlayer::setHost(nullptr);
}
BENCHMARK(BM_StreamPlayerRing_ours);

// The same bytes copied in (interleaved block into a buffer) and out (into the two outputs).
static void BM_StreamPlayerRing_memcpyAnchor(benchmark::State& state)
{
    std::vector<float> input(size_t(kBlock) * kChannels, 0.25f);
    std::vector<float> middle(size_t(kBlock) * kChannels);
    std::vector<float> left(kBlock), right(kBlock);
    for (auto _ : state) {
        std::memcpy(middle.data(), input.data(), middle.size() * sizeof(float));
        std::memcpy(left.data(), middle.data(), kBlock * sizeof(float));
        std::memcpy(right.data(), middle.data() + kBlock, kBlock * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_StreamPlayerRing_memcpyAnchor);

} // namespace streamplayer_bench
