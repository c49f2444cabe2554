#include "studio/hardware/pqlteditorpanels.h"

#include <cstring>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/hardware/mpevent.h"

namespace pqlteditorpanels_detail {
IQLTEditorPanels* s_panels = nullptr;

std::map<const Orvantide::FUnknown*, Orvantide::IPtr<FAttributes>>& states()
{
    static std::map<const Orvantide::FUnknown*, Orvantide::IPtr<FAttributes>> s_states;
    return s_states;
}
} // namespace pqlteditorpanels_detail


IQLTEditorPanels* PQLTEditorPanels::install(IQLTEditorPanels* panels)
{
    IQLTEditorPanels* before = pqlteditorpanels_detail::s_panels;
    pqlteditorpanels_detail::s_panels = panels;
    return before;
}

IQLTEditorPanels* PQLTEditorPanels::installed() { return pqlteditorpanels_detail::s_panels; }

bool PQLTEditorPanels::writeState(FAttributes& attributes, std::vector<uint8_t>& bytes)
{
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FObjectArchive archive(stream.get(), true);
        if (!stream->writeInt32(0) || !archive.writeObject(&attributes) || archive.getError() != 0)
            return false;
    }
    const uint8_t* data = stream->getData();
    bytes.assign(data, data + stream->getSize());
    return true;
}

Orvantide::IPtr<FAttributes> PQLTEditorPanels::readState(const uint8_t* bytes, uint32_t size)
{
    if (!bytes || size < 4)
        return nullptr;
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    if (stream->write(bytes, size) != static_cast<int64_t>(size))
        return nullptr;
    stream->rewind();
    int32_t version = -1;
    if (!stream->readInt32(version) || version != 0)
        return nullptr;
    FObjectArchive archive(stream.get(), false);
    Orvantide::IPtr<CmObject> object = archive.readObject("FAttributes");
    if (!object || archive.getError() != 0)
        return nullptr;
    return Orvantide::IPtr<FAttributes>::share(castTo<FAttributes>(object.get()));
}

bool PQLTEditorPanels::remember(Orvantide::FUnknown* page, FAttributes* attributes)
{
    if (!page || !attributes || pqlteditorpanels_detail::states().count(page))
        return false;
    pqlteditorpanels_detail::states()[page] = Orvantide::IPtr<FAttributes>::share(attributes);
    return true;
}

bool PQLTEditorPanels::hasState(Orvantide::FUnknown* page) { return pqlteditorpanels_detail::states().count(page) != 0; }

void PQLTEditorPanels::forgetAll() { pqlteditorpanels_detail::states().clear(); }

bool PQLTEditorPanels::getWindowState(Orvantide::FUnknown* page, uint32_t& size, void*& block)
{
    size = 0;
    block = nullptr;
    Orvantide::IPtr<FAttributes> attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    IQLTEditorPanels* panels = installed();
    if (!panels || !panels->storeState(page, *attributes)) {
        auto found = pqlteditorpanels_detail::states().find(page);
        if (found != pqlteditorpanels_detail::states().end()) {
            attributes = found->second;
            pqlteditorpanels_detail::states().erase(found);
        }
    }
    std::vector<uint8_t> bytes;
    if (!writeState(*attributes, bytes) || bytes.size() > UINT32_MAX)
        return false;
    block = Orvantide::mpAllocBlock(static_cast<uint32_t>(bytes.size()));
    if (!block)
        return false;
    std::memcpy(block, bytes.data(), bytes.size());
    size = static_cast<uint32_t>(bytes.size());
    return true;
}
