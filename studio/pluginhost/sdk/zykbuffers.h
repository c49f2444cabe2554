#pragma once

#include "studio/pluginhost/sdk/zykinterfaces.h"

namespace Orvantide::Zyk {

// Host side: the per-bus channel tables of a process record, sized by the component's audio buses.
// Earlier tables are freed first; a bus whose description fails keeps an empty entry, and a channel
// count outside 0..kMaxBusChannels is taken as 0. False when a table cannot be made (the record is
// then left without buffers). Not on the block thread.
constexpr int32_t kMaxBusChannels = 64;
bool zykPrepareBuffers(ZykProcessData& data, IComponent* component);
// Frees every channel table and both bus arrays; the counts become 0.
void zykReleaseBuffers(ZykProcessData& data);

} // namespace Orvantide::Zyk
