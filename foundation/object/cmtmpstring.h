#pragma once

#include "foundation/object/cmstring.h"

// A CmString over a caller's characters, for looking texts up in containers of CmStrings without
// copying them: the characters are borrowed, never freed, and must outlive the object. Never edit
// one (an edit would free the caller's block); its clone is an ordinary CmString copy.
class CmTmpString : public CmString {
public:
    // The class identity of CM_DECLARE_CLASS, with a clone of its own.
    using ParentClass = CmString;
    static constexpr const char* kClassName = "CmTmpString";
    static const CmClassInfo* ownClassInfo();
    const CmClassInfo* getClassInfo() const override { return ownClassInfo(); }
    bool isClass(const char* name) const override { return cmClassNameEquals(name, kClassName); }
    const char* getClassName() const override { return kClassName; }
    bool isA(const char* name) const override { return cmClassNameEquals(name, kClassName) || CmString::isA(name); }

    explicit CmTmpString(const char* text);
    CmTmpString(const CmTmpString&) = delete;
    CmTmpString& operator=(const CmTmpString&) = delete;
    ~CmTmpString() override;

    CmObject* clone() const override;
};
