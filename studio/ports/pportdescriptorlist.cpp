#include "studio/ports/pportdescriptorlist.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/ports/pportdescriptor.h"

CM_CLASS_WITHOUT_RECORD(PPortDescriptorList)

PPortDescriptorList::PPortDescriptorList()
{
    (void)m_descriptors.setOwnership(CmContainer::kOwned);
}

PPortDescriptorList::PPortDescriptorList(const PPortDescriptorList& other) : CmObject(other)
{
    (void)m_descriptors.setOwnership(CmContainer::kOwned);
    for (int32_t i = 0; i < other.count(); ++i)
        (void)add(new PPortDescriptor(*other.at(i)));
}

PPortDescriptorList::~PPortDescriptorList() = default;

bool PPortDescriptorList::add(PPortDescriptor* descriptor)
{
    if (!descriptor)
        return false;
    if (!m_descriptors.add(descriptor)) {
        descriptor->releaseReference();
        return false;
    }
    return true;
}

PPortDescriptor* PPortDescriptorList::at(int32_t index) const
{
    return static_cast<PPortDescriptor*>(m_descriptors.at(index));
}

PPortDescriptor* PPortDescriptorList::findByID(const char* id) const
{
    for (int32_t i = 0; i < count(); ++i)
        if (at(i)->getID().compare(id, Orvantide::kCompareByDefault) == 0)
            return at(i);
    return nullptr;
}
