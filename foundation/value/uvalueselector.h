#pragma once

#include <cstdint>

#include "foundation/object/cmarray.h"
#include "foundation/value/uvalueproxy.h"

class UIntValue;

// A proxy that follows one of several candidate values, chosen by its own selector value (a
// UIntValue over the candidates' indexes that a control or the owner sets). Holds references to the
// selector and to every candidate. The proxy follows when the selector's change is delivered.
// User-interface thread.
class UValueSelector : public UValueProxy {
    CM_DECLARE_CLASS(UValueSelector, UValueProxy)
public:
    UValueSelector();
    // Proxies the same value and shares the selector, but does not follow it.
    UValueSelector(const UValueSelector& other);
    ~UValueSelector() override;

    // Appended with a reference; the selector's range becomes 0..count − 1. Null is ignored.
    void addCandidate(UValue* value);
    int32_t countCandidates() const { return m_candidates.count(); }
    // Borrowed.
    UIntValue* getSelector() const { return m_selector; }

    void update(CmObject* sender, int32_t message) override;

private:
    UIntValue* m_selector;
    CmArray m_candidates{0, 10};
};
