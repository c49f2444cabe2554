#include "studio/studio/pstudiosetup.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmiterator.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmstring.h"
#include "studio/devices/pdevice.h"

CM_REGISTER_CLASS(PStudioSetupItem, 0)
CM_REGISTER_CLASS(PStudioSetup, 0)

namespace {
constexpr const char* kCategory = "Category";
constexpr const char* kName = "Name";
constexpr const char* kDevices = "Devices";
} // namespace

PStudioSetupItem::PStudioSetupItem(const char* category, const char* name)
    : m_category(category ? category : ""), m_name(name ? name : "")
{
}

bool PStudioSetupItem::storeAttributes(FAttributes& attributes)
{
    attributes.setString(kCategory, m_category);
    attributes.setString(kName, m_name);
    return true;
}

bool PStudioSetupItem::restoreAttributes(FAttributes& attributes)
{
    const bool hasCategory = attributes.getString(kCategory, m_category);
    const bool hasName = attributes.getString(kName, m_name);
    return hasCategory && hasName;
}

PStudioSetup::PStudioSetup() : m_items(10, 10)
{
    (void)m_items.setOwnership(CmContainer::kOwned);
}

PStudioSetup::PStudioSetup(const PStudioSetup& other) : CmObject(other), m_items(10, 10)
{
    (void)m_items.setOwnership(CmContainer::kOwned);
    for (int32_t i = 0; i < other.countItems(); ++i)
        (void)m_items.add(new PStudioSetupItem(*other.getItem(i)));
}

PStudioSetup::~PStudioSetup() = default;

void PStudioSetup::addDevice(PDevice* device)
{
    if (device)
        addItem(device->getCategory(), device->getClassNameText().getText());
}

void PStudioSetup::addItem(const char* category, const char* name)
{
    auto* item = new PStudioSetupItem(category, name);
    if (!m_items.add(item))
        item->releaseReference();
}

int32_t PStudioSetup::countItems() const
{
    return m_items.count();
}

PStudioSetupItem* PStudioSetup::getItem(int32_t index) const
{
    return static_cast<PStudioSetupItem*>(m_items.at(index));
}

void PStudioSetup::removeAllItems()
{
    m_items.removeAll();
}

bool PStudioSetup::storeAttributes(FAttributes& attributes)
{
    bool ok = true;
    for (int32_t i = 0; i < countItems(); ++i)
        ok = attributes.addObjectToSubList(kDevices, getItem(i)) && ok;
    return ok;
}

bool PStudioSetup::restoreAttributes(FAttributes& attributes)
{
    (void)attributes.rewindList(kDevices);
    const int32_t count = attributes.getListCount(kDevices);
    for (int32_t i = 0; i < count; ++i) {
        auto* item = new PStudioSetupItem;
        if (!attributes.restoreNextFromSubList(kDevices, item) || !m_items.add(item))
            item->releaseReference();
    }
    return true;
}

bool PStudioSetup::readObject(FObjectArchiveBase& archive)
{
    Orvantide::IPtr<CmObject> read = archive.readObject(CmLinkedList::kClassName);
    if (auto* list = castTo<CmLinkedList>(read.get())) {
        const std::unique_ptr<CmIterator> it = list->newIterator();
        while (CmObject* element = it->next()) {
            if (auto* text = castTo<CmString>(element))
                addItem(kCategoryDeviceClass, text->getText());
        }
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}
