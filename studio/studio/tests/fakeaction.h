#pragma once

#include <cstring>

#include "foundation/object/cmobject.h"
#include "foundation/object/cminterfaces.h"
#include "studio/studio/iaction.h"

// An action of a category and name, as the command manager hands one to "Interpret".
class FakeAction : public CmObject, public IAction {
public:
    FakeAction(const char* category, const char* name) : m_category(category), m_name(name) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{IAction::iid, static_cast<IAction*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    const char* getCategory() override { return m_category; }
    const char* getName() override { return m_name; }

private:
    const char* m_category;
    const char* m_name;
};
