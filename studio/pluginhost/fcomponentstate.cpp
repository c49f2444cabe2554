#include "studio/pluginhost/fcomponentstate.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/object/fuid.h"
#include "foundation/value/ivalue2.h"
#include "studio/pluginhost/icomponentstate.h"

namespace Orvantide {
const TUID IPlugStateChunk::iid = {0x24, 0xA8, 0x41, 0x70, 0x8A, 0x48, 0x9A, 0xFC,
                                   0x8F, 0x07, 0xDA, 0xC0, 0x50, 0x61, 0xE9, 0x33};
const TUID IPlugParameterList::iid = {0x82, 0xB7, 0x66, 0x04, 0xD5, 0x11, 0x86, 0xA0,
                                      0xBE, 0xCC, 0x00, 0xA0, 0xC9, 0xA6, 0x36, 0xBC};
} // namespace Orvantide

namespace fcomponentstate_detail {

// A state block beyond this is refused rather than allocated: no plug-in state comes near it.
constexpr int32_t kMaxStateBytes = 256 * 1024 * 1024;

template <class T>
Orvantide::IPtr<T> queryFor(Orvantide::FUnknown* object)
{
    T* found = nullptr;
    if (!object || object->queryInterface(T::iid, reinterpret_cast<void**>(&found)) != Orvantide::kResultOk || !found)
        return nullptr;
    return Orvantide::IPtr<T>::adopt(found);
}

bool classIdName(Orvantide::IPlugStateChunk& chunk, char (&name)[33])
{
    Orvantide::TUID id = {};
    if (chunk.getClassId(id) != Orvantide::kResultOk)
        return false;
    FUID(id).toString(name);
    return true;
}

} // namespace fcomponentstate_detail

bool storeComponentState(FAttributes* attributes, Orvantide::FUnknown* component)
{
    using namespace fcomponentstate_detail;
    if (!attributes || !component)
        return false;
    if (auto chunk = queryFor<Orvantide::IPlugStateChunk>(component)) {
        int32_t size = 0;
        if (chunk->getState(nullptr, &size) != Orvantide::kResultOk || size <= 0 || size > kMaxStateBytes)
            return false;
        std::vector<uint8_t> block(static_cast<size_t>(size));
        int32_t written = size;
        if (chunk->getState(block.data(), &written) != Orvantide::kResultOk || written <= 0 || written > size)
            return false;
        char name[33] = {};
        return classIdName(*chunk, name) && attributes->setBinary(name, block.data(), written);
    }
    auto list = queryFor<Orvantide::IPlugParameterList>(component);
    if (!list)
        return false;
    const int32_t count = list->getParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        char name[128] = {};
        list->getParameterName(i, name);
        name[sizeof name - 1] = 0;
        Orvantide::FUnknown* parameter = list->getParameter(i);
        if (!parameter)
            continue;
        if (auto full = queryFor<Orvantide::IValue2>(parameter))
            (void)attributes->setDouble(name, full->getValueFloat());
        else if (auto plain = queryFor<Orvantide::IValue>(parameter))
            (void)attributes->setInt64(name, plain->getValue());
    }
    return true;
}

bool restoreComponentState(FAttributes* attributes, Orvantide::FUnknown* component)
{
    using namespace fcomponentstate_detail;
    if (!attributes || !component)
        return false;
    if (auto chunk = queryFor<Orvantide::IPlugStateChunk>(component)) {
        char name[33] = {};
        if (!classIdName(*chunk, name))
            return false;
        const int32_t size = attributes->getBinarySize(name);
        if (size <= 0 || size > kMaxStateBytes)
            return false;
        std::vector<uint8_t> block(static_cast<size_t>(size));
        if (!attributes->getBinary(name, block.data(), size))
            return false;
        return chunk->setState(block.data(), size) == Orvantide::kResultOk;
    }
    auto list = queryFor<Orvantide::IPlugParameterList>(component);
    if (!list)
        return false;
    const int32_t count = list->getParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        char name[128] = {};
        list->getParameterName(i, name);
        name[sizeof name - 1] = 0;
        Orvantide::FUnknown* parameter = list->getParameter(i);
        float number = 0;
        if (!parameter || !attributes->getFloat(name, number))
            continue;
        if (auto full = queryFor<Orvantide::IValue2>(parameter)) {
            full->setValueFloat(number, false);
        } else if (auto plain = queryFor<Orvantide::IValue>(parameter)) {
            if (!std::isfinite(number))
                continue;
            const double whole = std::trunc(static_cast<double>(number));
            if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max())
                continue;
            plain->setValue(static_cast<int32_t>(whole));
        }
    }
    return true;
}
