#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "studio/pluginhost/sdk/zykinterfaces.h"

// The plug-in side of the interface: reference counting and interface look-up, the host context and
// the peer connection, buses of a processor, its processing set-up, and the parameters of an edit
// controller. A processor derives from AudioEffect, an edit controller from EditController, and
// overrides what differs. Modules link these from the pluginsdk library.

namespace Orvantide {

class CListElement {
public:
    virtual ~CListElement() = default;
    CListElement* next = nullptr;
    CListElement* previous = nullptr;
};

// Owns its elements.
class CLinkedList {
public:
    CLinkedList() = default;
    CLinkedList(const CLinkedList&) = delete;
    CLinkedList& operator=(const CLinkedList&) = delete;
    virtual ~CLinkedList() { removeAll(); }

    CListElement* append(std::unique_ptr<CListElement> element);
    // Null when the list is shorter than index + 1.
    CListElement* at(int32_t index) const;
    int32_t count() const { return m_count; }
    void removeAll();

private:
    CListElement* m_first = nullptr;
    int32_t m_count = 0;
};

class CArrayElement {
public:
    virtual ~CArrayElement() = default;
};

// Owns its elements; grows by a fixed step.
class CArray {
public:
    // Capacities beyond this many elements are refused like a failed allocation.
    static constexpr int64_t kMaxCapacity = int64_t(1) << 24;

    explicit CArray(int32_t step) : m_step(step > 0 ? step : 1) {}
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    virtual ~CArray() { removeAll(); }

    // n <= 0 frees the block; otherwise room for (n / step + 1) * step. False (old block kept) when
    // that cannot be had.
    bool resize(int32_t n);
    // False (the element is destroyed) when there is no room.
    bool add(std::unique_ptr<CArrayElement> element);
    CArrayElement* at(int32_t index) const;
    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    void removeAll();

private:
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_step;
    CArrayElement** m_block = nullptr;
};

namespace Zyk {

// Objects of the base classes alive in this module.
int32_t liveObjectCount();

class Bus : public CListElement {
public:
    Bus(const char16_t* name, int32_t busType, int32_t flags);
    // Fills name, bus type and flags (and the channel count in the kinds below).
    virtual bool getInfo(ZykBusDescription& info);

    ZykText name = {};
    int32_t busType = kBusMain;
    int32_t flags = 0;
    bool active = false;
};

class AudioBus : public Bus {
public:
    AudioBus(const char16_t* name, ZykSpeakerArrangement arrangement, int32_t busType, int32_t flags)
        : Bus(name, busType, flags), arrangement(arrangement) {}
    bool getInfo(ZykBusDescription& info) override;

    ZykSpeakerArrangement arrangement;
};

class EventBus : public Bus {
public:
    EventBus(const char16_t* name, int32_t channelCount, int32_t busType, int32_t flags)
        : Bus(name, busType, flags), channelCount(channelCount) {}
    bool getInfo(ZykBusDescription& info) override;

    int32_t channelCount;
};

class BusList : public CLinkedList {
public:
    BusList(int32_t mediaType, int32_t direction) : mediaType(mediaType), direction(direction) {}
    Bus* bus(int32_t index) const { return static_cast<Bus*>(at(index)); }

    const int32_t mediaType;
    const int32_t direction;
};

// Reference count, host context and peer connection point.
class ComponentBase : public IPluginBase, public IConnectionPoint {
public:
    ComponentBase();
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;
    virtual ~ComponentBase();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // Refused (kResultFalse) while a context is held.
    tresult initialize(FUnknown* context) override;
    // Releases the context and disconnects from the peer.
    tresult terminate() override;

    // A "TextMessage" with its "Text" attribute, as 8-bit text.
    virtual tresult receiveText(const char* text);

    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;

    FUnknown* hostContext() const { return m_context; }
    IConnectionPoint* peer() const { return m_peer; }

private:
    std::atomic<int32_t> m_refCount{1};
    FUnknown* m_context = nullptr;
    IConnectionPoint* m_peer = nullptr;
};

// A processing component with its four bus lists.
class Component : public ComponentBase, public IComponent {
public:
    Component();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override { return ComponentBase::addRef(); }
    uint32_t release() override { return ComponentBase::release(); }
    tresult initialize(FUnknown* context) override { return ComponentBase::initialize(context); }
    // Empties the bus lists first.
    tresult terminate() override;

    tresult getControllerClassId(uint8_t* classId) override;
    tresult reservedComponent6(int32_t) override { return kNotImplemented; }
    int32_t getBusCount(int32_t mediaType, int32_t direction) override;
    tresult getBusInfo(int32_t mediaType, int32_t direction, int32_t index, ZykBusDescription* bus) override;
    tresult reservedComponent9(void*, void*, int32_t) override { return kNotImplemented; }
    tresult activateBus(int32_t mediaType, int32_t direction, int32_t index, uint8_t state) override;
    tresult setActive(uint8_t) override { return kResultOk; }
    tresult setState(IBStream*) override { return kNotImplemented; }
    tresult getState(IBStream*) override { return kNotImplemented; }

    AudioBus* addAudioInput(const char16_t* name, ZykSpeakerArrangement arrangement, int32_t busType = kBusMain,
                            int32_t flags = 0);
    AudioBus* addAudioOutput(const char16_t* name, ZykSpeakerArrangement arrangement, int32_t busType = kBusMain,
                             int32_t flags = 0);
    EventBus* addEventInput(const char16_t* name, int32_t channelCount, int32_t busType = kBusMain, int32_t flags = 0);
    EventBus* addEventOutput(const char16_t* name, int32_t channelCount, int32_t busType = kBusMain, int32_t flags = 0);
    tresult removeAudioBuses();
    tresult removeEventBuses();
    tresult removeAllBuses();

