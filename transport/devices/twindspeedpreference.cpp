#include "transport/devices/twindspeedpreference.h"

#include <cmath>
#include <cstdlib>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/text/ftranslationtable.h"
#include "transport/devices/transportdevice.h"

CM_REGISTER_CLASS(TWindspeedPreference, 0)

namespace {

constexpr const char* kWindTitle = "Wind Speed Options";
constexpr const char* kWindSetName = "WindSpeedOptions";
constexpr const char* kWindAttributesName = "Attributes";

// Add 0.5 and truncate, as the page shows the device's speeds.
int32_t roundedWindFactor(double value)
{
    const double r = std::trunc(value + 0.5);
    if (!(r > INT32_MIN))
        return INT32_MIN;
    return r < INT32_MAX ? static_cast<int32_t>(r) : INT32_MAX;
}

// A whole number or float, or a text that is one number and nothing else; finite.
bool readWindNumber(const FAttributes& attributes, const char* key, double& value)
{
    if (const char* text = attributes.getText(key)) {
        char* end = nullptr;
        value = std::strtod(text, &end);
        if (end == text || *end != 0)
            return false;
    } else if (!attributes.getDouble(key, value)) {
        return false;
    }
    return std::isfinite(value);
}

} // namespace

TWindspeedPreference::TWindspeedPreference() : TWindspeedPreference(TransportDevice::instance()) {}

TWindspeedPreference::TWindspeedPreference(TransportDevice* device)
    : m_device(device), m_title(translateText(kWindTitle)), m_modeGroup(new URadioValueGroup),
      m_adjustToZoom(new UValue), m_fixed(new UValue)
{
    // The first state is set before anybody listens, so that no notice of it is still on its way
    // when the user makes the first choice.
    if (!m_device || m_device->getWindMode() == 1) {
        setMode(true);
        m_speedFactor.setValue(kDefaultFactor);
    } else {
        setMode(false);
        m_speedFactor.setValue(roundedWindFactor(m_device->getWindSpeed()));
    }
    m_fastWindFactor.setValue(m_device ? roundedWindFactor(m_device->getFastWindFactor()) : kDefaultFactor);
    m_modeGroup->addValue(m_adjustToZoom, nullptr);
    m_modeGroup->addValue(m_fixed, nullptr);
    watchModes();
}

TWindspeedPreference::TWindspeedPreference(const TWindspeedPreference& other)
    : CmObject(other), m_device(other.m_device), m_title(other.m_title), m_modeGroup(other.m_modeGroup),
      m_adjustToZoom(other.m_adjustToZoom), m_fixed(other.m_fixed), m_speedFactor(other.m_speedFactor),
      m_fastWindFactor(other.m_fastWindFactor), m_pageOpen(other.m_pageOpen)
{
    m_modeGroup->addReference();
    m_adjustToZoom->addReference();
    m_fixed->addReference();
    watchModes();
}

TWindspeedPreference::~TWindspeedPreference()
{
    m_adjustToZoom->removeDependent(this);
    m_fixed->removeDependent(this);
    m_adjustToZoom->releaseReference();
    m_fixed->releaseReference();
    m_modeGroup->releaseReference();
}

void TWindspeedPreference::watchModes()
{
    m_adjustToZoom->addDependent(this);
    m_fixed->addDependent(this);
}

void TWindspeedPreference::setMode(bool adjustToZoom)
{
    // Both directly, so that the page is consistent before the group hears of it.
    m_adjustToZoom->setValue(adjustToZoom ? 1 : 0);
    m_fixed->setValue(adjustToZoom ? 0 : 1);
    m_speedFactor.setEnabled(!adjustToZoom);
}

void TWindspeedPreference::update(CmObject* sender, int32_t message)
{
    if (message == UValue::kMessageChanged && (sender == m_adjustToZoom || sender == m_fixed))
        m_speedFactor.setEnabled(m_fixed->getValue() != 0);
}

const char* TWindspeedPreference::getTitle() const
{
    return m_title.getText();
}

void TWindspeedPreference::resetToDefaults()
{
    setMode(true);
    m_speedFactor.setValue(kDefaultFactor);
    m_fastWindFactor.setValue(kDefaultFactor);
}

void TWindspeedPreference::apply()
{
    if (!m_device)
        return;
    if (m_adjustToZoom->getValue() != 0) {
        m_device->setWindMode(1);
    } else {
        m_device->setWindMode(0);
        m_device->setWindSpeed(m_speedFactor.getValue());
    }
    m_device->setFastWindFactor(m_fastWindFactor.getValue());
}

bool TWindspeedPreference::storeAttributes(FAttributes& attributes)
{
    if (m_pageOpen || !m_device) {
        return attributes.setInt64("Mode", m_adjustToZoom->getValue() != 0 ? 1 : 0) &&
               attributes.setInt64("FixSpeed", m_speedFactor.getValue()) &&
               attributes.setInt64("FastWindFactor", m_fastWindFactor.getValue());
    }
    return attributes.setInt64("Mode", m_device->getWindMode()) &&
           attributes.setDouble("FixSpeed", m_device->getWindSpeed()) &&
           attributes.setDouble("FastWindFactor", m_device->getFastWindFactor());
}

bool TWindspeedPreference::restoreAttributes(FAttributes& attributes)
{
    double mode = 0.0, speed = 0.0, fast = 0.0;
    if (!readWindNumber(attributes, "Mode", mode) || !readWindNumber(attributes, "FixSpeed", speed) ||
        !readWindNumber(attributes, "FastWindFactor", fast))
        return false;
    if (mode != 0.0) {
        setMode(true);
        m_speedFactor.setValue(kDefaultFactor);
    } else {
        setMode(false);
        m_speedFactor.setValue(roundedWindFactor(speed)); // the value's range clamps
    }
    m_fastWindFactor.setValue(roundedWindFactor(fast));
    return true;
}

bool TWindspeedPreference::save(FDefaultPool* pool)
{
    Orvantide::IPtr<FAttributes> attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    if (!storeAttributes(*attributes))
        return false;
    FDefaultPool& target = pool ? *pool : FDefaultPool::global();
    return target.setObject(kWindSetName, kWindAttributesName, Orvantide::IPtr<CmObject>(std::move(attributes)), 0);
}

bool TWindspeedPreference::load(FDefaultPool* pool)
{
    FDefaultPool& source = pool ? *pool : FDefaultPool::global();
    auto* attributes = castTo<FAttributes>(source.getObject(kWindSetName, kWindAttributesName, "FAttributes", 0));
    if (!attributes || !restoreAttributes(*attributes))
        return false;
    apply();
    return true;
}

void TWindspeedPreference::offer()
{
    FPreferenceOffer page;
    page.kind = FPreferenceOffer::Kind::kPage;
    page.label = kWindTitle;
    page.page = kWindTitle;
    page.owner = kWindSetName;
    page.key = kWindAttributesName;
    page.makePage = [] { return Orvantide::IPtr<CmObject>::adopt(new TWindspeedPreference); };
    FPreferenceRegistry::offer(page);
}
