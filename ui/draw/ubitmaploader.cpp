#include "ui/draw/ubitmaploader.h"

#include <cstring>

#include "files/path/fnpath.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"

CM_REGISTER_CLASS(UBitmapLoader, 0)

namespace {

void registerBitmapLoaderClasses()
{
    (void)registerHostClass(FUID(UBitmapLoader::kClassId), &UBitmapLoader::create);
    (void)registerHostClass(FUID(Orvantide::IBitmapLoader::iid), &UBitmapLoader::create);
}

const int32_t s_bitmapLoaderClasses = registerStartupFunction(0, &registerBitmapLoaderClasses);

} // namespace

UBitmapLoader::~UBitmapLoader() = default;

Orvantide::FUnknown* UBitmapLoader::create()
{
    return static_cast<Orvantide::IBitmapLoader*>(new UBitmapLoader);
}

Orvantide::tresult UBitmapLoader::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* loader = static_cast<Orvantide::IBitmapLoader*>(this);
    if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IBitmapLoader::iid, loader}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult UBitmapLoader::load(Orvantide::IBitmapPathProvider* provider, int16_t imageIndex)
{
    (void)imageIndex;   // the picture handlers read the first image of a file
    if (!provider)
        return Orvantide::kInvalidArgument;
    char path[1024] = {};
    if (provider->getPath(path, static_cast<int32_t>(sizeof path)) != Orvantide::kResultOk)
        return Orvantide::kResultFalse;
    path[sizeof path - 1] = 0;
    FNPath native;
    native.setSystemText(path, FPath::kFile);
    auto picture = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(native, 0));
    if (!picture->hasPixels())
        return Orvantide::kResultFalse;
    m_loaded = std::move(picture);
    return Orvantide::kResultOk;
}

Orvantide::tresult UBitmapLoader::getInfo(Orvantide::HostBitmapInfo* info)
{
    if (!info)
        return Orvantide::kInvalidArgument;
    *info = Orvantide::HostBitmapInfo{};
    if (m_loaded) {
        info->width = m_loaded->getWidth();
        info->height = m_loaded->getHeight();
        info->bitsPerPixel = static_cast<uint16_t>(m_loaded->getDepth());
        info->handle = reinterpret_cast<uintptr_t>(m_loaded.get());
        info->pixels = reinterpret_cast<uintptr_t>(m_loaded->getPixels());
        info->rowStride = static_cast<int32_t>(m_loaded->getRowStride());
    }
    return Orvantide::kResultOk;
}

uint8_t* UBitmapLoader::getRow(int32_t row)
{
    if (!m_loaded || row < 0 || row >= m_loaded->getHeight())
        return nullptr;
    return m_loaded->getMemoryRow(m_loaded->getHeight() - row - 1);
}

Orvantide::tresult UBitmapLoader::getBitmap(Orvantide::FUnknown** bitmap)
{
    if (!bitmap)
        return Orvantide::kInvalidArgument;
    if (!m_loaded) {
        *bitmap = nullptr;
        return Orvantide::kResultFalse;
    }
    m_loaded->addReference();
    *bitmap = static_cast<CmObject*>(m_loaded.get());
    return Orvantide::kResultOk;
}
