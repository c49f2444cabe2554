#include "foundation/archive/fobjectarchivebase.h"

#include "foundation/stream/fstream.h"

FObjectArchiveBase::FObjectArchiveBase(FStream* stream, bool writing) : m_stream(stream), m_writing(writing ? 1 : 0) {}

FObjectArchiveBase::~FObjectArchiveBase() = default;

Orvantide::IPtr<CmObject> FObjectArchiveBase::readObject(const char* className)
{
    return readObject(className, true);
}

bool FObjectArchiveBase::writeObject(CmObject* object)
{
    return writeObject(object, true);
}

int16_t FObjectArchiveBase::getVersion() const
{
    return m_version;
}

int16_t FObjectArchiveBase::getClassVersion(const char* className) const
{
    (void)className;
    return 0;
}

bool FObjectArchiveBase::retainObject(CmObject* object)
{
    (void)object;
    return false;
}

int32_t FObjectArchiveBase::getError()
{
    if (m_error == kNoError && m_stream && !m_stream->isValid())
        m_error = kStreamError;
    return m_error;
}

int64_t FObjectArchiveBase::getBytesLeft() const
{
    return 0;
}

void FObjectArchiveBase::setError(int32_t error)
{
    if (m_error == kNoError)
        m_error = error;
}
