// A component module with services in the category "Service": "Steady" starts and stops, "Failing"
// refuses to start, "Stubborn" refuses to stop while WS_SERVICE_REFUSE is set, "Plain" offers no
// service interface. Each logs its calls ("<name> init", "<name> terminate", "<name> gone") and,
// when the context it gets answers the probe interface, "<name> probed".

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/component/ipluginbase.h"
#include "foundation/tests/modules/testfactory.h"

namespace {

constexpr Orvantide::TUID kUnknownIid = WS_IID_BYTES(0x00000000u, 0x00000000u, 0xC0000000u, 0x00000046u);
constexpr Orvantide::TUID kProbeIid = WS_IID_BYTES(0x5E55E55Eu, 0x00000001u, 0x00000002u, 0x00000003u);
constexpr int32_t kClassCount = 4;
const char* const kNames[kClassCount] = {"Steady", "Failing", "Stubborn", "Plain"};

bool sameId(const Orvantide::TUID a, const Orvantide::TUID b)
{
    return std::memcmp(a, b, 16) == 0;
}

void classId(int32_t index, uint8_t* out)
{
    const Orvantide::TUID id = WS_IID_BYTES(0x5E4F1CE0u, 0u, 0u, 0u);
    std::memcpy(out, id, 16);
    out[15] = static_cast<uint8_t>(index + 1);
}

void logAs(int32_t kind, const char* what)
{
    moduleLog((std::string(kNames[kind]) + " " + what).c_str());
}

class Service final : public Orvantide::IPluginBase {
public:
    explicit Service(int32_t kind) : m_kind(kind) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (sameId(iid, kUnknownIid) || (m_kind != 3 && sameId(iid, Orvantide::IPluginBase::iid))) {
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
            logAs(m_kind, "gone");
            delete this;
            return 0;
        }
        return m_count;
    }
    Orvantide::tresult initialize(Orvantide::FUnknown* context) override
    {
        logAs(m_kind, "init");
        void* probe = nullptr;
        if (context && context->queryInterface(kProbeIid, &probe) == Orvantide::kResultOk && probe) {
            static_cast<Orvantide::FUnknown*>(probe)->release();
            logAs(m_kind, "probed");
        }
        return m_kind == 1 ? Orvantide::kResultFalse : Orvantide::kResultOk;
    }
    Orvantide::tresult terminate() override
    {
        logAs(m_kind, "terminate");
        return m_kind == 2 && std::getenv("WS_SERVICE_REFUSE") ? Orvantide::kResultFalse : Orvantide::kResultOk;
    }

private:
    int32_t m_kind;
    uint32_t m_count = 1;
};

class Factory final : public Orvantide::IPluginFactory {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (sameId(iid, kUnknownIid) || sameId(iid, Orvantide::IPluginFactory::iid)) {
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
            delete this;
            return 0;
        }
        return m_count;
    }
    Orvantide::tresult getFactoryInfo(PFactoryInfo* info) override
    {
        std::memset(info, 0, sizeof *info);
        std::strcpy(info->vendor, "Service Maker");
        return Orvantide::kResultOk;
    }
    int32_t countClasses() override { return kClassCount; }
    Orvantide::tresult getClassInfo(int32_t index, PClassInfo* info) override
    {
        if (index < 0 || index >= kClassCount)
            return Orvantide::kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        classId(index, info->cid);
        info->cardinality = 1;
        std::strcpy(info->category, "Service");
        std::strcpy(info->name, kNames[index]);
        return Orvantide::kResultOk;
    }
    Orvantide::tresult createInstance(const Orvantide::TUID cid, const Orvantide::TUID iid, void** obj) override
    {
        *obj = nullptr;
        for (int32_t kind = 0; kind < kClassCount; ++kind) {
            uint8_t id[16];
            classId(kind, id);
            if (sameId(cid, id)) {
                auto* service = new Service(kind);
                const Orvantide::tresult result = service->queryInterface(iid, obj);
                service->release();
                return result;
            }
        }
        return Orvantide::kInvalidArgument;
    }

private:
    uint32_t m_count = 1;
};

} // namespace

WS_MODULE_EXPORT bool InitDll()
{
    return true;
}

WS_MODULE_EXPORT bool ExitDll()
{
    return true;
}

WS_MODULE_EXPORT Orvantide::FUnknown* GetPluginFactory()
{
    return new Factory;
}
