#pragma once

#include <string>

#include "foundation/object/funknown.h"
#include "project/meventinfocontroller.h"

class FComponentRegistry;
class UIntValue;

// Shows and edits a marker's ID beside the info line's common values, and tells view templates
// whether the marker is a position ("zerolength") and whether it may be edited ("displayOnly"). An
// edited ID becomes an MMarkerIdCommand, for the current marker only. View template
// "MarkerInfoView". User-interface thread.
class MMarkerEventController : public MEventInfoController {
    CM_DECLARE_CLASS(MMarkerEventController, MEventInfoController)
public:
    static constexpr int32_t kTagId = 141424;
    static constexpr int32_t kMinId = 1;
    static constexpr int32_t kMaxId = 10000;

    // A multiple selection.
    MMarkerEventController() = default;
    // One selected marker.
    MMarkerEventController(MEvent* marker, MContext* context) : MEventInfoController(marker, context) {}
    ~MMarkerEventController() override;

    // "EventController" and "MultiEventController" for "MMarkerEvent".
    static void registerController(FComponentRegistry& registry);

    const std::string& getViewTemplateName() const { return m_viewTemplate; }
    // "Set ID" for the ID, the common descriptions otherwise.
    const char* getValueDescription(int32_t tag) const override;
    // An ID edit never spreads over a multiple selection.
    bool appliesToCurrentOnly(int32_t tag) const override { return tag == kTagId; }
    // The ID from a marker; kAll refreshes it and the common values.
    void showValue(int32_t tag, MEvent* event, MContext* context) override;
    // Null for a locked context, or for tags past the ID with an object that is not a marker.
    [[nodiscard]] Orvantide::IPtr<MCommand> makeEditCommand(int32_t tag, MEvent* event, MContext* context,
                                                            bool& refused, MEvent* reference,
                                                            MContext* referenceContext) override;
    // "id" (1 to 10000), made on first request.
    UValue* findValue(const char* name) override;
    bool checkCondition(const char* name) override;

private:
    Orvantide::IPtr<UIntValue> m_id;
    std::string m_viewTemplate = "MarkerInfoView";
};
