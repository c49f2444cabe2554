// A stand-in for the REX loop library, for the tests of the loader and the decoder. Its "files" are
// little-endian records: "FREX", the nine info fields, the answers of REXCreate, REXGetInfo and
// REXStartPreview, the index of the slice whose record fails and the index of the slice whose
// rendering fails (-1: none), then per slice its pulse position and length. Slice i renders frame j
// as (i + 1) * 10000 + j on the left and the negative of that on the right.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct FakeLoop {
    int32_t info[9];
    int32_t createAnswer;
    int32_t infoAnswer;
    int32_t previewAnswer;
    int32_t failingSliceRecord;
    int32_t failingSliceRender;
    std::vector<int32_t> slices; // pulse position, length
};

int32_t s_live = 0;
int32_t s_deleted = 0;

int32_t field(const char* buffer, int32_t index)
{
    int32_t v = 0;
    std::memcpy(&v, buffer + 4 + 4 * index, 4);
    return v;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t Open()
{
    const char* refuse = std::getenv("FAKEREX_REFUSE_OPEN");
    return refuse && *refuse == '1' ? 0 : 1;
}

__attribute__((visibility("default"))) void Close() {}

__attribute__((visibility("default"))) int32_t REXCreate(intptr_t* handle, const char* buffer, int32_t size,
                                                         void*, void*)
{
    *handle = 0;
    if (size < 4 + 14 * 4 || std::memcmp(buffer, "FREX", 4) != 0)
        return 101;
    auto* loop = new FakeLoop;
    for (int i = 0; i < 9; ++i)
        loop->info[i] = field(buffer, i);
    loop->createAnswer = field(buffer, 9);
    loop->infoAnswer = field(buffer, 10);
    loop->previewAnswer = field(buffer, 11);
    loop->failingSliceRecord = field(buffer, 12);
    loop->failingSliceRender = field(buffer, 13);
    for (int32_t at = 14; 4 + 4 * at + 4 <= size; ++at)
        loop->slices.push_back(field(buffer, at));
    const int32_t answer = loop->createAnswer;
    if (answer != 1) {
        delete loop;
        return answer;
    }
    ++s_live;
    *handle = reinterpret_cast<intptr_t>(loop);
    return 1;
}

__attribute__((visibility("default"))) void REXDelete(intptr_t* handle)
{
    if (!handle || !*handle)
        return;
    delete reinterpret_cast<FakeLoop*>(*handle);
    *handle = 0;
    --s_live;
    ++s_deleted;
}

__attribute__((visibility("default"))) int32_t REXGetInfo(intptr_t handle, int32_t size, int32_t* info)
{
    auto* loop = reinterpret_cast<FakeLoop*>(handle);
    if (!loop || size != 36)
        return 101;
    if (loop->infoAnswer != 1)
        return loop->infoAnswer;
    std::memcpy(info, loop->info, 36);
    return 1;
}

__attribute__((visibility("default"))) int32_t REXGetInfoFromBuffer(int32_t, const char*, int32_t, int32_t*)
{
    return 101;
}

__attribute__((visibility("default"))) int32_t REXGetCreatorInfo(intptr_t, int32_t, void*)
{
    return 101;
}

__attribute__((visibility("default"))) int32_t REXGetSliceInfo(intptr_t handle, int32_t index, int32_t size,
                                                               int32_t* slice)
{
    auto* loop = reinterpret_cast<FakeLoop*>(handle);
    if (!loop || size != 8 || index < 0 || 2 * index + 1 >= static_cast<int32_t>(loop->slices.size()) ||
        index == loop->failingSliceRecord)
        return 101;
    slice[0] = loop->slices[static_cast<size_t>(2 * index)];
    slice[1] = loop->slices[static_cast<size_t>(2 * index + 1)];
    return 1;
}

__attribute__((visibility("default"))) int32_t REXSetOutputSampleRate(intptr_t, int32_t)
{
    return 1;
}

__attribute__((visibility("default"))) int32_t REXRenderSlice(intptr_t handle, int32_t index, int32_t frames,
                                                              float* buffers[2])
{
    auto* loop = reinterpret_cast<FakeLoop*>(handle);
    if (!loop || index == loop->failingSliceRender)
        return 101;
    for (int32_t j = 0; j < frames; ++j) {
        const float v = static_cast<float>((index + 1) * 10000 + j);
        buffers[0][j] = v;
        if (buffers[1])
            buffers[1][j] = -v;
    }
    return 1;
}

__attribute__((visibility("default"))) int32_t REXSetPreviewTempo(intptr_t, int32_t)
{
    return 1;
}

__attribute__((visibility("default"))) int32_t REXStartPreview(intptr_t handle)
{
    auto* loop = reinterpret_cast<FakeLoop*>(handle);
    return loop ? loop->previewAnswer : 101;
}

__attribute__((visibility("default"))) int32_t REXStopPreview(intptr_t handle)
{
    return handle ? 1 : 101;
}

#ifndef WS_FAKEREX_MISSING_ENTRY // the build that lacks an entry point
__attribute__((visibility("default"))) int32_t REXRenderPreviewBatch(intptr_t handle, int32_t frames,
                                                                     float* buffers[2])
{
    if (!handle)
        return 101;
    for (int32_t j = 0; j < frames; ++j) {
        buffers[0][j] = 0.5f;
        if (buffers[1])
            buffers[1][j] = -0.5f;
    }
    return 1;
}
#endif

// For the tests: loops alive and loops deleted so far.
__attribute__((visibility("default"))) int32_t FakeRexLiveLoops()
{
    return s_live;
}

__attribute__((visibility("default"))) int32_t FakeRexDeletedLoops()
{
    return s_deleted;
}

} // extern "C"

