#pragma once

#include <cstdint>

#include "studio/engine/zykoperator.h"

class ZykOpRewire;

// What the ReWire operator asks of its device (the mixer's ReWire device fills it).
// Configuration calls on the user-interface thread while the engine is suspended; driveAudio on an
// engine thread, never allocating.
class IZykRewireDevice {
public:
    virtual ~IZykRewireDevice() = default;
    virtual int32_t getRewireChannelCount() = 0;
    // Channels 2k and 2k + 1 form a stereo pair.
    virtual bool isPairLinked(int32_t pair) = 0;
    // Copies the operator's output buffers, pin after pin and speaker after speaker, into its flat
    // table of channel buffers.
    virtual void takeBuffers(ZykOpRewire& op) = 0;
    // Requests from the application only the channels somebody downstream wants.
    virtual void updateChannelRequests(ZykOpRewire& op) = 0;
    // Lets the application render one block into the taken buffers.
    virtual void driveAudio(ZykOpRewire& op, bool transportRunning) = 0;
    virtual void resizeBuffers(int32_t blockSize) = 0;
    virtual void setRewireSampleRate(double rate) = 0;
};

// Brings the audio of a ReWire application into the engine. It owns no audio: its output buffers
// are handed to the device as the application's channel buffers, and each block asks the device to
// let the application render. Each channel, or each stereo-linked pair, is one output pin, so the
// mixer routes every channel like a bus. The device is not owned.
// Threads: configuration while the engine is suspended; process on an engine thread.
class ZykOpRewire : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpRewire, ZykOperator)
public:
    ZykOpRewire() = default;
    ZykOpRewire(const char* name, IZykRewireDevice* device);
    ZykOpRewire(const ZykOpRewire& other);
    ZykOpRewire& operator=(const ZykOpRewire&) = delete;

    void setBlockSize(int32_t blockSize, int32_t sliceSize) override;
    void setSampleRate(double rate) override;
    void selectBufferSet(int32_t index) override;
    void assignBufferPointers() override;
    bool prepare(ABufferPool* pool) override;
    bool process() override;

    // Output pins from the device's channel layout (under an engine suspension).
    void configurePins();
    IZykRewireDevice* getDevice() const { return m_device; }
    // The pin and speaker position a flat channel maps to; false outside the pins.
    bool channelPosition(int32_t channel, int32_t& pin, int32_t& speaker) const;

private:
    IZykRewireDevice* m_device = nullptr;
};
