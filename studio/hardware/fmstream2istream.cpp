#include "studio/hardware/fmstream2istream.h"

using Orvantide::tresult;

FMStream2IStream::FMStream2IStream(FMemoryStream* stream) : m_stream(Orvantide::IPtr<FMemoryStream>::share(stream)) {}

tresult FMStream2IStream::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return Orvantide::answerInterface(iid, obj, static_cast<CmObject*>(this),
                                      {{Orvantide::FUnknown::iid, static_cast<Orvantide::IStream*>(&m_face)},
                                       {Orvantide::IStream::iid, static_cast<Orvantide::IStream*>(&m_face)}});
}

tresult FMStream2IStream::Face::read(void* buffer, uint32_t count, uint32_t* done)
{
    if (count == 0)
        return Orvantide::kResultOk;
    FMemoryStream* stream = m_owner.m_stream.get();
    const int64_t moved = buffer && stream ? stream->read(buffer, count) : 0;
    if (done)
        *done = static_cast<uint32_t>(moved > 0 ? moved : 0);
    return moved > 0 ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

tresult FMStream2IStream::Face::write(const void* buffer, uint32_t count, uint32_t* done)
{
    if (count == 0)
        return Orvantide::kResultOk;
    FMemoryStream* stream = m_owner.m_stream.get();
    const int64_t moved = buffer && stream ? stream->write(buffer, count) : 0;
    if (done)
        *done = static_cast<uint32_t>(moved > 0 ? moved : 0);
    return moved > 0 ? Orvantide::kResultOk : Orvantide::kResultFalse;
}

tresult FMStream2IStream::Face::seek(int64_t move, int32_t origin, uint64_t* position)
{
    FMemoryStream* stream = m_owner.m_stream.get();
    if (!stream || origin < 0 || origin > 2)
        return Orvantide::kInvalidArgument;
    const int64_t at = stream->seek(move, origin);
    if (at < 0)
        return Orvantide::kInvalidArgument;
    if (position)
        *position = static_cast<uint64_t>(at);
    return Orvantide::kResultOk;
}

tresult FMStream2IStream::Face::setSize(uint64_t size)
{
    FMemoryStream* stream = m_owner.m_stream.get();
    if (!stream || size > static_cast<uint64_t>(INT64_MAX))
        return Orvantide::kInvalidArgument;
    return stream->setSize(static_cast<int64_t>(size)) ? Orvantide::kResultOk : Orvantide::kResultFailed;
}

tresult FMStream2IStream::Face::copyTo(Orvantide::IStream*, uint64_t, uint64_t*, uint64_t*)
{
    return Orvantide::kNotImplemented;
}

tresult FMStream2IStream::Face::commit(uint32_t) { return Orvantide::kNotImplemented; }

tresult FMStream2IStream::Face::revert()
{
    if (FMemoryStream* stream = m_owner.m_stream.get())
        stream->rewind();
    return Orvantide::kResultOk;
}

tresult FMStream2IStream::Face::lockRegion(uint64_t, uint64_t, uint32_t) { return Orvantide::kNotImplemented; }

tresult FMStream2IStream::Face::unlockRegion(uint64_t, uint64_t, uint32_t) { return Orvantide::kNotImplemented; }

tresult FMStream2IStream::Face::stat(Orvantide::StreamStat* out, uint32_t flags)
{
    (void)flags;
    if (!out)
        return Orvantide::kNullPointer;
    *out = Orvantide::StreamStat{};
    if (FMemoryStream* stream = m_owner.m_stream.get())
        out->size = static_cast<uint64_t>(stream->getSize());
    return Orvantide::kResultOk;
}

tresult FMStream2IStream::Face::clone(Orvantide::IStream**) { return Orvantide::kNotImplemented; }
