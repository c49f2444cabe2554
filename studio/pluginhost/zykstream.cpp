#include "studio/pluginhost/zykstream.h"

#include "foundation/object/cmclassinfo.h"

#include "files/path/fpath.h"
#include "studio/pluginhost/zyktext.h"

using namespace Orvantide;

CM_CLASS_WITHOUT_RECORD(ZykStream)

ZykStream::ZykStream(IBStream* inner, FPath* location, Zyk::IAttributeList* attributes)
    : m_inner(inner), m_location(location), m_attributes(attributes)
{
    if (m_inner)
        m_inner->addRef();
    if (m_location)
        m_location->addReference();
    if (m_attributes)
        m_attributes->addRef();
}

ZykStream::~ZykStream()
{
    if (m_inner)
        m_inner->release();
    if (m_location)
        m_location->releaseReference();
    if (m_attributes)
        m_attributes->release();
}

tresult ZykStream::queryInterface(const TUID iid, void** obj)
{
    if (obj && sameIid(iid, Zyk::kIBStreamIid)) {
        addRef();
        *obj = static_cast<IBStream*>(this);
        return kResultOk;
    }
    if (obj && sameIid(iid, Zyk::IStreamAttributes::iid)) {
        addRef();
        *obj = static_cast<Zyk::IStreamAttributes*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// Callers always hand an inner stream; without one the calls fail instead of crashing.
tresult ZykStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    return m_inner ? m_inner->read(buffer, numBytes, numBytesRead) : kResultFalse;
}

tresult ZykStream::write(const void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
    return m_inner ? m_inner->write(buffer, numBytes, numBytesWritten) : kResultFalse;
}

tresult ZykStream::seek(int64_t position, int32_t mode, int64_t* newPosition)
{
    return m_inner ? m_inner->seek(position, mode, newPosition) : kResultFalse;
}

tresult ZykStream::tell(int64_t* position) { return m_inner ? m_inner->tell(position) : kResultFalse; }

tresult ZykStream::getFileName(char16_t* name)
{
    if (!name || !m_location)
        return kResultFalse;
    const char* text = m_location->getName().getText();
    if (!text)
        return kResultFalse;
    zykStringToText(text, name, Zyk::kTextLength);
    return kResultOk;
}
