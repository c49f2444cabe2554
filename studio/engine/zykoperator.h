#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/zykconnectionarrangement.h"
#include "studio/engine/zykprocessnode.h"

class ABufferPool;
class FObjectArchiveBase;
class ZykProcessRoot;
class ZykProcessUnit;

// The base of every operator: the small processing elements of a unit's chain. An operator has
// input and output pins (pin 0 is the main one), each a speaker arrangement with one connection per
// speaker, and per buffer set the tables of channel buffers that process reads and writes.
//
// Buffers are never owned by the tables: an input points at its source's output buffer, an output
// at its own input (in place), at a buffer its destination offers, or at one of the unit's pool.
// An entry nothing fills points at the shared silent buffer (inputs) or the shared scratch buffer
// (outputs), never at null.
//
// Threads: pins, connections, tables and prepare on the configuration thread while the root is
// suspended; process on the block thread or a worker, touching only the tables.
class ZykOperator : public ZykProcessNode {
    CM_DECLARE_CLASS(ZykOperator, ZykProcessNode)
public:
    explicit ZykOperator(const char* name = nullptr);
    ~ZykOperator() override;

    void setRoot(ZykProcessNode* topNode) override;
    void setBlockSize(int32_t blockSize, int32_t sliceSize) override;
    void setSampleRate(double rate) override;
    void setBufferSetCount(int32_t count) override;
    void selectBufferSet(int32_t index) override;
    bool process() override { return true; }
    // Old files hold one device-node record for an operator: it is read and dropped.
    bool readObject(FObjectArchiveBase& archive) override;

