// The clip's plug-in face, Orvantide::IAudioClip.
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "project/audio/audiocluster.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/paudioimage.h"
#include "project/pprojectedit.h"
#include "studio/devices/audiostream.h"

namespace Orvantide {
const TUID IAudioClip::iid = {0x90, 0xE9, 0x1E, 0xCB, 0x4F, 0xBC, 0xC7, 0x40,
                              0xA0, 0xE0, 0x1D, 0x1E, 0xE7, 0x55, 0x1F, 0x55};
} // namespace Orvantide

namespace {

constexpr Orvantide::tresult kClipFaceUnexpected = static_cast<Orvantide::tresult>(0x8000FFFFu);

Orvantide::FUnknown* createClipFace()
{
    return (new PAudioClip)->getClipInterface();
}

void registerClipClass()
{
    (void)registerHostClass(FUID(Orvantide::IAudioClip::iid), &createClipFace);
}

const int32_t s_clipClass = registerStartupFunction(0, &registerClipClass);

// The audio stream behind a source: the object itself, or what its IAudioStream face belongs to.
AudioStream* streamOfSource(Orvantide::FUnknown* source)
{
    if (!source)
        return nullptr;
    if (AudioStream* stream = AudioStream::fromInterface(source))
        return stream;
    void* face = nullptr;
    if (source->queryInterface(Orvantide::IAudioStream::iid, &face) != Orvantide::kResultOk || !face)
        return nullptr;
    auto* unknown = static_cast<Orvantide::FUnknown*>(face);
    AudioStream* stream = AudioStream::fromInterface(unknown);
    unknown->release();
    return stream;
}

} // namespace

Orvantide::tresult PAudioClip::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IAudioClip::iid, &m_clipFace}}))
        return Orvantide::kResultOk;
    return PMediaDescriptor::queryInterface(iid, obj);
}

Orvantide::tresult PAudioClip::ClipFace::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return m_clip.queryInterface(iid, obj);
}

uint32_t PAudioClip::ClipFace::addRef()
{
    return m_clip.addRef();
}

uint32_t PAudioClip::ClipFace::release()
{
    return m_clip.release();
}

Orvantide::IAudioStream* PAudioClip::ClipFace::getAudioStream()
{
    AudioCluster* cluster = m_clip.getCluster();
    return cluster ? static_cast<Orvantide::IAudioStream*>(cluster) : nullptr;
}

bool PAudioClip::ClipFace::setAudioStream(Orvantide::FUnknown* source)
{
    // Replacing the clip's audio belongs to the clip's file operations, which are not built yet:
    // until then a usable stream is refused like an unusable one, and the clip keeps its audio.
    (void)streamOfSource(source);
    return false;
}

Orvantide::FUnknown* PAudioClip::ClipFace::getAudioImage()
{
    PAudioImage* image = m_clip.getAudioImage(false);
    return image ? static_cast<Orvantide::IAudioImage*>(image) : nullptr;
}

double PAudioClip::ClipFace::getTempo()
{
    return m_clip.getTempo();
}

void PAudioClip::ClipFace::setTempo(double tempo)
{
    (void)m_clip.setTempo(tempo);
}

bool PAudioClip::ClipFace::getSignature(int32_t* numerator, int32_t* denominator)
{
    int32_t n = 4, d = 4;
    const bool found = m_clip.getSignature(n, d);
    if (numerator)
        *numerator = n;
    if (denominator)
        *denominator = d;
    return found;
}

void PAudioClip::ClipFace::setSignature(int32_t numerator, int32_t denominator)
{
    (void)m_clip.setSignature(numerator, denominator);
}

Orvantide::tresult PAudioClip::ClipFace::replaceRange(int64_t start, int64_t frames, int64_t insertedFrames,
                                                      Orvantide::FUnknown* stream,
                                                      Orvantide::FUnknown* projectEdit)
{
    if (!PProjectEdit::openEditOf(projectEdit) || !streamOfSource(stream))
        return Orvantide::kInvalidArgument;
    if (start < 0 || frames < 0 || insertedFrames < 0)
        return Orvantide::kInvalidArgument;
    // The replace command that executes is the audio edit functions'; until they are built the
    // request is refused rather than recorded as an edit that does nothing.
    return kClipFaceUnexpected;
}
