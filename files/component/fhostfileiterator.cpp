#include "files/component/fhostfileiterator.h"

#include <cstring>

#include "files/component/hostiid.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"

using Orvantide::kInvalidArgument;
using Orvantide::kResultOk;
using Orvantide::tresult;

const Orvantide::TUID Orvantide::IHostFileIterator::iid =
    FILES_HOST_IID(0x0E02C7B9, 0xED1D4612, 0xAEFCDB68, 0x382D04ED);

CM_REGISTER_ABSTRACT_CLASS(FHostFileIterator, 1)

namespace {

Orvantide::FUnknown* createIterator()
{
    return (new FHostFileIterator())->getInterface();
}

void registerIteratorHostClass()
{
    (void)registerHostClass(FUID(Orvantide::IHostFileIterator::iid), &createIterator);
}

[[maybe_unused]] const int32_t s_fhostfileiteratorRegistration = registerStartupFunction(0, &registerIteratorHostClass);

} // namespace

FHostFileIterator::FHostFileIterator() : m_iterator(Orvantide::IPtr<FNFileIterator>::adopt(new FNFileIterator())) {}

FHostFileIterator::~FHostFileIterator() = default;

tresult FHostFileIterator::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::IHostFileIterator::iid, static_cast<Orvantide::IHostFileIterator*>(this)}}))
        return kResultOk;
    return CmObject::queryInterface(iid, obj);
}

uint32_t FHostFileIterator::addRef()
{
    return CmObject::addRef();
}

uint32_t FHostFileIterator::release()
{
    return CmObject::release();
}

tresult FHostFileIterator::init(Orvantide::FUnknown* folder, int32_t flags)
{
    FNPath* native = FHostPath::pathOf(folder);
    if (!native)
        return kInvalidArgument;
    m_entry = {};
    m_iterator = Orvantide::IPtr<FNFileIterator>::adopt(new FNFileIterator(*native, flags));
    return kResultOk;
}

Orvantide::IHostPath* FHostFileIterator::next()
{
    FNPath* entry = castTo<FNPath>(m_iterator->next());
    if (!entry) {
        m_entry = {};
        return nullptr;
    }
    m_entry = Orvantide::IPtr<FHostPath>::adopt(new FHostPath(*entry));
    return m_entry->getInterface();
}

tresult FHostFileIterator::reset()
{
    m_iterator->reset();
    return kResultOk;
}
