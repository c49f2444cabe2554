#include "files/system/fnfolderwalker.h"

#include "files/system/fnfileiterator.h"
#include "foundation/object/cmcontainer.h"
#include "platform/file.h"

FNFolderWalker::FNFolderWalker()
{
    m_roots.push_back(Orvantide::IPtr<FNPath>::adopt(new FNPath("/", FPath::kFolder)));
    reset();
}

FNFolderWalker::FNFolderWalker(const FPath* root)
{
    if (auto* native = castTo<FNPath>(const_cast<FPath*>(root)))
        m_roots.push_back(Orvantide::IPtr<FNPath>::adopt(new FNPath(*native)));
    reset();
}

FNFolderWalker::FNFolderWalker(const CmContainer* roots)
{
    if (roots) {
        for (int32_t i = 0; i < roots->count(); ++i) {
            if (auto* native = castTo<FNPath>(roots->at(i)))
                m_roots.push_back(Orvantide::IPtr<FNPath>::adopt(new FNPath(*native)));
        }
    }
    reset();
}

FNFolderWalker::~FNFolderWalker() = default;

void FNFolderWalker::reset()
{
    m_iterator = {};
    m_pending.clear();
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
        m_pending.push_back(Orvantide::IPtr<FNPath>::adopt(new FNPath(**it)));
}

bool FNFolderWalker::isSystemFolder(const std::string& text)
{
    for (const char* tree : {"/proc", "/sys", "/dev"}) {
        const std::string prefix = tree;
        if (text == prefix || text.compare(0, prefix.size() + 1, prefix + "/") == 0)
            return true;
    }
    return false;
}

FNPath* FNFolderWalker::next()
{
    for (;;) {
        if (!m_iterator) {
            if (m_pending.empty())
                return nullptr;
            Orvantide::IPtr<FNPath> folder = m_pending.back();
            m_pending.pop_back();
            const std::string text = folder->getSystemText();
            // Roots may be links the caller chose; below them nothing is followed.
            if (platform::targetType(text) != platform::EntryType::Folder || isSystemFolder(text))
                continue;
            m_iterator = Orvantide::IPtr<FNFileIterator>::adopt(new FNFileIterator(*folder, 0));
        }
        auto* entry = static_cast<FNPath*>(m_iterator->next());
        if (!entry) {
            m_iterator = {};
            continue;
        }
        if (entry->isFolder() && entry->isVisible() && !isSystemFolder(entry->getSystemText()))
            m_pending.push_back(Orvantide::IPtr<FNPath>::adopt(new FNPath(*entry)));
        return entry;
    }
}
