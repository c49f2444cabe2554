#include "project/itrackchannel.h"

#include "foundation/object/cmobject.h"

const Orvantide::TUID ITrackChannel::iid = {0x70, 0x4E, 0xCC, 0x4E, 0xEE, 0x19, 0x48, 0x58,
                                            0xAB, 0xF0, 0x52, 0x30, 0xCC, 0x78, 0xD5, 0xC0};

ITrackChannel* trackChannelOf(CmObject* object)
{
    if (!object)
        return nullptr;
    void* face = nullptr;
    if (object->queryInterface(ITrackChannel::iid, &face) != Orvantide::kResultOk || !face)
        return nullptr;
    // The channel outlives the answer: the query's reference goes back at once.
    auto* channel = static_cast<ITrackChannel*>(face);
    channel->release();
    return channel;
}
