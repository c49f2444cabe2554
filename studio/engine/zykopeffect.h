#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "studio/engine/zykoperator.h"
#include "studio/engine/zykprocesscontext.h"
#include "studio/pluginhost/zykprocessdata.h"

class IZykEffectController;
class ZykAudioComponent;
class ZykOpBus;

// Runs one plug-in instance as an operator. Its pins mirror the plug-in's audio buses; each block it
// hands the plug-in the pins' current buffers with the block's transport context, parameter changes
// and events, and guards it against denormal and non-finite samples (judged by a channel's last
// sample: cheap, and enough to keep the plug-in's recursions out of denormals). Audio inputs beyond
// the first that the plug-in marks auxiliary become side-chain buses the mixer can route into.
//
// Ownership: the plug-in and the controller by reference; side-chain buses are owned and are child
// nodes. Threads: configuration, side chains and plug-in set-up on the configuration thread while
// the engine is suspended; process and processEventsOnly on an engine thread, never allocating.
class ZykOpEffect : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpEffect, ZykOperator)
public:
    static constexpr int32_t kSideChainUIDBase = 4000000;
    static constexpr float kDenormalOffset = 1e-10f;

    explicit ZykOpEffect(const char* name = nullptr);
    ~ZykOpEffect() override;

    void setName(const char* text) override;
    void setBlockSize(int32_t blockSize, int32_t sliceSize) override;
    void setSampleRate(double rate) override;
    void suspend() override;
    void resume() override;
    void setEnabled(bool flag) override;
    void setProcessMode(int32_t mode) override;
    void flush() override;
    void start() override;
    void stop() override;
    bool process() override;
    void rename(CmObject* namedObject) override;
    bool prepare(ABufferPool* pool) override;
    void markChanged(int32_t bit) override;
    bool takeChanged(int32_t bit) override;
    void setInputSilent(int32_t bus) override { markChanged(bus); }
    bool isOutputSilent(int32_t bus) override { return takeChanged(bus); }
    bool checkArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                           const std::vector<const ASpeakerArrangement*>& outputs) override;
    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    const ASpeakerArrangement* getInputArrangement(int32_t pin) const override;
    int32_t getInnerOperator() override;
    ZykProcessNode* getInnerNode(int32_t index) override;
    int32_t getLatency() override;
    int32_t getTailSize() override;
    bool isExternalEffect() override;

    // Answers the number of side-chain buses made.
    virtual int32_t createSideChains();
    virtual void setPlugin(ZykAudioComponent* instance);
    // Delivers the block's events (and parameter changes) when no process ran since the last mark.
    virtual void processEventsOnly();
    virtual bool setPinArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                                    const std::vector<const ASpeakerArrangement*>& outputs);
    virtual void activateInputBus(int32_t index, bool state);
    virtual void connectSideChains();

    void setController(IZykEffectController* controller);
    void enableSideChain(bool flag);
    void removeSideChain();
    void adoptPluginArrangements();
    // Offline: processes caller arrays (main input and output channel counts of them) outside the graph.
    bool processBuffers(float** inputs, float** outputs, int32_t sampleCount, const ZykProcessContext* context);
    // The block's start in seconds: from the root's position while playing, from its running
    // sample counter otherwise; both include the time offset.
    double blockTime(double offsetSeconds) const;
    double streamTime(double offsetSeconds) const;
    // A new block: processEventsOnly delivers again unless process runs first.
    void markBlock() { ++m_processCounter; }
    // Sets the plug-in up when needed (or always with force); answers its acceptance.
    bool setupPlugin(bool force);

    ZykAudioComponent* getPlugin() const { return m_plugin.get(); }
    IZykEffectController* getController() const { return m_controller; }
    ZykOpBus* getSideChainBus() const { return m_sideChainBus; }
    int32_t getSideChainCount() const { return static_cast<int32_t>(m_sideChains.size()); }
    ZykOpBus* getSideChain(int32_t index) const;
    bool isSideChainEnabled() const { return m_sideChainEnabled; }
    uint32_t getPendingInputSilence() const { return m_pendingInputSilence; }
    uint32_t getOutputSilence() const { return m_outputSilence; }
    bool needsSetup() const { return m_needsSetup; }
    bool hasOwnEventPath() const { return m_hasOwnEventPath; }
    const ZykProcessData& getProcessData() const { return m_processData; }
    void setArrangementsLocked(bool flag) { m_arrangementsLocked = flag; }
    void setDisableWhileSuspended(bool flag) { m_disableWhileSuspended = flag; }
    void setHideInputArrangement(bool flag) { m_hideInputArrangement = flag; }

protected:
    // Steps shared with the external effect: the record's context, parameter changes and events.
    void prepareRecord();
    // Binds the pins' buffers (or, with withTables false, the pins alone) to the plug-in.
    bool bindPluginBuffers(bool withTables);
    void guardInputs(float* const* channels, int32_t count);
    void guardOutputs(float* const* channels, int32_t count);
    void finishBlock();
    // The plug-in's main buses on or off as the main pins carry channels.
    void activateMainBuses();

    Orvantide::IPtr<ZykAudioComponent> m_plugin;
    IZykEffectController* m_controller = nullptr;
    ZykProcessData m_processData;
    ZykProcessContext m_blockContext;
    ZykOpBus* m_sideChainBus = nullptr;
    std::vector<Orvantide::IPtr<ZykOpBus>> m_sideChains;
    std::vector<ZykAudioBusBuffers> m_inputBuses;
    std::vector<ZykAudioBusBuffers> m_outputBuses;
    uint32_t m_pendingInputSilence = 0;
    uint32_t m_outputSilence = 0;
    int32_t m_processCounter = 0;
    int32_t m_lastProcessCounter = 0;
    bool m_needsSetup = true;
    bool m_arrangementsLocked = false;
    bool m_sideChainEnabled = false;
    bool m_wasEnabled = false;
    bool m_disableWhileSuspended = false;
    bool m_hasOwnEventPath = false;
    bool m_hideInputArrangement = false;

private:
    bool applyArrangementLists(std::vector<ASpeakerArrangement>& inputs, std::vector<ASpeakerArrangement>& outputs);
};
