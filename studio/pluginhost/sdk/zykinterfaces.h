#pragma once

#include <cstdint>

#include "foundation/component/ipluginbase.h"
#include "foundation/object/funknown.h"
#include "foundation/stream/ibstream.h"
#include "studio/pluginhost/sdk/zykrecords.h"

// The interfaces of the plug-in interface. Slot order is declaration order and part of the ABI;
// interfaces carry no data, no virtual destructor and no overloads. Slots the host never calls keep
// their places (answering kNotImplemented in the base classes).

namespace Orvantide::Zyk {

// Identifiers modules compare against: foundation's iid objects live in the program, which a
// module cannot link, so their bytes are repeated here as constants.
inline constexpr TUID kFUnknownIid = WS_IID_BYTES(0x00000000u, 0x00000000u, 0xC0000000u, 0x00000046u);
inline constexpr TUID kIBStreamIid = WS_IID_BYTES(0xC3BF6EA2u, 0x30994752u, 0x9B6BF990u, 0x1EE33E9Bu);
inline constexpr TUID kPlugViewIid = WS_IID_BYTES(0x5BC32507u, 0xD06049EAu, 0xA6151B52u, 0x2B755B29u);
inline constexpr TUID kPlugViewOlderIid = WS_IID_BYTES(0xAA3E50FFu, 0xB78840EEu, 0xADCD48E8u, 0x094CEDB7u);
// The older-interface plug-in manager service; none exists here.
inline constexpr TUID kOlderPluginManagerIid = WS_IID_BYTES(0xEB26640Fu, 0x9E2D4606u, 0x9E37C550u, 0xD5ECE9D1u);

class IMessage;
class IComponentHandler;

class IAttributeList : public FUnknown {
public:
    virtual tresult setInt(const char* name, int64_t value) = 0;
    virtual tresult getInt(const char* name, int64_t* value) = 0;
    virtual tresult setFloat(const char* name, double value) = 0;
    virtual tresult getFloat(const char* name, double* value) = 0;
    virtual tresult setString(const char* name, const char16_t* text) = 0;
    // size counts 16-bit characters, the terminator included.
    virtual tresult getString(const char* name, char16_t* text, uint32_t size) = 0;
    virtual tresult setBinary(const char* name, const void* data, uint32_t size) = 0;
    virtual tresult getBinary(const char* name, const void** data, uint32_t* size) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x1E5F0AEBu, 0xCC7F4533u, 0xA2544011u, 0x38AD5EE4u);
};

class IMessage : public FUnknown {
public:
    virtual const char* getMessageID() = 0;
    virtual void setMessageID(const char* id) = 0;
    // No reference added; valid while the message lives.
    virtual IAttributeList* getAttributes() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x936F033Bu, 0xC6C047DBu, 0xBB0882F8u, 0x13C1E613u);
};

class IStreamAttributes : public FUnknown {
public:
    virtual tresult getFileName(char16_t* name) = 0; // 128 characters
    virtual IAttributeList* getAttributes() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xD6CE2FFCu, 0xEFAF4B8Cu, 0x9E74F1BBu, 0x12DA44B4u);
};

class IConnectionPoint : public FUnknown {
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x70A4156Fu, 0x6E6E4026u, 0x989148BFu, 0xAA60D8D1u);
};

class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(uint8_t* classId) = 0; // 16 bytes
    virtual tresult reservedComponent6(int32_t mode) = 0;
    virtual int32_t getBusCount(int32_t mediaType, int32_t direction) = 0;
    virtual tresult getBusInfo(int32_t mediaType, int32_t direction, int32_t index, ZykBusDescription* bus) = 0;
    virtual tresult reservedComponent9(void* in, void* out, int32_t flags) = 0;
    virtual tresult activateBus(int32_t mediaType, int32_t direction, int32_t index, uint8_t state) = 0;
    virtual tresult setActive(uint8_t state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xE831FF31u, 0xF2D54301u, 0x928EBBEEu, 0x25697802u);
};

class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(ZykSpeakerArrangement* inputs, int32_t inputCount,
                                       ZykSpeakerArrangement* outputs, int32_t outputCount) = 0;
    virtual tresult getBusArrangement(int32_t direction, int32_t index, ZykSpeakerArrangement* arrangement) = 0;
    virtual tresult canProcessSampleSize(int32_t sampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ZykProcessSetup* setup) = 0;
    virtual tresult setProcessing(uint8_t state) = 0;
    virtual tresult process(ZykProcessData* data) = 0;
    virtual uint32_t getTailSamples() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x42043F99u, 0xB7DA453Cu, 0xA569E79Du, 0x9AAEC33Du);
};

