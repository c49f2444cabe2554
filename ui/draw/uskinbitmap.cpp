#include "ui/draw/uskinbitmap.h"

#include "files/image/udibitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/draw/uidescription.h"

CM_REGISTER_CLASS(USkinBitmap, 0)
CM_REGISTER_CLASS(UBitmapCollection, 0)
CM_REGISTER_CLASS(USkinBitmapCollection, 0)

// ---- USkinBitmap

USkinBitmap::USkinBitmap(const char* name) : UBitmap(UPoint{0, 0}), m_name(name ? name : "")
{
    UIWizard::getOrCreate().addSkinDependent(this);
    m_registered = true;
    skinChanged();
}

USkinBitmap::USkinBitmap(const USkinBitmap& other)
    : UBitmap(other), ISkinDependent(), m_skinPicture(other.m_skinPicture), m_name(other.m_name)
{
}

USkinBitmap::~USkinBitmap()
{
    m_skinPicture = nullptr;
    if (m_registered)
        if (UIWizard* manager = UIWizard::instance())
            manager->removeSkinDependent(this);
}

void USkinBitmap::skinChanged()
{
    m_skinPicture = nullptr;
    UIWizard* manager = UIWizard::instance();
    if (manager && manager->getDescription())
        m_skinPicture = Orvantide::IPtr<UBitmap>::share(manager->getDescription()->getBitmap(m_name.c_str(), true));
    // Pictures the code filled in come first; the skin read from XML gives the rest.
    if (!m_skinPicture && manager && manager->findDocument())
        m_skinPicture = Orvantide::IPtr<UBitmap>::share(manager->findDocument()->getBitmap(m_name, 1));
}

UDIBitmap* USkinBitmap::getHandle()
{
    return m_skinPicture ? m_skinPicture->getHandle() : nullptr;
}

URect USkinBitmap::getBounds()
{
    return m_skinPicture ? m_skinPicture->getBounds() : URect{};
}

int32_t USkinBitmap::getWidth() const
{
    return m_skinPicture ? m_skinPicture->getWidth() : 0;
}

int32_t USkinBitmap::getHeight() const
{
    return m_skinPicture ? m_skinPicture->getHeight() : 0;
}

int32_t USkinBitmap::getBitDepth()
{
    return m_skinPicture ? m_skinPicture->getBitDepth() : 0;
}

void USkinBitmap::setTransparentColor(const UColor& color)
{
    if (m_skinPicture)
        m_skinPicture->setTransparentColor(color);
}

void USkinBitmap::clearTransparency()
{
    if (m_skinPicture)
        m_skinPicture->clearTransparency();
}

bool USkinBitmap::hasTransparentColor() const
{
    return m_skinPicture && m_skinPicture->hasTransparentColor();
}

bool USkinBitmap::createHandle()
{
    return m_skinPicture && m_skinPicture->createHandle();
}

bool USkinBitmap::copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst)
{
    return m_skinPicture && m_skinPicture->copyFromDevice(device, src, dst);
}

bool USkinBitmap::copyFromBitmap(UBitmap& other, const URect& src, const URect& dst)
{
    return m_skinPicture && m_skinPicture->copyFromBitmap(other, src, dst);
}

Orvantide::IPtr<UBitmap> USkinBitmap::copySection(const URect& area)
{
    return m_skinPicture ? m_skinPicture->copySection(area) : nullptr;
}

bool USkinBitmap::draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode)
{
    return m_skinPicture && m_skinPicture->draw(device, src, dst, mode);
}

bool USkinBitmap::resize(UPoint newSize)
{
    return m_skinPicture && m_skinPicture->resize(newSize);
}

// ---- UBitmapCollection

UBitmapCollection::UBitmapCollection(UBitmap* bitmap)
{
    (void)add(bitmap);
    (void)select(0);
}

UBitmapCollection::UBitmapCollection(int32_t firstResource, int32_t count, const FBuiltinResource* module)
{
    for (int32_t i = 0; i < count; ++i)
        (void)addResource(firstResource + i, module);
    (void)select(0);
}

UBitmapCollection::UBitmapCollection(const UBitmapCollection& other) : CmObject(other), m_current(other.m_current)
{
    m_bitmaps.reserve(other.m_bitmaps.size());
    for (UBitmap* bitmap : other.m_bitmaps) {
        bitmap->addReference();
        m_bitmaps.push_back(bitmap);
    }
}

