#include "project/audio/apluginaudiostream.h"

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/finitializer.h"
#include "project/audio/audioaccessor.h"

CM_REGISTER_CLASS(APluginAudioStream, 0)

// 33AB6D02 66DD441D 907AA966 0381DAE2
const Orvantide::TUID Orvantide::IPlugAudioStreamCreator::iid = {
    0x02, 0x6D, 0xAB, 0x33, 0xDD, 0x66, 0x1D, 0x44, 0x90, 0x7A, 0xA9, 0x66, 0x03, 0x81, 0xDA, 0xE2};
// C2B7896B 69A844D5 8F06E937 33A35FF7
const Orvantide::TUID Orvantide::IPlugAudioStream::iid = {0x6B, 0x89, 0xB7, 0xC2, 0xA8, 0x69, 0xD5, 0x44,
                                                          0x8F, 0x06, 0xE9, 0x37, 0x33, 0xA3, 0x5F, 0xF7};

namespace {

bool registerPluginStreamWrapper()
{
    APluginAudioStream::registerWrapper(FComponentRegistry::global());
    return true;
}

void registerPluginStreamCreator()
{
    (void)registerHostClass(FUID(Orvantide::IPlugAudioStreamCreator::iid),
                            &APluginAudioStream::createStreamCreator);
}

const FInitializer s_pluginStreamWrapper(&registerPluginStreamWrapper, "PlugAudioAccessStream");
[[maybe_unused]] const int32_t s_pluginStreamCreatorToken =
    registerStartupFunction(0, &registerPluginStreamCreator);

} // namespace

APluginAudioStream::APluginAudioStream(Orvantide::FUnknown* foreignStream) : m_foreign(foreignStream) {}

void APluginAudioStream::registerWrapper(FComponentRegistry& registry)
{
    registry.registerWrapperById(FUID(Orvantide::IPlugAudioStream::iid), &wrapForeignStream);
}

CmObject* APluginAudioStream::wrapForeignStream(CmDelegatingUnknown* holder, FComponentDescription* entry)
{
    (void)entry;
    void* found = nullptr;
    if (holder == nullptr ||
        holder->queryInterface(Orvantide::IPlugAudioStream::iid, &found) != Orvantide::kResultOk ||
        found == nullptr)
        return nullptr;
    // The interface's reference passes to the stream; the holder goes with its caller.
    return new APluginAudioStream(static_cast<Orvantide::FUnknown*>(found));
}

Orvantide::FUnknown* APluginAudioStream::createStreamCreator()
{
    return static_cast<Orvantide::IPlugAudioStreamCreator*>(new APluginAudioStream);
}

APluginAudioStream::APluginAudioStream(const APluginAudioStream& other)
    : AudioStream(other), Orvantide::IPlugAudioStreamCreator(), m_foreign(other.m_foreign)
{
    if (m_foreign != nullptr)
        m_foreign->addRef();
}

APluginAudioStream::~APluginAudioStream()
{
    setForeign(nullptr);
}

void APluginAudioStream::setForeign(Orvantide::FUnknown* stream)
{
    if (m_foreign != nullptr)
        m_foreign->release();
    m_foreign = stream;
}

Orvantide::tresult APluginAudioStream::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IPlugAudioStreamCreator::iid,
                                    static_cast<Orvantide::IPlugAudioStreamCreator*>(this)}}))
        return Orvantide::kResultOk;
    return AudioStream::queryInterface(iid, obj);
}

AudioAccessStream* APluginAudioStream::openAccess(int32_t mode)
{
    if (m_foreign == nullptr)
        return nullptr;
    void* found = nullptr;
    if (m_foreign->queryInterface(Orvantide::IPlugAudioStream::iid, &found) != Orvantide::kResultOk ||
        found == nullptr)
        return nullptr;
    auto stream =
        Orvantide::IPtr<Orvantide::IPlugAudioStream>::adopt(static_cast<Orvantide::IPlugAudioStream*>(found));
    // The plug-in knows one flag in the low byte: 1 when a write is wanted.
    const int32_t foreignMode = (mode & ~0xFF) | ((mode & (kWrite | kOthersWrite)) != 0 ? 1 : 0);
    Orvantide::IPlugAudioAccess* access = stream->open(foreignMode);
    if (access == nullptr)
        return nullptr;
    return new PlugAudioAccessStream(this, access);
}

Orvantide::IPtr<Orvantide::IAudioStream> APluginAudioStream::foreignFormat() const
{
    void* found = nullptr;
    if (m_foreign == nullptr ||
        m_foreign->queryInterface(Orvantide::IAudioStream::iid, &found) != Orvantide::kResultOk)
        return {};
    return Orvantide::IPtr<Orvantide::IAudioStream>::adopt(static_cast<Orvantide::IAudioStream*>(found));
}

// Without a foreign format: an empty mono 16-bit signed stream.
int32_t APluginAudioStream::getFrameFormat()
{
    auto f = foreignFormat();
    return f ? f->getFrameFormat() : 0;
}
int32_t APluginAudioStream::getFrameSize()
{
    auto f = foreignFormat();
    return f ? f->getFrameSize() : 2;
}
int32_t APluginAudioStream::getByteOrder()
{
    auto f = foreignFormat();
    return f ? f->getByteOrder() : 0;
}
int32_t APluginAudioStream::getChannelCount()
{
    auto f = foreignFormat();
    return f ? f->getChannelCount() : 1;
}
double APluginAudioStream::getSampleRate()
{
    auto f = foreignFormat();
    return f ? f->getSampleRate() : 1.0;
}
int64_t APluginAudioStream::getFrameCount()
{
    auto f = foreignFormat();
    return f ? f->getFrameCount() : 0;
}
int32_t APluginAudioStream::getSampleFormat()
{
    auto f = foreignFormat();
    return f ? f->getSampleFormat() : 1;
}
int32_t APluginAudioStream::getSampleSize()
{
    auto f = foreignFormat();
    return f ? f->getSampleSize() : 16;
}

Orvantide::IAudioStreamAccessor* APluginAudioStream::createAccessor(Orvantide::FUnknown* foreignStream)
{
    // Held with a reference of our own: the destructor releases what it keeps.
    if (foreignStream != nullptr)
        foreignStream->addRef();
    setForeign(foreignStream);
    AudioAccessStream* handle = openAccess(kWrite | kOthersWrite);
    if (handle == nullptr)
        return nullptr;
    // The accessor's reference on this stream keeps it alive as long as the plug-in uses it.
    return new AudioAccessor(handle, true, true);
}

PlugAudioAccessStream::PlugAudioAccessStream(APluginAudioStream* owner, Orvantide::IPlugAudioAccess* access)
    : AudioAccessStream(owner), m_access(access)
{
}

PlugAudioAccessStream::~PlugAudioAccessStream()
{
    m_access->release();
}
