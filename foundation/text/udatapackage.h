#pragma once

#include <cstdint>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmobject.h"

// A package of objects handed between the program's editors (copy and paste, drags): the objects
// are held by reference, in the order they were added. A copy holds references to the same objects.
// Conversions go through the installed object exporter (the converter registry). Used on the
// user-interface thread.
class UDataPackage : public CmObject {
    CM_DECLARE_CLASS(UDataPackage, CmObject)
public:
    UDataPackage();
    UDataPackage(const UDataPackage& other);
    UDataPackage& operator=(const UDataPackage&) = delete;
    ~UDataPackage() override;

    // Releases and removes every object.
    virtual void clear();
    // Appends the object, adding a reference of its own; false for null.
    virtual bool add(CmObject* object);
    virtual int32_t count() const;
    // The object at the index when it is-a the class name (any class for null); otherwise null.
    // No reference is added.
    virtual CmObject* getAt(int32_t index, const char* className) const;

    // The object at the index when it is-a the class, else a new object converted to the class;
    // empty when neither.
    Orvantide::IPtr<CmObject> getAs(int32_t index, const char* className) const;
    // Whether getAs would answer an object.
    bool canGet(int32_t index, const char* className) const;
    // Every "FPath" is replaced by its conversion to "CmObject" (a media object made from a file,
    // say), where there is one.
    void convertPaths();

    // The package's own clearing, which clear() does unless a derived class adds to it.
    void removeAll();

private:
    CmArray m_objects;
};
