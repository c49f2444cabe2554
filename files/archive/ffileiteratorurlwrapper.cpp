#include "files/archive/ffileiteratorurlwrapper.h"

#include "files/archive/farchivemanager.h"
#include "files/system/ffilesystem.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FFileIteratorUrlWrapper, 0)

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper(const FPath& innerFolder, const ArchiveEntry& entry)
    : m_path(Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(innerFolder.clone())))
{
    m_prefix.assignString(entry.getScheme());
    m_prefix.append("://");
    m_prefix.appendString(entry.getName());
    if (entry.getFileSystem())
        m_inner = entry.getFileSystem()->newIterator(innerFolder, 1);
}

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper(const FFileIteratorUrlWrapper& other)
    : FFileIterator(other), m_record(other.m_record), m_path(other.m_path), m_prefix(other.m_prefix)
{
    if (other.m_inner)
        m_inner = Orvantide::IPtr<FFileIterator>::adopt(castTo<FFileIterator>(other.m_inner->clone()));
}

FPath* FFileIteratorUrlWrapper::wrap(FPath* inner)
{
    if (!inner)
        return nullptr;
    FString text(m_prefix);
    FString innerText;
    inner->getFullPath(innerText);
    if (innerText.isEmpty() || innerText.getText()[0] != '/')
        text.append("/");
    text.appendString(innerText);
    const int32_t cut = text.findLastChar('/');
    FString folder(text.getText(), cut + 1);
    m_record.setFolder(folder.getText());
    m_record.setName(text.getText() + cut + 1);
    m_record.setKind(inner->getKind());
    return &m_record;
}

FPath* FFileIteratorUrlWrapper::current()
{
    return m_inner ? wrap(m_inner->current()) : nullptr;
}

FPath* FFileIteratorUrlWrapper::next()
{
    return m_inner ? wrap(m_inner->next()) : nullptr;
}

void FFileIteratorUrlWrapper::reset()
{
    if (m_inner)
        m_inner->reset();
}