    // Media type 0 or 1; direction 0 the inputs, any other the outputs. Null for other media types.
    BusList* busList(int32_t mediaType, int32_t direction);
    void setControllerClassId(const TUID classId);

protected:
    TUID m_controllerClass = {};
    BusList m_audioInputs{kMediaAudio, kDirectionInput};
    BusList m_audioOutputs{kMediaAudio, kDirectionOutput};
    BusList m_eventInputs{kMediaEvent, kDirectionInput};
    BusList m_eventOutputs{kMediaEvent, kDirectionOutput};
};

class AudioEffect : public Component, public IAudioProcessor {
public:
    AudioEffect();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override { return ComponentBase::addRef(); }
    uint32_t release() override { return ComponentBase::release(); }

    // Gives the buses in list order the arrangements given; buses beyond keep theirs.
    tresult setBusArrangements(ZykSpeakerArrangement* inputs, int32_t inputCount, ZykSpeakerArrangement* outputs,
                               int32_t outputCount) override;
    tresult getBusArrangement(int32_t direction, int32_t index, ZykSpeakerArrangement* arrangement) override;
    tresult canProcessSampleSize(int32_t sampleSize) override;
    uint32_t getLatencySamples() override { return 0; }
    // Refused (old set-up kept) for sample sizes other than 32-bit float.
    tresult setupProcessing(ZykProcessSetup* setup) override;
    tresult setProcessing(uint8_t) override { return kNotImplemented; }
    tresult process(ZykProcessData*) override { return kNotImplemented; }
    uint32_t getTailSamples() override { return 0; }

    const ZykProcessSetup& processSetup() const { return m_setup; }

protected:
    ZykProcessSetup m_setup;
};

class Parameter : public CArrayElement {
public:
    explicit Parameter(const ZykParameterInfo& info);

    // Step count 1: "On" above 0.5, else "Off"; otherwise the value with four decimals.
    virtual void toString(double normalized, char16_t* text) const; // 128 characters
    // True when the text holds one number.
    virtual bool fromString(const char16_t* text, double& normalized) const;
    virtual double toPlain(double normalized) const { return normalized; }
    virtual double toNormalized(double plain) const { return plain; }

    // Clamped to [0, 1]; false (nothing stored) when the value does not change.
    bool setNormalized(double value);
    double getNormalized() const { return m_value; }
    const ZykParameterInfo& info() const { return m_info; }

private:
    ZykParameterInfo m_info;
    double m_value;
};

class EditController : public ComponentBase, public IEditController {
public:
    EditController();

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override { return ComponentBase::addRef(); }
    uint32_t release() override { return ComponentBase::release(); }
    tresult initialize(FUnknown* context) override { return ComponentBase::initialize(context); }
    // Drops the parameters and the component handler first.
    tresult terminate() override;

    tresult setComponentState(IBStream*) override { return kNotImplemented; }
    tresult setState(IBStream*) override { return kNotImplemented; }
    tresult getState(IBStream*) override { return kNotImplemented; }
    int32_t getParameterCount() override { return m_parameters.count(); }
    tresult getParameterInfo(int32_t index, ZykParameterInfo* info) override;
    tresult getParamStringByValue(uint32_t id, double normalized, char16_t* text) override;
    tresult getParamValueByString(uint32_t id, char16_t* text, double* normalized) override;
    double normalizedParamToPlain(uint32_t id, double normalized) override;
    double plainParamToNormalized(uint32_t id, double plain) override;
    double getParamNormalized(uint32_t id) override;
    tresult setParamNormalized(uint32_t id, double normalized) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    FUnknown* createView(const char*) override { return nullptr; }

    // Edits made in the plug-in, passed to the host's handler; kResultFalse without one.
    virtual tresult beginEdit(uint32_t id);
    virtual tresult performEdit(uint32_t id, double normalized);
    virtual tresult endEdit(uint32_t id);

    // A plain parameter; a negative id takes the parameter count. Null without a title.
    Parameter* addParameter(const char16_t* title, const char16_t* units, int32_t stepCount, double defaultNormalized,
                            uint32_t flags, int32_t id = -1, int32_t unitId = 0);
    // Appends a parameter of the plug-in's own kind; null when there is no room.
    Parameter* addParameter(std::unique_ptr<Parameter> parameter);
    Parameter* parameterById(uint32_t id) const;
    Parameter* parameterAt(int32_t index) const { return static_cast<Parameter*>(m_parameters.at(index)); }
    IComponentHandler* componentHandler() const { return m_handler; }

private:
    IComponentHandler* m_handler = nullptr;
    CArray m_parameters{10};
};

// Texts of the interface: copies at most size - 1 code units and terminates (nothing for size 0).
void copyText(char16_t* dst, const char16_t* src, int32_t size);
// An 8-bit (Windows-1252) text from 16-bit text: '?' for a character the code page lacks; at most
// size - 1 bytes and a terminator.
void textToAnsi(const char16_t* src, char* dst, int32_t size);
// Windows-1252 text widened to 16-bit text; at most size - 1 code units and a terminator.
void ansiToText(const char* src, char16_t* dst, int32_t size);

} // namespace Zyk
} // namespace Orvantide
