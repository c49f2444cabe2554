#pragma once

#include "foundation/value/uvalueproxy.h"

// Shows and edits another value's state under its own tag and target: unlike UValueProxy it adopts
// neither from the aliased value, and setTag changes only its own. Holds a reference to the aliased
// value and is its dependent. User-interface thread.
class UAliasValue : public UValueProxy {
    CM_DECLARE_CLASS(UAliasValue, UValueProxy)
public:
    explicit UAliasValue(UValue* value = nullptr);
    // Aliases the same value.
    UAliasValue(const UAliasValue& other);
    ~UAliasValue() override;

    void update(CmObject* sender, int32_t message) override;
    void setProxiedValue(UValue* value) override;
    // On the aliased value only.
    void setProxyTarget(CmObject* target, int32_t tag) override;
    // The alias's own tag only.
    void setTag(int32_t tag) override;
};
