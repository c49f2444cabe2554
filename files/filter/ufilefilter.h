#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/ffiletype.h"

class FNPath;
class FStream;

// A rule that reads objects of one class from, or writes them to, a stream of one file type. The
// caller hands the stream (its transfer context, which also carries the file type) before reading or
// writing; the filter does not own it. Subclasses answer canRead / canWrite and do the work; the base
// class reads and writes nothing. UI thread.
class UFileFilter : public CmObject {
    CM_DECLARE_CLASS(UFileFilter, CmObject)
public:
    UFileFilter() = default;
    UFileFilter(FStream* context, const char* className, const FFileType& fileType);
    UFileFilter(const UFileFilter& other) = default;
    UFileFilter& operator=(const UFileFilter&) = delete;
    ~UFileFilter() override = default;

    // Fills the object from the context's stream.
    [[nodiscard]] virtual bool read(CmObject* object);
    virtual bool canRead() const { return false; }
    // Writes the object to the context's stream.
    [[nodiscard]] virtual bool write(CmObject* object);
    virtual bool canWrite() const { return false; }
    // The object's exact class is the filter's class.
    virtual bool handles(const CmObject* object) const;
    virtual const FFileType& getFileType() const { return m_fileType; }
    // Empty text when none.
    virtual const char* getObjectClass() const { return m_className.getText() ? m_className.getText() : ""; }
    virtual void setContext(FStream* context) { m_context = context; }
    FStream* getContext() const { return m_context; }

    // Writes the object into a new file: the given one, or without one the file the save selector
    // asks for ("Export <type name>"). A failed write deletes the file and warns ("Could not export
    // <path>"). Nothing happens unless the filter can write. Answers whether the write succeeded.
    bool exportToFile(CmObject* object, const FNPath* file);

    // How exportToFile asks for a file: true with the chosen file. Without a selector no file is
    // asked for. Installed by the user interface.
    using SaveSelector = bool (*)(const FFileType& fileType, const char* title, FNPath& chosen);
    static void setSaveSelector(SaveSelector selector) { s_saveSelector = selector; }

protected:
    FStream* m_context = nullptr;
    FFileType m_fileType;
    FString m_className;

private:
    static inline SaveSelector s_saveSelector = nullptr;
};

// Plain text: reads a stream into a CmString (up to its first zero byte) and writes a CmString's
// text followed by one zero byte.
class UTextFilter : public UFileFilter {
    CM_DECLARE_CLASS(UTextFilter, UFileFilter)
public:
    UTextFilter();
    UTextFilter(const UTextFilter& other) = default;

    [[nodiscard]] bool read(CmObject* object) override;
    bool canRead() const override { return true; }
    [[nodiscard]] bool write(CmObject* object) override;
    bool canWrite() const override { return true; }

    // "Text File": Mac type "TEXT", extension "txt", MIME type "text/plain".
    static const FFileType& textFileType();
};
