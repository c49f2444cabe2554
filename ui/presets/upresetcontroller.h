#pragma once

#include "foundation/value/fcontroller.h"

class UPresetListValue;

// The controller that preset choosers in skins bind to: it answers its preset list value as
// "Preset". UI thread.
class UPresetController : public FController {
    CM_DECLARE_CLASS(UPresetController, FController)
public:
    // Takes over the caller's reference to the value.
    explicit UPresetController(UPresetListValue* value);
    UPresetController(const UPresetController&) = delete;
    ~UPresetController() override;

    UPresetListValue* getValue() const { return m_value; }
    UValue* findValue(const char* name) override;

private:
    UPresetListValue* m_value;
};
