// A component module with two classes, described through the extended factory interface. Its
// factory flags come from WS_COMPONENT_FLAGS so that tests can mark its classes discardable.

#include <cstdlib>
#include <cstring>

#include "foundation/component/ipluginfactory.h"
#include "foundation/tests/modules/testfactory.h"

namespace {

// The module links nothing of the program, so it spells the base interface out.
constexpr Orvantide::TUID kUnknownIid = WS_IID_BYTES(0x00000000u, 0x00000000u, 0xC0000000u, 0x00000046u);
constexpr Orvantide::TUID kFirstClass = WS_IID_BYTES(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
constexpr Orvantide::TUID kSecondClass = WS_IID_BYTES(0x55555555u, 0x66666666u, 0x77777777u, 0x88888888u);
// An interface only the instances answer, for the wrappers that go by interface.
constexpr Orvantide::TUID kInstanceInterface =
    WS_IID_BYTES(0xABCDEF01u, 0x23456789u, 0xABCDEF01u, 0x23456789u);

bool sameId(const Orvantide::TUID a, const Orvantide::TUID b)
{
    return std::memcmp(a, b, 16) == 0;
}

class Instance final : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (sameId(iid, kUnknownIid) || sameId(iid, kInstanceInterface)) {
            addRef();
            *obj = this;
            return Orvantide::kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++m_count; }
    uint32_t release() override
    {
        if (--m_count == 0) {
            moduleLog("instance gone");
            delete this;
            return 0;
        }
        return m_count;
    }

private:
    uint32_t m_count = 1;
};

class Factory final : public Orvantide::IPluginFactory2 {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (sameId(iid, kUnknownIid) || sameId(iid, Orvantide::IPluginFactory::iid) ||
            sameId(iid, Orvantide::IPluginFactory2::iid)) {
            addRef();
            *obj = this;
            return Orvantide::kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++m_count; }
    uint32_t release() override
    {
        if (--m_count == 0) {
            moduleLog("released");
            delete this;
            return 0;
        }
        return m_count;
    }

    Orvantide::tresult getFactoryInfo(PFactoryInfo* info) override
    {
        std::strcpy(info->vendor, "Module Maker");
        std::strcpy(info->url, "https://modules.example");
        // Filled to the last byte, no terminator: the reader must stop at the field's end.
        std::memset(info->email, 'm', sizeof info->email);
        const char* flags = std::getenv("WS_COMPONENT_FLAGS");
        info->flags = flags ? std::atoi(flags) : 0;
        return Orvantide::kResultOk;
    }
    int32_t countClasses() override { return 2; }
    Orvantide::tresult getClassInfo(int32_t index, PClassInfo* info) override
    {
        if (index < 0 || index > 1)
            return Orvantide::kInvalidArgument;
        std::memcpy(info->cid, index == 0 ? kFirstClass : kSecondClass, 16);
        info->cardinality = 0x7FFFFFFF;
        std::strcpy(info->category, "Audio Process");
        std::strcpy(info->name, index == 0 ? "Shimmer" : "Brighten");
        return Orvantide::kResultOk;
    }
    Orvantide::tresult getClassInfo2(int32_t index, PClassInfo* info) override
    {
        const Orvantide::tresult result = getClassInfo(index, info);
        if (result == Orvantide::kResultOk) {
            std::strcpy(info->version, index == 0 ? "1.0" : "2.5");
            if (index == 1)
                std::strcpy(info->vendor, "Class Maker");
        }
        return result;
    }
    Orvantide::tresult createInstance(const Orvantide::TUID classId, const Orvantide::TUID iid,
                                      void** obj) override
    {
        *obj = nullptr;
        if (!sameId(classId, kFirstClass) && !sameId(classId, kSecondClass))
            return Orvantide::kInvalidArgument;
        auto* instance = new Instance;
        const Orvantide::tresult result = instance->queryInterface(iid, obj);
        instance->release();
        return result;
    }

private:
    uint32_t m_count = 1;
};

} // namespace

WS_MODULE_EXPORT bool InitDll()
{
    moduleLog("init");
    return true;
}

WS_MODULE_EXPORT bool ExitDll()
{
    moduleLog("exit");
    return true;
}

WS_MODULE_EXPORT Orvantide::FUnknown* GetPluginFactory()
{
    moduleLog("factory");
    return new Factory;
}
