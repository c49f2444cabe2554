#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// A rule that turns an object of one exact class into a new object of another type (a file node
// into a path, a path into an audio file). Subclasses answer accepts and convert; the base class
// converts nothing. UI thread.
class UObjectFilter : public CmObject {
    CM_DECLARE_CLASS(UObjectFilter, CmObject)
public:
    UObjectFilter() = default;
    UObjectFilter(const char* sourceClass, const char* targetType) : m_sourceClass(sourceClass), m_targetType(targetType) {}
    UObjectFilter(const UObjectFilter&) = default;
    UObjectFilter& operator=(const UObjectFilter&) = delete;
    ~UObjectFilter() override = default;

    virtual const char* getSourceClass() const { return m_sourceClass.getText() ? m_sourceClass.getText() : ""; }
    virtual const char* getTargetType() const { return m_targetType.getText() ? m_targetType.getText() : ""; }
    virtual bool accepts(const CmObject* object) const { (void)object; return false; }
    // A new object, or empty when the conversion failed.
    virtual Orvantide::IPtr<CmObject> convert(CmObject* object) { (void)object; return {}; }

private:
    FString m_sourceClass;
    FString m_targetType;
};
