#include "studio/pluginhost/sdk/zykbuffers.h"

#include <cstdlib>

namespace Orvantide::Zyk {

namespace {
// The record's tables are plain zero-filled blocks (calloc/free): the record is shared with the
// plug-in as it is, so it holds bare pointers.
bool zykMakeBusArray(IComponent* component, int32_t direction, int32_t count, ZykBusBuffers*& out)
{
    if (count <= 0)
        return true;
    out = static_cast<ZykBusBuffers*>(std::calloc(size_t(count), sizeof(ZykBusBuffers)));
    if (!out)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        ZykBusDescription info;
        if (component->getBusInfo(kMediaAudio, direction, i, &info) != kResultOk)
            continue;
        // A plug-in's count is not trusted: 2^31 or negative channels would be a wild allocation.
        const int32_t channels = info.channelCount >= 0 && info.channelCount <= kMaxBusChannels ? info.channelCount : 0;
        if (channels > 0) {
            out[i].channels = static_cast<float**>(std::calloc(size_t(channels), sizeof(float*)));
            if (!out[i].channels)
                return false;
        }
        out[i].channelCount = channels;
    }
    return true;
}

void zykFreeBusArray(ZykBusBuffers*& array, int32_t count)
{
    if (array) {
        for (int32_t i = 0; i < count; ++i)
            std::free(array[i].channels);
        std::free(array);
    }
    array = nullptr;
}
} // namespace

bool zykPrepareBuffers(ZykProcessData& data, IComponent* component)
{
    zykReleaseBuffers(data);
    if (!component)
        return true;
    // Beyond any real plug-in; a count like 2^31 is taken as none.
    constexpr int32_t kZykMaxBuses = 256;
    int32_t inputs = component->getBusCount(kMediaAudio, kDirectionInput);
    int32_t outputs = component->getBusCount(kMediaAudio, kDirectionOutput);
    inputs = inputs > 0 && inputs <= kZykMaxBuses ? inputs : 0;
    outputs = outputs > 0 && outputs <= kZykMaxBuses ? outputs : 0;
    data.inputBusCount = inputs;
    data.outputBusCount = outputs;
    if (zykMakeBusArray(component, kDirectionInput, inputs, data.inputs) &&
        zykMakeBusArray(component, kDirectionOutput, outputs, data.outputs))
        return true;
    zykReleaseBuffers(data);
    return false;
}

void zykReleaseBuffers(ZykProcessData& data)
{
    zykFreeBusArray(data.inputs, data.inputBusCount);
    zykFreeBusArray(data.outputs, data.outputBusCount);
    data.inputBusCount = 0;
    data.outputBusCount = 0;
}

} // namespace Orvantide::Zyk
