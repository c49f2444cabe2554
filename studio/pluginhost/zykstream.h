#pragma once

#include "foundation/object/cmobject.h"
#include "studio/pluginhost/sdk/zykinterfaces.h"

class FPath;

// A preset's byte stream as a plug-in gets it: the inner stream, and the file's name and meta
// attributes beside it. Holds one reference on each part it is given.
class ZykStream : public CmObject, public Orvantide::IBStream, public Orvantide::Zyk::IStreamAttributes {
    CM_DECLARE_CLASS(ZykStream, CmObject)
public:
    ZykStream(Orvantide::IBStream* inner, FPath* location, Orvantide::Zyk::IAttributeList* attributes);
    ~ZykStream() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    Orvantide::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    Orvantide::tresult write(const void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    Orvantide::tresult seek(int64_t position, int32_t mode, int64_t* newPosition) override;
    Orvantide::tresult tell(int64_t* position) override;

    // The location's name, cut to 127 characters; 1 without a location.
    Orvantide::tresult getFileName(char16_t* name) override;
    Orvantide::Zyk::IAttributeList* getAttributes() override { return m_attributes; }

private:
    Orvantide::IBStream* m_inner;
    FPath* m_location;
    Orvantide::Zyk::IAttributeList* m_attributes;
};
