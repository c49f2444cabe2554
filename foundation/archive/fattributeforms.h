#pragma once

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmobject.h"

// What the attribute tree and its binary and XML forms share about the objects they store.
namespace attributeforms {

// The object when it is exactly of class T (a subclass stores a form of its own).
template <class T> T* exactly(CmObject* object)
{
    return object && object->isClass(T::kClassName) ? static_cast<T*>(object) : nullptr;
}

// The name under which an object's class is archived: its record's stored name when the record is
// the class's own, else its class name.
inline const char* storedClassName(const CmObject* object)
{
    const CmClassInfo* record = object->getClassInfo();
    if (record && record->hasName(object->getClassName()))
        return record->getStoredName();
    return object->getClassName();
}

} // namespace attributeforms
