#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "files/filter/ufilefilter.h"
#include "files/filter/uobjectfilter.h"
#include "foundation/object/cmobject.h"
#include "foundation/text/iobjectexporter.h"

class FFileType;
class FStream;

// The program's one registry of transfer rules: file filters (objects to and from streams of a file
// type) and object filters (objects into objects of another type). Subsystems add their filters at
// start-up; drag and drop, the clipboard and exports ask it what can be read, written or converted.
// The first converter made becomes the program's and installs itself as the foundation's object
// exporter; it holds one reference to each filter. UI thread.
class UConverter : public CmObject, public IObjectExporter {
    CM_DECLARE_CLASS(UConverter, CmObject)
public:
    // Starts with a UTextFilter among its file filters.
    UConverter();
    UConverter(const UConverter&) = delete;
    UConverter& operator=(const UConverter&) = delete;
    ~UConverter() override;

    // The program's converter; null when none lives.
    static UConverter* instance() { return s_instance; }

    // The converter takes a reference of its own. False for null or a filter already listed.
    bool addFileFilter(UFileFilter* filter);
    bool removeFileFilter(UFileFilter* filter);
    const std::vector<UFileFilter*>& fileFilters() const { return m_fileFilters; }
    bool addObjectFilter(UObjectFilter* filter);
    bool removeObjectFilter(UObjectFilter* filter);
    const std::vector<UObjectFilter*>& objectFilters() const { return m_objectFilters; }

    // The first file filter of the class (text compare) and, when given, the same file type; with no
    // class the first of the file type; null when both are null.
    UFileFilter* findFileFilterByClass(const char* className, const FFileType* fileType) const;
    // The first file filter that handles the object and, when given, has the same file type; with no
    // object the first of the file type.
    UFileFilter* findFileFilterForObject(const CmObject* object, const FFileType* fileType) const;
    // The first object filter for the object's exact class whose target type is registered, is or
    // derives from the type name, and accepts the object.
    UObjectFilter* findObjectFilter(const CmObject* object, const char* typeName) const;
    bool canConvert(const CmObject* object, const char* typeName) const override;
    // The first non-empty result of the matching filters, in their order.
    Orvantide::IPtr<CmObject> convert(CmObject* object, const char* typeName) override;

    // Writes the object to the stream as the stream's file type; false without a filter that can.
    [[nodiscard]] bool writeObject(CmObject* object, FStream& context);
    // A new object of the class read from the stream; empty without a filter that can read it (the
    // new object is then released) or when the read fails.
    Orvantide::IPtr<CmObject> readObject(FStream& context, const char* className) override;
    bool canWriteObject(const CmObject* object, const FFileType* fileType) const;
    bool canTransferObject(bool read, const CmObject* object, const FFileType& fileType) const;
    // The distinct file types the object can be written as; empty when none.
    std::vector<FFileType> typesFor(const CmObject* object) const;

    // IObjectExporter
    bool canExport(const CmObject* object, const FFileType& fileType) override
    {
        return canWriteObject(object, &fileType);
    }
    [[nodiscard]] bool exportToStream(CmObject* object, FStream& stream) override { return writeObject(object, stream); }

private:
    bool objectFilterMatches(const UObjectFilter& filter, const CmObject* object, const char* typeName) const;

    static inline UConverter* s_instance = nullptr;
    std::vector<UFileFilter*> m_fileFilters;       // one reference each
    std::vector<UObjectFilter*> m_objectFilters;   // one reference each
};
