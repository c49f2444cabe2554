#include "files/archive/ffilearchiveiterator.h"

#include "files/archive/ffilearchivenode.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FFileArchiveIterator, 0)

FFileArchiveIterator::FFileArchiveIterator(FFileArchiveNode* folder)
    : m_folder(Orvantide::IPtr<FFileArchiveNode>::share(folder))
{
    reset();
}

FFileArchiveIterator::FFileArchiveIterator(const FFileArchiveIterator& other)
    : FFileIterator(other), m_folder(other.m_folder), m_position(other.m_position)
{
}

void FFileArchiveIterator::skipRemoved()
{
    while (m_position && m_position->isRemoved())
        m_position = m_position->nextSibling();
}

FPath* FFileArchiveIterator::current()
{
    if (!m_position)
        return nullptr;
    m_position->getPath(m_record);
    return &m_record;
}

FPath* FFileArchiveIterator::next()
{
    FPath* answer = current();
    if (m_position) {
        m_position = m_position->nextSibling();
        skipRemoved();
    }
    return answer;
}

void FFileArchiveIterator::reset()
{
    m_position = m_folder ? m_folder->firstChild() : nullptr;
    skipRemoved();
}
