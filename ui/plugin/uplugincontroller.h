#pragma once

#include <map>
#include <string>

#include "foundation/object/funknown.h"
#include "foundation/value/fcontroller.h"

namespace Orvantide {
class IPlugController;
}

// The host's controller over a plug-in's controller object: descriptions bound to it find the
// plug-in's parameters, conditions and sub-controllers through it; what the plug-in does not answer
// goes to a fallback controller. Least form: parameters that are host values are handed out as
// they are (wrapping other parameter objects, presets, views and actions come with the plug-in
// controller's own work). UI thread.
class UPluginController : public FController {
    CM_DECLARE_CLASS(UPluginController, FController)
public:
    // Keeps a reference on the object's IPlugController (none when it offers none).
    explicit UPluginController(Orvantide::FUnknown* controllerObject);
    UPluginController(const UPluginController&) = delete;
    UPluginController& operator=(const UPluginController&) = delete;
    ~UPluginController() override;

    Orvantide::IPlugController* getPlugController() const { return m_plug.get(); }
    // Retained; null: none.
    void setFallback(IController* fallback);
    IController* getFallback() const { return m_fallback; }

    // Views that keep their controller hold a reference.
    void retain() override { (void)addReference(); }
    void releaseController() override { (void)releaseReference(); }

    // The fallback's value first, then the plug-in's parameter of that name when it is a host value.
    UValue* findValue(const char* name) override;
    // The plug-in's condition check (0 means true); false without one.
    bool checkCondition(const char* name) override;
    // A sub-controller of the plug-in, wrapped once per name and kept; else the fallback's object.
    CmObject* findObject(const char* name) override;
    // The fallback's answer; 0 without one.
    int32_t handleMessage(FMessage& message) override;

private:
    Orvantide::IPtr<Orvantide::IPlugController> m_plug;
    IController* m_fallback = nullptr; // retained
    std::map<std::string, Orvantide::IPtr<UPluginController>> m_subControllers;
};
