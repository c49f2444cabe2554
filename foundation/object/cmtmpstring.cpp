#include "foundation/object/cmtmpstring.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(CmTmpString, 0)

CmTmpString::CmTmpString(const char* text)
{
    // The block is the caller's: borrowed here, handed back before the string part ends.
    adoptBuffer(const_cast<char*>(text));
}

CmTmpString::~CmTmpString()
{
    (void)releaseBuffer();
}

CmObject* CmTmpString::clone() const
{
    return new CmString(getText() ? getText() : "");
}