UBitmapCollection::~UBitmapCollection()
{
    for (UBitmap* bitmap : m_bitmaps)
        bitmap->releaseReference();
}

bool UBitmapCollection::addResource(int32_t resourceId, const FBuiltinResource* module)
{
    m_bitmaps.push_back(new UBitmapResource(resourceId, module));
    return true;
}

bool UBitmapCollection::add(UBitmap* bitmap)
{
    if (bitmap)
        m_bitmaps.push_back(bitmap);
    return true;
}

bool UBitmapCollection::select(int32_t index)
{
    m_current = at(index);
    return true;
}

int32_t UBitmapCollection::count() const
{
    return static_cast<int32_t>(m_bitmaps.size());
}

UBitmap* UBitmapCollection::at(int32_t index) const
{
    return index >= 0 && index < count() ? m_bitmaps[static_cast<size_t>(index)] : nullptr;
}

UBitmap* UBitmapCollection::current() const
{
    return m_current;
}

// ---- USkinBitmapCollection

USkinBitmapCollection::USkinBitmapCollection(const char* name) : m_name(name)
{
    UIWizard::getOrCreate().addSkinDependent(this);
    m_registered = true;
}

USkinBitmapCollection::USkinBitmapCollection(const USkinBitmapCollection& other)
    : UBitmapCollection(other), ISkinDependent(), m_skinCollection(other.m_skinCollection), m_name(other.m_name)
{
}

USkinBitmapCollection::~USkinBitmapCollection()
{
    m_skinCollection = nullptr;
    if (m_registered)
        if (UIWizard* manager = UIWizard::instance())
            manager->removeSkinDependent(this);
}

void USkinBitmapCollection::skinChanged()
{
    m_skinCollection = nullptr;
    UIWizard* manager = UIWizard::instance();
    if (manager && manager->getDescription())
        m_skinCollection = Orvantide::IPtr<UBitmapCollection>::share(manager->getDescription()->getBitmapCollection(m_name));
    const char* name = m_name ? m_name : "";
    if (!m_skinCollection && manager && manager->findDocument())
        m_skinCollection = Orvantide::IPtr<UBitmapCollection>::share(manager->findDocument()->getCollection(name));
}

bool USkinBitmapCollection::addResource(int32_t resourceId, const FBuiltinResource* module)
{
    return m_skinCollection && m_skinCollection->addResource(resourceId, module);
}

bool USkinBitmapCollection::add(UBitmap* bitmap)
{
    if (!m_skinCollection) {
        // Taken over: a reference nobody keeps would be lost.
        if (bitmap)
            bitmap->releaseReference();
        return false;
    }
    return m_skinCollection->add(bitmap);
}

bool USkinBitmapCollection::select(int32_t index)
{
    return m_skinCollection && m_skinCollection->select(index);
}

int32_t USkinBitmapCollection::count() const
{
    return m_skinCollection ? m_skinCollection->count() : 0;
}

UBitmap* USkinBitmapCollection::at(int32_t index) const
{
    return m_skinCollection ? m_skinCollection->at(index) : nullptr;
}

UBitmap* USkinBitmapCollection::current() const
{
    return m_skinCollection ? m_skinCollection->current() : nullptr;
}

// ---- USkinColor

USkinColor::USkinColor(const char* name, const UColor& fallback) : UColor(fallback), m_name(name ? name : ""), m_default(fallback)
{
    UIWizard::getOrCreate().addSkinDependent(this);
    skinChanged();
}

USkinColor::USkinColor(const USkinColor& other)
    : UColor(other), ISkinDependent(), m_name(other.m_name), m_default(other.m_default)
{
    UIWizard::getOrCreate().addSkinDependent(this);
}

USkinColor::~USkinColor()
{
    if (UIWizard* manager = UIWizard::instance())
        manager->removeSkinDependent(this);
}

void USkinColor::skinChanged()
{
    UIWizard* manager = UIWizard::instance();
    UColor value = m_default;
    if (manager && manager->findDocument())
        (void)manager->findDocument()->getColor(m_name, value);
    // Colours the code set come before the skin's.
    if (manager && manager->getDescription())
        value = manager->getDescription()->getColor(m_name.c_str(), value);
    static_cast<UColor&>(*this) = value;
}
