#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "studio/engine/export/iaudioexportprocessor.h"
#include "studio/engine/export/imixdown.h"

class AudioAccessor;
class TGTransport;
class ZYKChannel;
class ZYKMixerDevice;
class ZykChannelExporter;

// The mixdown host components create through the host-class registry: it renders one mixer channel
// over a range through a channel exporter and writes the blocks, as 32-bit float frames, into the
// accessor the component gave. No dialog and no file of the program's own.
//
// Threads: the setters and mixdown on the caller's (user-interface) thread; processBlock on the
// export bus's writer thread while mixdown waits for the render.
class PAudioMixdownHost : public CmObject, public IAudioExportProcessor, public Orvantide::IMixdown {
    CM_DECLARE_CLASS(PAudioMixdownHost, CmObject)
public:
    static constexpr const char* kProgressTitle = "QOZ Mixdown";
    static constexpr const char* kProgressInfo = "QOZ Properties";

    PAudioMixdownHost() = default;
    PAudioMixdownHost(const PAudioMixdownHost&) = delete;
    PAudioMixdownHost& operator=(const PAudioMixdownHost&) = delete;
    ~PAudioMixdownHost() override = default;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // --- Orvantide::IMixdown
    int32_t setChannel(Orvantide::FUnknown* channel) override;
    int32_t setEvent(Orvantide::FUnknown* event, int32_t index) override;
    int32_t setRange(double start, double length) override;
    int32_t setAccessor(Orvantide::FUnknown* accessor) override;
    // 1 also when the render failed or was cancelled: the accessor then holds no complete mix.
    int32_t mixdown(bool realTime, bool updateDisplay) override;

    // --- IAudioExportProcessor
    bool processBlock(int64_t first, int64_t end, float** channels, int32_t frames, ZykOpBus* bus) override;
    void finishExport(bool cancelled) override { (void)cancelled; }
    void getProgressTexts(std::string& title, std::string& info) override;
    UProgressHook* getProgressMonitor() override { return nullptr; }

    // The channel the settings name, or null.
    ZYKChannel* findChannel() const;
    double getStart() const { return m_start; }
    double getLength() const { return m_length; }

    // The mixer and transport the render runs under (defaults: the main mixer, the program's).
    void setMixer(ZYKMixerDevice* mixer) { m_mixer = mixer; }
    void setTransport(TGTransport* transport) { m_transport = transport; }
    // Called with the exporter just before it runs, for callers that complete its set-up.
    using ExporterSetup = void (*)(ZykChannelExporter& exporter, void* context);
    void setExporterSetup(ExporterSetup setup, void* context)
    {
        m_setup = setup;
        m_setupContext = context;
    }

    // Makes the host for the host-class registry; the creator is registered at start-up.
    static Orvantide::FUnknown* createInstance();
    static void registerHostClass();

private:
    Orvantide::IPtr<CmObject> m_channelObject;
    Orvantide::IPtr<Orvantide::FUnknown> m_event;
    int32_t m_eventIndex = 0;
    Orvantide::IPtr<Orvantide::FUnknown> m_accessor;
    double m_start = 0.0;
    double m_length = 0.0;
    std::vector<float> m_interleaved;   // writer thread only
    ZYKMixerDevice* m_mixer = nullptr;   // not owned
    TGTransport* m_transport = nullptr;   // not owned
    ExporterSetup m_setup = nullptr;
    void* m_setupContext = nullptr;
};
