#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/settings/fdefaultpool.h"
#include "project/audio/apluginaudiostream.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiobufferpool.h"

namespace pluginstream_test {

namespace {

// A plug-in's stream and access object, counting references and remembering what they were asked.
class FakeAccess : public Orvantide::IPlugAudioAccess {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return uint32_t(++refs); }
    uint32_t release() override { return uint32_t(--refs); }
    int32_t read(int32_t frames, void* buffer) override
    {
        const int64_t n = std::min<int64_t>(frames, int64_t(samples.size()) - position);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, samples.data() + position, size_t(n) * 2);
        position += n;
        return int32_t(n);
    }
    int32_t write(int32_t frames, const void*) override { return frames; }
    int64_t seek(int64_t frame) override { return position = frame; }
    int64_t getPosition() override { return position; }
    Orvantide::tresult close() override { return closeResult; }

    int32_t refs = 1;
    int64_t position = 0;
    std::vector<int16_t> samples = {10, 20, 30, 40};
    Orvantide::tresult closeResult = Orvantide::kResultOk;
};

class FakeStream : public Orvantide::IPlugAudioStream {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        return Orvantide::answerInterface(
            iid, obj, static_cast<Orvantide::FUnknown*>(this),
            {{Orvantide::IPlugAudioStream::iid, static_cast<IPlugAudioStream*>(this)}});
    }
    uint32_t addRef() override { return uint32_t(++refs); }
    uint32_t release() override { return uint32_t(--refs); }
    Orvantide::IPlugAudioAccess* open(int32_t mode) override
    {
        modes.push_back(mode);
        access.addRef();
        return &access;
    }

    int32_t refs = 1;
    std::vector<int32_t> modes;
    FakeAccess access;
};

} // namespace

TEST(PluginAudioStreams, ReadAForeignStreamAndBalanceTheirReferences)
{
    AudioBufferPool::createGlobal();
    FakeStream foreign;
    {
        auto adapter = Orvantide::IPtr<APluginAudioStream>::adopt(new APluginAudioStream);
        Orvantide::IAudioStreamAccessor* accessor = adapter->createAccessor(&foreign);
        ASSERT_NE(accessor, nullptr);
        EXPECT_EQ(foreign.refs, 2) << "the adapter keeps a reference on the stream it was given";
        EXPECT_EQ(foreign.modes, std::vector<int32_t>{1}) << "a write was asked for";
        EXPECT_EQ(foreign.access.refs, 2);
        EXPECT_EQ(accessor->getChannelCount(), 1) << "no foreign format: mono 16-bit";
        EXPECT_EQ(accessor->getSampleSize(), 16);
        int16_t out[4] = {};
        EXPECT_EQ(accessor->read(4, out), 4);
        EXPECT_EQ(out[3], 40);
        accessor->release();
        EXPECT_EQ(foreign.access.refs, 1) << "closing the accessor releases the access object";

        foreign.access.closeResult = Orvantide::kResultFailed;
        AudioAccessStream* handle = adapter->openAccess(AudioStream::kRead | AudioStream::kOthersRead);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(foreign.modes.back(), 0);
        EXPECT_FALSE(handle->close()) << "the foreign close failed";
        handle->releaseAccess();
    }
    EXPECT_EQ(foreign.refs, 1) << "the adapter gave back its reference";
    EXPECT_EQ(foreign.access.refs, 1);

    auto empty = Orvantide::IPtr<APluginAudioStream>::adopt(new APluginAudioStream);
    EXPECT_EQ(empty->openAccess(AudioStream::kRead), nullptr);
    EXPECT_EQ(empty->getFrameSize(), 2);
    void* creator = nullptr;
    ASSERT_EQ(empty->queryInterface(Orvantide::IPlugAudioStreamCreator::iid, &creator), Orvantide::kResultOk);
    static_cast<Orvantide::FUnknown*>(creator)->release();
    AudioBufferPool::destroyGlobal();
}

namespace {

// A module's object that answers nothing but the basic interface.
class PlainUnknown : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        return Orvantide::answerInterface(iid, obj, static_cast<Orvantide::FUnknown*>(this), {});
    }
    uint32_t addRef() override { return uint32_t(++refs); }
    uint32_t release() override { return uint32_t(--refs); }
    int32_t refs = 1;
};

} // namespace

TEST(PluginStreamRegistrations, WrapForeignStreamsAndOfferTheCreator)
{
    FDefaultPool pool;
    FComponentRegistry registry(&pool);
    APluginAudioStream::registerWrapper(registry);
    FakeStream foreign;
    {
        auto wrapped = Orvantide::IPtr<CmObject>::adopt(registry.wrapObject(&foreign));
        ASSERT_TRUE(wrapped);
        ASSERT_TRUE(wrapped->isA(APluginAudioStream::kClassName));
        auto* stream = static_cast<APluginAudioStream*>(wrapped.get());
        EXPECT_EQ(foreign.refs, 2) << "the stream holds the interface it asked for, the holder is gone";
        AudioAccessStream* handle = stream->openAccess(AudioStream::kRead);
        ASSERT_NE(handle, nullptr) << "the wrapped stream opens the foreign one";
        EXPECT_TRUE(handle->close());
        handle->releaseAccess();
    }
    EXPECT_EQ(foreign.refs, 1);
    PlainUnknown other;
    EXPECT_EQ(registry.wrapObject(&other), nullptr) << "no foreign stream interface";
    EXPECT_EQ(other.refs, 1);

    runStartupFunctions();
    Orvantide::FUnknown* made = createHostClassObject(Orvantide::IPlugAudioStreamCreator::iid);
    ASSERT_NE(made, nullptr);
    void* creator = nullptr;
    ASSERT_EQ(made->queryInterface(Orvantide::IPlugAudioStreamCreator::iid, &creator), Orvantide::kResultOk);
    EXPECT_EQ(creator, static_cast<void*>(made)) << "the host class answers the creator part";
    static_cast<Orvantide::FUnknown*>(creator)->release();
    made->release();
}

}  // namespace pluginstream_test