class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t index, ZykParameterInfo* info) = 0;
    virtual tresult getParamStringByValue(uint32_t id, double normalized, char16_t* text) = 0; // 128
    virtual tresult getParamValueByString(uint32_t id, char16_t* text, double* normalized) = 0;
    virtual double normalizedParamToPlain(uint32_t id, double normalized) = 0;
    virtual double plainParamToNormalized(uint32_t id, double plain) = 0;
    virtual double getParamNormalized(uint32_t id) = 0;
    virtual tresult setParamNormalized(uint32_t id, double normalized) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // A view object (asked for the plug-in view interfaces), with one reference, or null.
    virtual FUnknown* createView(const char* name) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xDCD7BBE3u, 0x7742448Du, 0xA874AACCu, 0x979C759Eu);
};

// The host's side of edits made in a plug-in's editor.
class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(uint32_t id) = 0;
    virtual tresult performEdit(uint32_t id, double normalized) = 0;
    virtual tresult endEdit(uint32_t id) = 0;
    virtual tresult restartRequested(int32_t flags) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x93A0BEA3u, 0x0BD045DBu, 0x8E890B0Cu, 0xC1E46AC6u);
};

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(char16_t* name) = 0; // 128 characters
    virtual tresult createInstance(const uint8_t* classId, const uint8_t* interfaceId, void** obj) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x58E595CCu, 0xDB2D4969u, 0x8B6AAF8Cu, 0x36A664E5u);
};

class IProgramListStore : public FUnknown {
public:
    virtual tresult reservedProgramStore3(int32_t listId, int32_t programIndex) = 0;
    virtual tresult getProgramData(int32_t listId, int32_t programIndex, IBStream* data) = 0;
    virtual tresult setProgramData(int32_t listId, int32_t programIndex, IBStream* data) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x8683B01Fu, 0x7B354F70u, 0xA2651DECu, 0x353AF4FFu);
};

class IUnitDescription : public FUnknown {
public:
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t index, ZykUnitInfo* info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32_t index, ZykProgramListInfo* info) = 0;
    virtual tresult getProgramName(int32_t listId, int32_t programIndex, char16_t* name) = 0; // 128
    virtual tresult reservedUnit8(int32_t a, int32_t b, const char* c, char16_t* d) = 0;
    virtual tresult reservedUnit9(int32_t a, int32_t b) = 0;
    virtual tresult reservedUnit10(int32_t a, int32_t b, int16_t c, char16_t* d) = 0;
    virtual int32_t reservedUnit11() = 0;
    virtual tresult reservedUnit12(int32_t a) = 0;
    virtual tresult getUnitByBus(int32_t mediaType, int32_t direction, int32_t busIndex, int32_t channel,
                                 int32_t* unitId) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x3D4BD6B5u, 0x913A4FD2u, 0xA886E768u, 0xA5EB92C1u);
};

class IProgramNameEditor : public FUnknown {
public:
    virtual tresult setProgramName(int32_t listId, int32_t programIndex, const char16_t* name) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x67800560u, 0x5E784D90u, 0xB97BAB4Cu, 0x8DC5BAA3u);
};

class IParameterTextExtension : public FUnknown {
public:
    virtual tresult getParamText(uint32_t id, char16_t* text) = 0; // 128
    virtual tresult getParamPlainByText(uint32_t id, const char16_t* text, double* plain) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xDB51DA00u, 0x8FD5416Du, 0xB84894D8u, 0x7FDE73E4u);
};

class IMidiControllerMap : public FUnknown {
public:
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t controller,
                                                uint32_t* id) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xDF0FF9F7u, 0x49B74669u, 0xB63AB732u, 0x7ADBF5E5u);
};

class IKnobModeReceiver : public FUnknown {
public:
    virtual tresult setKnobMode(int32_t mode) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xE90FC54Fu, 0x76F24235u, 0x8AF8BD15u, 0x68C663D6u);
};

class IMissingSetup : public FUnknown {
public:
    virtual tresult setEventBuses(int32_t inputCount, const ZykText* inputNames, int32_t outputCount,
                                  const ZykText* outputNames) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xC21577FCu, 0xFDA748C6u, 0x82192862u, 0x2198ED8Au);
};

// Its presence alone tells the host the processor takes MIDI controllers as events.
class IMidiControllerEvents : public FUnknown {
public:
    static constexpr TUID iid = WS_IID_BYTES(0xBD386132u, 0x45174BADu, 0xA324390Bu, 0xFD297506u);
};

class IParamValueQueue : public FUnknown {
public:
    virtual uint32_t getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    virtual tresult getPoint(int32_t index, int32_t* sampleOffset, double* value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, double value, int32_t* index) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x01263A18u, 0xED074F6Fu, 0x98C9D356u, 0x4686F9BAu);
};

class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* addParameterData(uint32_t id, int32_t* index) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xA4779663u, 0x0BB64A56u, 0xB44384A8u, 0x466FEB9Du);
};

class IEventList : public FUnknown {
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, ZykEvent* event) = 0;
    virtual tresult addEvent(ZykEvent* event) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x3A2C4214u, 0x346349FEu, 0xB2C4F397u, 0xB9695A44u);
};

} // namespace Orvantide::Zyk
