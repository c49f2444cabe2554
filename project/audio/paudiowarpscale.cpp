#include "project/audio/paudiowarpscale.h"

#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "transport/time/tgtransport.h"

CM_REGISTER_CLASS(PWarpTab, 0)
CM_REGISTER_PERSISTENT(PWarpTab)
CM_REGISTER_CLASS(PAudioWarpScale, 0)
CM_REGISTER_PERSISTENT(PAudioWarpScale)

namespace {

constexpr double kFallbackRate = 44100.0;
// Far more tabs than any clip holds; a count beyond it is a damaged record.
constexpr int32_t kMaxStoredTabs = 1 << 24;

} // namespace

// ---------------------------------------------------------------------------------------------- tab

int32_t PWarpTab::compare(const CmObject* other) const
{
    const auto* tab = static_cast<const PWarpTab*>(other);
    if (tab->m_position == m_position && tab->m_warped == m_warped)
        return 0;
    return tab->m_position < m_position ? 1 : -1;
}

bool PWarpTab::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeDouble(m_position) || !stream->writeDouble(m_warped)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool PWarpTab::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    double position = 0.0, warped = 0.0;
    if (!stream || !stream->readDouble(position) || !stream->readDouble(warped)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!std::isfinite(position) || !std::isfinite(warped)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_position = position;
    m_warped = warped;
    return true;
}

bool PWarpTab::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("Position", m_position);
    attributes.setDouble("Warped", m_warped);
    return true;
}

bool PWarpTab::restoreAttributes(FAttributes& attributes)
{
    double position = m_position, warped = m_warped;
    if (attributes.contains("Position") && !attributes.getDouble("Position", position))
        return false;
    if (attributes.contains("Warped") && !attributes.getDouble("Warped", warped))
        return false;
    if (!std::isfinite(position) || !std::isfinite(warped))
        return false;
    m_position = position;
    m_warped = warped;
    return true;
}

// ---------------------------------------------------------------------------------------------- scale

PAudioWarpScale::PAudioWarpScale(const PAudioWarpScale& other) : TWarpScale(other), m_owner(other.m_owner)
{
    m_tabs.reserve(other.m_tabs.size());
    for (PWarpTab* tab : other.m_tabs)
        m_tabs.push_back(new PWarpTab(*tab));
}

PAudioWarpScale::~PAudioWarpScale()
{
    removeAllTabs();
}

void PAudioWarpScale::removeAllTabs()
{
    for (PWarpTab* tab : m_tabs)
        tab->release();
    m_tabs.clear();
}

PWarpTab* PAudioWarpScale::getTab(int32_t index) const
{
    return index >= 0 && index < countTabs() ? m_tabs[static_cast<size_t>(index)] : nullptr;
}

bool PAudioWarpScale::insertTab(PWarpTab* tab)
{
    if (!tab)
        return false;
    // Binary search with the tab comparison: an equal tab goes after its twin, one of equal position
    // and another warped value before it.
    size_t low = 0, high = m_tabs.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (tab->compare(m_tabs[middle]) >= 0)
            low = middle + 1;
        else
            high = middle;
    }
    m_tabs.insert(m_tabs.begin() + static_cast<std::ptrdiff_t>(low), tab);
    return true;
}

TTimeDomain PAudioWarpScale::getSourceDomain() const
{
    double rate = 0.0;
    if (!m_owner || !m_owner->getWarpSourceRate(rate)) {
        const TGTransport* engine = TGTransport::instance();
        rate = engine ? engine->getSampleRate() : kFallbackRate;
    }
    if (!(rate > 0.0) || !std::isfinite(rate))
        rate = kFallbackRate;
    return TTimeDomain(TTimeDomain::kSamples, rate);
}

TTimeDomain PAudioWarpScale::getWarpedDomain() const
{
    return m_owner ? m_owner->getWarpDomain() : TTimeDomain(TTimeDomain::kSamples, kFallbackRate);
}

