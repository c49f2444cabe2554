#pragma once

#include "foundation/object/funknown.h"
#include "project/meventinfocontroller.h"

class FComponentRegistry;
class UFloatValue;
class UIntValue;

// Shows and edits the tempo (BPM) and the type (0 jump, 1 ramp) of selected tempo events beside the
// info line's common values; edits become MSetTempoCommand and MTempoTypeCommand. User-interface
// thread.
class MTempoEventController : public MEventInfoController {
    CM_DECLARE_CLASS(MTempoEventController, MEventInfoController)
public:
    static constexpr int32_t kTagTempo = 141424;
    static constexpr int32_t kTagFunction = 141425;

    MTempoEventController() = default;
    MTempoEventController(MEvent* event, MContext* context) : MEventInfoController(event, context) {}
    ~MTempoEventController() override;

    // "EventController" and "MultiEventController" for "MTempoEvent".
    static void registerController(FComponentRegistry& registry);

    // The tempo or function value from a tempo event; kAll refreshes both and the common values.
    void showValue(int32_t tag, MEvent* event, MContext* context) override;
    // The command for an edited tempo or function; refused when the value is out of range. With a
    // reference other than event, event moves by the reference's difference. Other tags go to the
    // common values.
    [[nodiscard]] Orvantide::IPtr<MCommand> makeEditCommand(int32_t tag, MEvent* event, MContext* context,
                                                            bool& refused, MEvent* reference,
                                                            MContext* referenceContext) override;
    // "tempo" (0 to 300) and "function" (0 to 1), made on first request.
    UValue* findValue(const char* name) override;

private:
    Orvantide::IPtr<UFloatValue> m_tempo;
    Orvantide::IPtr<UIntValue> m_function;
};
