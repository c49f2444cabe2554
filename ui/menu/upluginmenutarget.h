#pragma once

#include "foundation/component/imenu.h"
#include "foundation/object/cmobject.h"

// Lets a component's IMenuTarget receive what a command item tells its target: "MenuSelect" and
// "MenuCanSelect" become the interface's select and canSelect with the item's IMenuItem. Holds one
// reference to the target. UI thread.
class UPluginMenuTarget : public CmObject {
    CM_DECLARE_CLASS(UPluginMenuTarget, CmObject)
public:
    // Adds a reference; null makes a target that answers -1.
    explicit UPluginMenuTarget(Orvantide::IMenuTarget* target = nullptr);
    UPluginMenuTarget(const UPluginMenuTarget& other);
    UPluginMenuTarget& operator=(const UPluginMenuTarget&) = delete;
    ~UPluginMenuTarget() override;

    // No reference added.
    Orvantide::IMenuTarget* getTarget() const { return m_target; }

    // "MenuSelect": 1 after select (-1 without a target). "MenuCanSelect": the can-select answer as
    // an item target gives it (1 yes, 100 keep the state, 0 no; -1 without a target). Else 0.
    int32_t notify(FMessage& message) override;

private:
    Orvantide::IMenuTarget* m_target = nullptr;
};
