#include "files/component/fhostpath.h"

#include <cstring>

#include "files/component/hostiid.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"

using Orvantide::kInvalidArgument;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

const Orvantide::TUID Orvantide::IHostPath::iid = FILES_HOST_IID(0xA1C994FE, 0x749E4BFD, 0xAE8F5A05, 0x5AFE8B5E);
const Orvantide::TUID Orvantide::IHostPath::alternateIid =
    FILES_HOST_IID(0x6A5B5808, 0x6DF24D23, 0x9BE7B86E, 0x0540D4BC);

CM_CLASS_WITHOUT_RECORD(FHostPath)

namespace {

int16_t kindFromInterface(int32_t kind)
{
    return (kind >= FPath::kFolder && kind <= FPath::kOther) ? static_cast<int16_t>(kind) : FPath::kFile;
}

// Components get code-page texts in buffers of the documented size. A text that does not fit, or
// has no code-page form (a component would hand back another file's name), is refused and the
// buffer left as it was.
tresult copyOut(const Orvantide::String& text, char* out)
{
    if (!out)
        return kInvalidArgument;
    FString converted;
    if (!FNPath::toCodePage(text, converted) || converted.length() >= FNPath::kNativeTextSize)
        return kResultFalse;
    std::memcpy(out, converted.getText(), static_cast<size_t>(converted.length()) + 1);
    return kResultOk;
}

FString takeIn(const char* text)
{
    return FNPath::fromCodePage(text ? text : "");
}

Orvantide::FUnknown* createPath()
{
    return (new FHostPath(FPath::kFile))->getInterface();
}

void registerPathHostClasses()
{
    (void)registerHostClass(FUID(Orvantide::IHostPath::iid), &createPath);
    (void)registerHostClass(FUID(Orvantide::IHostPath::alternateIid), &createPath);
}

[[maybe_unused]] const int32_t s_fhostpathRegistration = registerStartupFunction(0, &registerPathHostClasses);

} // namespace

FHostPath::FHostPath(int16_t kind) : FNPath(kind) {}

FHostPath::FHostPath(const FNPath& path) : FNPath(path) {}

FHostPath::FHostPath(const FHostPath& other) : FNPath(other) {}

tresult FHostPath::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::IHostPath::iid, &m_interface}, {Orvantide::IHostPath::alternateIid, &m_interface}}))
        return kResultOk;
    return FNPath::queryInterface(iid, obj);
}

FNPath* FHostPath::pathOf(Orvantide::FUnknown* unknown)
{
    if (!unknown)
        return nullptr;
    void* object = nullptr;
    if (unknown->queryInterface(CmObject::cmObjectIid, &object) != kResultOk || !object)
        return nullptr;
    return castTo<FNPath>(static_cast<CmObject*>(object));
}

// --- the interface

tresult FHostPath::Interface::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return m_owner.queryInterface(iid, obj);
}

uint32_t FHostPath::Interface::addRef()
{
    return m_owner.addRef();
}

uint32_t FHostPath::Interface::release()
{
    return m_owner.release();
}

tresult FHostPath::Interface::getFullPath(char* text)
{
    Orvantide::String full;
    m_owner.getFullPath(full);
    return copyOut(full, text);
}

tresult FHostPath::Interface::setFullPath(const char* text, int32_t kind)
{
    m_owner.setFullPath(takeIn(text).getText(), kindFromInterface(kind));
    return kResultOk;
}

tresult FHostPath::Interface::setName(const char* name)
{
    m_owner.setName(takeIn(name).getText());
    return kResultOk;
}

tresult FHostPath::Interface::getName(char* name)
{
    return copyOut(m_owner.getName(), name);
}

tresult FHostPath::Interface::getFolder(char* folder)
{
    Orvantide::String text;
    m_owner.getFolder(text);
    return copyOut(text, folder);
}

tresult FHostPath::Interface::getKind(int32_t* kind)
{
    if (!kind)
        return kInvalidArgument;
    *kind = m_owner.getKind();
    return kResultOk;
}

tresult FHostPath::Interface::descend(const char* name, int32_t kind)
{
    m_owner.descend(takeIn(name).getText(), kindFromInterface(kind));
    return kResultOk;
}

tresult FHostPath::Interface::ascend()
{
    (void)m_owner.ascend();
    return kResultOk;
}

tresult FHostPath::Interface::getFileType(FFileType::ComponentRecord* record)
{
    if (!record)
        return kInvalidArgument;
    m_owner.getFileType().toComponentRecord(*record);
    return kResultOk;
}

tresult FHostPath::Interface::setFileType(const FFileType::ComponentRecord* record)
{
    if (!record)
        return kInvalidArgument;
    FFileType type;
    type.fromComponentRecord(*record);
    m_owner.setFileType(type);
    return kResultOk;
}

tresult FHostPath::Interface::makeUniqueName()
{
    (void)m_owner.makeUniqueName();
    return kResultOk;
}

tresult FHostPath::Interface::clone(Orvantide::IHostPath** copy)
{
    if (!copy)
        return kInvalidArgument;
    *copy = (new FHostPath(m_owner))->getInterface();
    return kResultOk;
}

tresult FHostPath::Interface::appendTypeExtension(int32_t replace)
{
    m_owner.appendTypeExtension(replace != 0);
    return kResultOk;
}

tresult FHostPath::Interface::getExtension(char* extension)
{
    constexpr int32_t kLongestExtension = 31;
    Orvantide::String text;
    if (!m_owner.getExtension(text) || text.length() > kLongestExtension)
        return kResultFalse;
    return copyOut(text, extension);
}

tresult FHostPath::Interface::getNameWithoutExtension(char* name)
{
    Orvantide::String text;
    m_owner.getNameWithoutExtension(text, false);
    return copyOut(text, name);
}
