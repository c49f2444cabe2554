#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "studio/engine/iaudiopreviewer2.h"

class AudioStream;
class ZYKPreviewAudioChannel;
class ZYKPreviewer;
class ZYKRenderer;

// What the previewer needs of the mixer device, the transport and the file layer; the mixer fills
// it at start-up. User-interface thread.
class IZykPreviewHost {
public:
    virtual ~IZykPreviewHost() = default;
    virtual bool isMixerDisabled() = 0;
    // The preview channel for this previewer (taken from any other), stopping the transport when
    // asked; null when there is none.
    virtual ZYKPreviewAudioChannel* takePreviewChannel(ZYKPreviewer* previewer, bool stopTransport) = 0;
    virtual void returnPreviewChannel(ZYKPreviewer* previewer) = 0;
    virtual double getProjectRate() = 0;
    virtual void setPreloadMode(int32_t mode) = 0;
    virtual int64_t getTransportFrames() = 0;
    virtual void locateTransport(int64_t frames) = 0;
    virtual bool isTransportRunning() = 0;
    // The audio stream the file layer makes for an object (a path), or null.
    virtual Orvantide::IPtr<AudioStream> makeStream(Orvantide::FUnknown* object) = 0;
    // The mixer device's preview channel, for a component that records through it; null without.
    virtual ZYKPreviewAudioChannel* getPreviewChannel() { return nullptr; }
};

// The program's one previewer: plays, loops and scrubs audio outside the project through the
// mixer's preview channel. The end of playback arrives as a posted "Stop", so the previewer changes
// state only on the user-interface thread.
//
// Without the warp subsystem a clip cannot follow the project's tempo: sync to project is then
// cleared on open and the object plays unsynced.
class ZYKPreviewer : public CmObject, public Orvantide::IAudioPreviewer2 {
    CM_DECLARE_CLASS(ZYKPreviewer, CmObject)
public:
    enum Flags : uint16_t {
        kLoaded = 0x01,
        kScrubbing = 0x02,
        kLoop = 0x04,
        kPlaying = 0x10,
        kSyncToProject = 0x20,
        kSyncWhenOpened = 0x40,
    };

    explicit ZYKPreviewer(IZykPreviewHost* host = nullptr);
    ZYKPreviewer(const ZYKPreviewer&) = delete;
    ZYKPreviewer& operator=(const ZYKPreviewer&) = delete;
    ~ZYKPreviewer() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    // "Stop" closes.
    int32_t notify(FMessage& message) override;
    // From the mixer device: close.
    void update(CmObject* sender, int32_t message) override;

    void setHost(IZykPreviewHost* host) { m_host = host; }

    // --- the program's previewer, offered through the host classes: made on the first request for
    // Orvantide::IAudioPreviewer2 and kept until the program ends. A request for
    // Orvantide::IOfflineRecorder answers the program host's preview channel.
    static void registerHostClasses();
    // The host the program's previewer works with (the mixer gives it at start-up).
    static void setProgramHost(IZykPreviewHost* host);
    // Null until the first request made it.
    static ZYKPreviewer* getProgramPreviewer();
    static bool releaseProgramPreviewer();

    // --- Orvantide::IAudioPreviewer2
    bool open(Orvantide::FUnknown* object, int64_t start, int64_t length, bool atProjectRate) override;
    bool close() override;
    bool setPlaying(bool play) override;
    void setLoop(bool loop) override;
    int32_t getState() override;
    int64_t getPosition() override;
    void setPosition(int64_t position) override;
    int64_t getStart() override;
    int64_t getLength() override;
    float getVolume() override;
    void setVolume(float gain) override;
    double getSampleRate() override;
    bool startScrub(Orvantide::FUnknown* object, int64_t position) override;
    void setUserValue(int32_t value) override { m_userValue = value; }
    int32_t getUserValue() override { return m_userValue; }
    bool setSyncToProject(bool sync) override;

    uint16_t getFlags() const { return m_flags; }
    ZYKRenderer* getRenderer() const { return m_renderer.get(); }
    ZYKPreviewAudioChannel* getChannel() const { return m_channel; }

private:
    Orvantide::IPtr<ZYKRenderer> makeRenderer(Orvantide::FUnknown* object, int64_t start, int64_t length,
                                              bool atProjectRate);
    void releaseRenderer();
    void setFlag(uint16_t flag, bool on) { m_flags = on ? uint16_t(m_flags | flag) : uint16_t(m_flags & ~flag); }
    void announce() { changed(1); }

    IZykPreviewHost* m_host = nullptr;   // not owned
    Orvantide::IPtr<ZYKRenderer> m_renderer;
    ZYKPreviewAudioChannel* m_channel = nullptr;   // the mixer's; not owned
    uint16_t m_flags = 0;
    int32_t m_userValue = 0;
};
