#pragma once

class CmObject;
class FFileType;
class FStream;

// How the foundation turns an object into a file type (the clipboard's plain-text copy) before the
// user interface's converter registry exists: that registry installs itself here at start-up, tests
// install their own. Without an exporter no object can be exported.
// Used on the user-interface thread.
class IObjectExporter {
public:
    virtual ~IObjectExporter() = default;
    // Whether a registered filter for the object's class and the file type accepts the object.
    virtual bool canExport(const CmObject* object, const FFileType& fileType) = 0;
    // Writes the object into the stream as the stream's file type; false when no filter does.
    [[nodiscard]] virtual bool exportToStream(CmObject* object, FStream& stream) = 0;
};

// Replaces the exporter (null: none); the caller keeps ownership and keeps it alive while installed.
void setObjectExporter(IObjectExporter* exporter);
IObjectExporter* getObjectExporter();
