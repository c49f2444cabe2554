#include "files/system/fvfileiterator.h"

#include "files/path/fpath.h"
#include "files/system/fvfilesystem.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FVFileIterator, 0)

FVFileIterator::FVFileIterator(FVFileSystem& fileSystem, const FPath& folder, int32_t flags)
    : m_fileSystem(Orvantide::IPtr<FVFileSystem>::share(&fileSystem))
{
    auto mapped = fileSystem.mapPath(folder);
    if (mapped && fileSystem.getUnderlying())
        m_underlying = fileSystem.getUnderlying()->newIterator(*mapped, flags);
}

FVFileIterator::FVFileIterator(const FVFileIterator& other)
    : FFileIterator(other), m_fileSystem(other.m_fileSystem), m_current(other.m_current)
{
    if (other.m_underlying)
        m_underlying = Orvantide::IPtr<FFileIterator>::adopt(castTo<FFileIterator>(other.m_underlying->clone()));
}

FPath* FVFileIterator::next()
{
    m_current = {};
    if (!m_underlying || !m_fileSystem)
        return nullptr;
    if (FPath* entry = m_underlying->next())
        m_current = m_fileSystem->unmapPath(*entry);
    return m_current.get();
}

void FVFileIterator::reset()
{
    m_current = {};
    if (m_underlying)
        m_underlying->reset();
}
