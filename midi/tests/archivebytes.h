#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmobject.h"
#include "foundation/stream/fmemorystream.h"

namespace miditestsupport {

// The object's binary archive form, as the MIDI tests compare and read it back.
inline std::vector<uint8_t> bytesOf(CmObject* object)
{
    FMemoryStream stream;
    {
        FObjectArchive archive(&stream, true);
        EXPECT_TRUE(archive.writeObject(object));
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.getSize()));
    stream.seek(0, FEndianStream::kSeekSet);
    EXPECT_EQ(stream.read(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    return bytes;
}

} // namespace miditestsupport
