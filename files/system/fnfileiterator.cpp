#include "files/system/fnfileiterator.h"

#include <strings.h>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FNFileIterator, 0)

namespace {

bool endsWithLnk(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    return dot != std::string::npos && ::strcasecmp(name.c_str() + dot, ".lnk") == 0;
}

} // namespace

FNFileIterator::FNFileIterator() = default;

FNFileIterator::FNFileIterator(const FPath& folder, int32_t flags) : m_flags(flags)
{
    if (auto* native = castTo<FNPath>(const_cast<FPath*>(&folder)))
        m_folder = Orvantide::IPtr<FNPath>::adopt(new FNPath(*native));
    reset();
}

FNFileIterator::FNFileIterator(const FNFileIterator& other) : FFileIterator(other), m_flags(other.m_flags)
{
    if (other.m_folder)
        m_folder = Orvantide::IPtr<FNPath>::adopt(new FNPath(*other.m_folder));
    // A listing of its own, advanced to the same entry: the system's handle is never shared.
    reset();
    while (!m_atEnd && m_consumed < other.m_consumed)
        m_atEnd = !advance();
    if (other.m_atEnd)
        m_atEnd = true;
}

FNFileIterator::~FNFileIterator() = default;

bool FNFileIterator::advance()
{
    if (!m_reader.next(m_entry))
        return false;
    ++m_consumed;
    return true;
}

void FNFileIterator::reset()
{
    m_reader.close();
    m_consumed = 0;
    m_atEnd = true;
    if (!m_folder || !m_reader.open(m_folder->getSystemText()))
        return;
    m_atEnd = !advance();
}

FPath* FNFileIterator::current()
{
    if (m_atEnd || !m_folder)
        return nullptr;
    int16_t kind = FPath::kFile;
    switch (m_entry.type) {
    case platform::EntryType::Folder: kind = FPath::kFolder; break;
    case platform::EntryType::SymbolicLink: kind = FPath::kShortcut; break;
    case platform::EntryType::Other: kind = FPath::kOther; break;
    default: break;
    }
    if (kind == FPath::kFile && endsWithLnk(m_entry.name))
        kind = FPath::kShortcut;
    m_currentPath = FNPath();
    m_currentPath.setSystemText(platform::joinPath(m_folder->getSystemText(), m_entry.name), kind);
    m_currentPath.setKind(kind);
    m_currentPath.setEntrySize(static_cast<int32_t>(static_cast<uint32_t>(m_entry.size)));
    m_currentPath.setAttributeBits(m_entry.name[0] == '.' ? FPath::kHiddenBit : 0);
    m_currentPath.determineFileType(false);
    return &m_currentPath;
}

FPath* FNFileIterator::next()
{
    FPath* entry = current();
    if (entry && !advance())
        m_atEnd = true;
    return entry;
}
