#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"
#include "studio/pluginhost/sdk/zykinterfaces.h"

class FUID;

// The host's wrapper of a plug-in's edit controller: parameter texts and values, descriptions and
// the component handler, each call into the plug-in inside a catch-all (an escaping exception is a
// failed call). Over a two-object plug-in it holds the controller object and terminates it when
// released; over a single-object plug-in it holds only the interfaces (the component wrapper
// terminates the object). Reference counted; user-interface thread.
class ZykEditController : public CmObject {
    CM_DECLARE_CLASS(ZykEditController, CmObject)
public:
    ZykEditController() = default;
    // Adds a reference to both and asks the object once for each interface.
    ZykEditController(Orvantide::FUnknown* object, Orvantide::FUnknown* classEntry);
    // The controller side of a single-object plug-in: not initialised again, not terminated here.
    ZykEditController(Orvantide::Zyk::IEditController* controller, Orvantide::FUnknown* classEntry);
    ~ZykEditController() override;

    // The registry's class with this identifier, made, wrapped and initialised; null on failure.
    static Orvantide::IPtr<ZykEditController> createEditController(const FUID& classId);
    static Orvantide::IPtr<ZykEditController> wrap(Orvantide::FUnknown* object, Orvantide::FUnknown* classEntry);
    bool initialize();
    bool isValid() const;

    bool setComponentHandler(Orvantide::Zyk::IComponentHandler* handler);
    bool valueToText(uint32_t id, float normalized, std::string& text);
    // False for an empty text; the answer is clamped to 0..1.
    bool textToValue(uint32_t id, const std::string& text, float& normalized);
    bool parameterText(uint32_t id, std::string& text);
    bool textToPlainValue(uint32_t id, const std::string& text, float& plain);
    float getNormalized(uint32_t id);
    void setNormalized(uint32_t id, float normalized);
    // Cached once not 0 (a plug-in without parameters is asked every time).
    int32_t getParameterCount();
    bool getParameterInfo(int32_t index, Orvantide::Zyk::ZykParameterInfo& info);
    bool hasParameterTextExtension() const { return m_textExtension != nullptr; }
    bool hasKnobModeReceiver();
    // Hands the program's knob mode to a controller that takes one.
    void applyKnobMode();
    Orvantide::Zyk::IEditController* getPluginController() const { return m_controller; }

private:
    void queryInterfaces(Orvantide::FUnknown* from);

    Orvantide::FUnknown* m_object = nullptr;
    Orvantide::FUnknown* m_classEntry = nullptr;
    Orvantide::Zyk::IEditController* m_controller = nullptr;
    Orvantide::Zyk::IParameterTextExtension* m_textExtension = nullptr;
    Orvantide::Zyk::IConnectionPoint* m_connection = nullptr;
    Orvantide::Zyk::IUnitDescription* m_units = nullptr;
    Orvantide::Zyk::IProgramNameEditor* m_programNames = nullptr;
    int32_t m_parameterCount = 0;
};
