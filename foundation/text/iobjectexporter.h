#pragma once

#include "foundation/object/cmobject.h"

class FFileType;
class FStream;

// How the foundation turns objects into file types and other objects (the clipboard's plain-text
// copy, a data package's conversions) before the user interface's converter registry exists: that
// registry installs itself here at start-up, tests install their own. Without an exporter no object
// can be exported or converted.
// Used on the user-interface thread.
class IObjectExporter {
public:
    virtual ~IObjectExporter() = default;
    // Whether a registered filter for the object's class and the file type accepts the object.
    virtual bool canExport(const CmObject* object, const FFileType& fileType) = 0;
    // Writes the object into the stream as the stream's file type; false when no filter does.
    [[nodiscard]] virtual bool exportToStream(CmObject* object, FStream& stream) = 0;

    // Whether the object can be turned into an object that is-a the type name.
    virtual bool canConvert(const CmObject* object, const char* typeName) const
    {
        (void)object;
        (void)typeName;
        return false;
    }
    // A new object that is-a the type name, made from the object; empty when none can be made.
    virtual Orvantide::IPtr<CmObject> convert(CmObject* object, const char* typeName)
    {
        (void)object;
        (void)typeName;
        return {};
    }
    // A new object of the class read from the stream as its file type; empty when none can be.
    virtual Orvantide::IPtr<CmObject> readObject(FStream& stream, const char* className)
    {
        (void)stream;
        (void)className;
        return {};
    }
};

// Replaces the exporter (null: none); the caller keeps ownership and keeps it alive while installed.
void setObjectExporter(IObjectExporter* exporter);
IObjectExporter* getObjectExporter();
