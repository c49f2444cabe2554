#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/ustringlistvalue.h"

class UValue;

// A group of on/off values of which at most one is on: switching one on switches the others off,
// and the group's "index" value (a choice naming the members) follows; choosing an index switches
// that member on. Switching the member that is on off leaves all off. The group holds a reference
// to each member and is its dependent. User-interface thread.
class URadioValueGroup : public CmObject, public IController {
    CM_DECLARE_CLASS(URadioValueGroup, CmObject)
public:
    static constexpr int32_t kIndexTag = 100;

    URadioValueGroup();
    // The same members and the same index value (the copy's own reference to each).
    URadioValueGroup(const URadioValueGroup& other);
    URadioValueGroup& operator=(const URadioValueGroup&) = delete;
    ~URadioValueGroup() override;

    // Appends the member; an empty or null name lists it by its position ("0" for the first).
    void addValue(UValue* value, const char* name);
    int32_t countValues() const { return static_cast<int32_t>(m_members.size()); }
    UValue* getValue(int32_t index) const;
    UStringListValue& getIndexValue() { return *m_index; }

    // "index": the index value; a decimal number: the member at that position; else null.
    UValue* findValue(const char* name) override;
    CmObject* getOwner() override { return this; }
    void destroyAndDelete() override { releaseReference(); }

    // A changed member or index value (message 1).
    void update(CmObject* sender, int32_t message) override;

private:
    std::vector<UValue*> m_members; // one reference each
    UStringListValue* m_index;      // one reference
};