double PAudioWarpScale::map(const std::vector<PWarpTab*>& tabs, double key, bool forward)
{
    const auto from = [forward](const PWarpTab* tab) { return forward ? tab->getPosition() : tab->getWarped(); };
    const auto to = [forward](const PWarpTab* tab) { return forward ? tab->getWarped() : tab->getPosition(); };
    const size_t n = tabs.size();
    if (n == 0)
        return key;
    if (n == 1)
        return to(tabs[0]);
    const auto line = [&](size_t a, size_t b) {
        const double k0 = from(tabs[a]), k1 = from(tabs[b]);
        if (!(k0 < k1))
            return to(tabs[a]);
        return to(tabs[a]) + (to(tabs[b]) - to(tabs[a])) * (key - k0) / (k1 - k0);
    };
    if (n == 2)
        return line(0, 1);
    if (key >= from(tabs[n - 1]))
        return to(tabs[n - 1]);
    for (size_t k = n - 1; k > 0; --k) {
        if (from(tabs[k - 1]) == key)
            return to(tabs[k - 1]);
        if (from(tabs[k - 1]) < key)
            return line(k - 1, k);
    }
    return 0.0;
}

double PAudioWarpScale::mapToWarped(double position) const
{
    return map(m_tabs, position, true);
}

double PAudioWarpScale::mapFromWarped(double warped) const
{
    return map(m_tabs, warped, false);
}

double PAudioWarpScale::toWarped(double time, const TWarpContext& context) const
{
    if (m_tabs.empty())
        return time;
    const TTimeDomain source = getSourceDomain();
    const TTimeDomain warped = getWarpedDomain();
    return context.convertFromDomain(mapToWarped(context.convertToDomain(time, source)), warped);
}

double PAudioWarpScale::fromWarped(double time, const TWarpContext& context) const
{
    if (m_tabs.empty())
        return time;
    const TTimeDomain source = getSourceDomain();
    const TTimeDomain warped = getWarpedDomain();
    return context.convertFromDomain(mapFromWarped(context.convertToDomain(time, warped)), source);
}

int32_t PAudioWarpScale::nearestTab(double position) const
{
    const size_t n = m_tabs.size();
    if (n <= 1)
        return 0;
    if (position >= m_tabs[n - 1]->getPosition())
        return static_cast<int32_t>(n - 1);
    for (size_t k = n - 1; k > 0; --k) {
        const double lower = m_tabs[k - 1]->getPosition();
        const double upper = m_tabs[k]->getPosition();
        if (lower <= position && position < upper)
            return static_cast<int32_t>(upper - position < position - lower ? k : k - 1);
    }
    return 0;
}

void PAudioWarpScale::scalePositions(double factor)
{
    const bool musical = getWarpedDomain().isMusical();
    for (PWarpTab* tab : m_tabs) {
        tab->setPosition(tab->getPosition() * factor);
        if (!musical)
            tab->setWarped(tab->getWarped() * factor);
    }
}

void PAudioWarpScale::scaleWarpedPositions(double from, double to)
{
    if (!getWarpedDomain().isMusical())
        return;
    for (PWarpTab* tab : m_tabs)
        tab->setWarped(tab->getWarped() * (to / from));
}

double PAudioWarpScale::sourceOffset(double samplePosition, const TWarpContext& context) const
{
    const TTime time(getSourceDomain(), samplePosition);
    return time.getValueIn(context.getDomain()) - context.getOrigin().getValueIn(context.getDomain());
}

bool PAudioWarpScale::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(countTabs())) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    for (PWarpTab* tab : m_tabs)
        if (!archive.writeObject(tab))
            return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool PAudioWarpScale::readObject(FObjectArchiveBase& archive)
{
    if (archive.getClassVersion(kClassName) != 0)
        return false;
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (!stream || !stream->readInt32(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (count < 0 || count > kMaxStoredTabs) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto tab = castTo<PWarpTab>(archive.readObject(PWarpTab::kClassName));
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        if (tab)
            (void)insertTab(tab.take());
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool PAudioWarpScale::storeAttributes(FAttributes& attributes)
{
    for (PWarpTab* tab : m_tabs)
        (void)attributes.addListObject("WarpTab", Orvantide::IPtr<CmObject>::share(tab));
    return true;
}

bool PAudioWarpScale::restoreAttributes(FAttributes& attributes)
{
    const int32_t count = attributes.getListCount("WarpTab");
    for (int32_t i = 0; i < count; ++i)
        if (auto tab = castTo<PWarpTab>(attributes.getNextListObject("WarpTab", PWarpTab::kClassName)))
            (void)insertTab(tab.take());
    return true;
}