    virtual void rename(CmObject* namedObject) { (void)namedObject; }
    // Wires the current set's tables to the peers and takes output buffers from the pool (which
    // may be null: outputs then share the scratch buffer).
    virtual bool prepare(ABufferPool* pool);
    virtual void markChanged(int32_t bit) { (void)bit; }
    virtual bool takeChanged(int32_t bit) { (void)bit; return false; }
    // Silence flags: the chain tells an operator that an input bus carries nothing in the next
    // block, and asks whether it left an output bus silent in the last one (plug-ins may say so).
    virtual void setInputSilent(int32_t bus) { (void)bus; }
    virtual bool isOutputSilent(int32_t bus) { (void)bus; return false; }
    // The first element of each list, or an empty arrangement, to configureArrangements.
    virtual bool checkArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                                   const std::vector<const ASpeakerArrangement*>& outputs);
    virtual bool configureArrangements(const ASpeakerArrangement& input,
                                       const ASpeakerArrangement& output);
    // Null outside the pins.
    virtual const ASpeakerArrangement* getInputArrangement(int32_t pin) const;
    virtual const ASpeakerArrangement* getOutputArrangement(int32_t pin) const;
    virtual bool isInputWanted(int32_t pin, int32_t speaker) { (void)pin; (void)speaker; return true; }
    virtual bool isOutputLive(int32_t pin, int32_t speaker) { (void)pin; (void)speaker; return true; }
    virtual float* offerInputBuffer(int32_t pin, int32_t speaker) { (void)pin; (void)speaker; return nullptr; }
    // Never null: the silent buffer for a missing entry or speaker.
    virtual float* getOutputBuffer(int32_t pin, int32_t speaker);
    virtual int32_t getInnerOperator() { return 0; }
    virtual ZykProcessNode* getInnerNode(int32_t key) { (void)key; return nullptr; }
    virtual int32_t getLatency() { return 0; }
    virtual int32_t getTailSize() { return 0; }
    virtual void setTimeOffset(double samples);
    virtual void setUseRootOffset(bool flag);
    virtual bool usesRootOffset() const { return m_useRootOffset; }
    virtual bool childrenReady();
    virtual bool isExternalEffect() { return false; }
    virtual void releaseBufferSets();
    virtual void buildBufferTables();
    virtual void assignBufferPointers();
    virtual void setInputArrangement(int32_t pin, const ASpeakerArrangement& arrangement);
    virtual void setOutputArrangement(int32_t pin, const ASpeakerArrangement& arrangement);

    void setInputPinCount(int32_t count);
    void setOutputPinCount(int32_t count);
    void clearInputPin(int32_t index);
    void clearOutputPin(int32_t index);
    int32_t getInputPinCount() const { return static_cast<int32_t>(m_inputPins.size()); }
    int32_t getOutputPinCount() const { return static_cast<int32_t>(m_outputPins.size()); }
    ZykConnectionArrangement* getInputPin(int32_t pin) const;
    ZykConnectionArrangement* getOutputPin(int32_t pin) const;
    int32_t inputChannelCount(int32_t pin) const;
    int32_t outputChannelCount(int32_t pin) const;
    ZykSpeakerConnection* inputConnection(int32_t pin, int32_t speaker);
    ZykSpeakerConnection* outputConnection(int32_t pin, int32_t speaker);
    // False when either side lacks the pin or the speaker; nothing changes then.
    bool connectInput(ZykOperator* source, int32_t sourcePin, int32_t sourceSpeaker, int32_t pin,
                      int32_t speaker);
    bool connectOutput(ZykOperator* destination, int32_t destinationPin, int32_t destinationSpeaker,
                       int32_t pin, int32_t speaker);
    void disconnectInput(int32_t pin, int32_t speaker);
    void disconnectOutput(int32_t pin, int32_t speaker);
    void disconnectInputPin(int32_t pin);
    void disconnectOutputPin(int32_t pin);
    bool isInputLive(int32_t pin, int32_t speaker);
    bool isOutputWanted(int32_t pin, int32_t speaker);
    // Adds the next free speaker type, keeping the connections; answers the new type.
    int32_t addInputSpeaker(int32_t pin);
    int32_t addOutputSpeaker(int32_t pin);
    ZykProcessUnit* getProcessUnit() const;

    ZykProcessRoot* getRoot() const { return m_root; }
    double getTimeOffset() const { return m_timeOffset; }
    int32_t getMainInputChannels() const { return m_mainInputChannels; }
    int32_t getMainOutputChannels() const { return m_mainOutputChannels; }
    // The current set's tables; valid only after setBufferSetCount built them.
    float* inputBuffer(int32_t pin, int32_t channel) const { return m_inputs[static_cast<size_t>(pin)][channel]; }
    float* outputBuffer(int32_t pin, int32_t channel) const { return m_outputs[static_cast<size_t>(pin)][channel]; }
    float** inputTable(int32_t pin) const { return m_inputs[static_cast<size_t>(pin)]; }
    float** outputTable(int32_t pin) const { return m_outputs[static_cast<size_t>(pin)]; }
    // The output table of a pin in any buffer set; null when missing.
    float** outputTableOfSet(int32_t set, int32_t pin) const;
    uint8_t* inputLiveFlags(int32_t pin) const;
    uint8_t* outputWantedFlags(int32_t pin) const;
    bool inputLive(int32_t pin, int32_t channel) const { return m_inputChannelLive[static_cast<size_t>(pin)][static_cast<size_t>(channel)] != 0; }
    bool outputWanted(int32_t pin, int32_t channel) const { return m_outputChannelWanted[static_cast<size_t>(pin)][static_cast<size_t>(channel)] != 0; }
    // For owners that wire an operator themselves (the current set).
    void setInputEntry(int32_t pin, int32_t channel, float* buffer, bool live);
    void setOutputEntry(int32_t pin, int32_t channel, float* buffer, bool wanted);

    // The engine's shared buffers (see ZykProcessRoot).
    static float* silentBuffer();
    static float* scratchBuffer();

protected:
    // The configuration and the pins' speakers, without connections or buffer tables.
    ZykOperator(const ZykOperator& other, CopyConfiguration tag);

    using Tables = std::vector<std::vector<std::vector<float*>>>;   // [set][pin][channel]

    // Sizes a byte array for a channel count: rounded down to 4, plus 4, the first bytes cleared.
    static void sizeFlags(std::vector<uint8_t>& flags, int32_t channels);
    void resizeTables(Tables& sets, int32_t pinCount);
    void freePinEntries(Tables& sets, int32_t pin);

    ZykProcessRoot* m_root = nullptr;
    double m_timeOffset = 0.0;
    std::vector<std::vector<uint8_t>> m_inputChannelLive;
    std::vector<std::vector<uint8_t>> m_outputChannelWanted;
    std::vector<float**> m_inputs;
    std::vector<float**> m_outputs;
    Tables m_inputSets;
    Tables m_outputSets;
    std::vector<std::unique_ptr<ZykConnectionArrangement>> m_inputPins;
    std::vector<std::unique_ptr<ZykConnectionArrangement>> m_outputPins;
    int32_t m_mainInputChannels = 0;
    int32_t m_mainOutputChannels = 0;
    bool m_useRootOffset = false;
};

// The operator behind a node, or null.
inline ZykOperator* asOperator(ZykProcessNode* node)
{
    return node && node->isA(ZykOperator::kClassName) ? static_cast<ZykOperator*>(node) : nullptr;
}
