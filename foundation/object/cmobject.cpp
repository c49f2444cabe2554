#include "foundation/object/cmobject.h"

#include <atomic>
#include <cstring>
#include <functional>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdependencyhooks.h"
#include "foundation/object/cminterfaces.h"

// The root has no parent record, so the registration macro, which names the parent, does not fit.
static CmClassInfo s_CmObjectClassInfo(CmObject::kClassName, nullptr, &cmCreate<CmObject>,
                                       static_cast<uint16_t>(sizeof(CmObject)), 0);
const CmClassInfo* CmObject::ownClassInfo()
{
    return &s_CmObjectClassInfo;
}

const Orvantide::TUID CmObject::cmObjectIid = {0};

bool cmClassNameEquals(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return std::strcmp(a, b) == 0;
}

Orvantide::tresult CmObject::queryInterface(const Orvantide::TUID iid, void** obj)
{
    // Handed out without a reference: it only names the object behind an interface pointer.
    if (Orvantide::offerInterface(iid, obj, Orvantide::kUncounted, {{cmObjectIid, this}}))
        return Orvantide::kResultOk;
    return Orvantide::answerInterface(iid, obj, this,
                                      {{Orvantide::FUnknown::iid, static_cast<Orvantide::FUnknown*>(this)}});
}

void CmObject::destroyAndDelete(int32_t flags)
{
    if (flags & 1)
        delete this;
    else
        this->~CmObject();
}

int32_t CmObject::compare(const CmObject* other) const
{
    if (other == this)
        return 0;
    return std::less<const CmObject*>()(other, this) ? 1 : -1;
}

int32_t CmObject::hashCode(int32_t n) const
{
    if (n <= 0)
        return 0;
    return static_cast<int32_t>((reinterpret_cast<uintptr_t>(this) >> 4) % static_cast<uintptr_t>(n));
}

int32_t CmObject::addReference()
{
    return std::atomic_ref<int32_t>(m_refCount).fetch_add(1) + 1;
}

int32_t CmObject::releaseReference()
{
    const int32_t before = std::atomic_ref<int32_t>(m_refCount).fetch_sub(1);
    if (before == 1) {
        destroyAndDelete(1);
        return 0;
    }
    // Reading the count again could touch an object another thread has just destroyed.
    return before - 1;
}

int32_t CmObject::getRefCount() const
{
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_refCount)).load(std::memory_order_relaxed);
}

namespace {

// Constant-initialised, so the manager may install its hooks from a static initialiser.
std::atomic<const CmDependencyHooks*> s_dependencyHooks{nullptr};

} // namespace

const CmDependencyHooks* cmSetDependencyHooks(const CmDependencyHooks* hooks)
{
    return s_dependencyHooks.exchange(hooks, std::memory_order_acq_rel);
}

void CmObject::addDependent(CmObject* dependent)
{
    if (const CmDependencyHooks* hooks = s_dependencyHooks.load(std::memory_order_acquire))
        hooks->addDependent(this, dependent);
}

void CmObject::removeDependent(CmObject* dependent)
{
    if (const CmDependencyHooks* hooks = s_dependencyHooks.load(std::memory_order_acquire))
        hooks->removeDependent(this, dependent);
}

void CmObject::changed(int32_t message)
{
    if (const CmDependencyHooks* hooks = s_dependencyHooks.load(std::memory_order_acquire))
        hooks->notifyChanged(this, message);
    onChanged();
}

void CmObject::deferChanged(int32_t message)
{
    const CmDependencyHooks* hooks = s_dependencyHooks.load(std::memory_order_acquire);
    if (!hooks || !hooks->deferChanged(this, message))
        onChanged();
}

CmObject* castByClassName(const char* className, CmObject* object)
{
    return object && object->isA(className) ? object : nullptr;
}
