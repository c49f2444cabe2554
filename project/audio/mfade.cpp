#include "project/audio/mfade.h"

#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/fstream.h"
#include "project/mevent.h"
#include "project/minterpolator.h"

CM_REGISTER_ABSTRACT_CLASS(MFade, 3)
CM_REGISTER_CLASS(MFadeIn, 0)
CM_REGISTER_PERSISTENT(MFadeIn)
CM_REGISTER_CLASS(MFadeOut, 0)
CM_REGISTER_PERSISTENT(MFadeOut)
CM_REGISTER_CLASS(MCrossFade, 2)
CM_REGISTER_PERSISTENT(MCrossFade)

namespace {

constexpr const char* kFadeInSettingsSection = "Fade In Settings";
constexpr const char* kFadeOutSettingsSection = "Fade Out Settings";
constexpr const char* kFadeDefaultCurveKey = "Default Curve";
constexpr const char* kFadeDefaultLengthKey = "Default Length";

Orvantide::IPtr<MInterpolator> fadeCurveCopy(const MInterpolator* curve)
{
    return curve ? castTo<MInterpolator>(Orvantide::IPtr<CmObject>::adopt(curve->clone())) : nullptr;
}

Orvantide::IPtr<MInterpolator> fadeStoredCurve(const char* section, Orvantide::IPtr<MInterpolator> (*makeRamp)(double))
{
    auto* stored = castTo<MInterpolator>(FDefaultPool::global().getObject(section, kFadeDefaultCurveKey, MInterpolator::kClassName, 0));
    auto copy = fadeCurveCopy(stored);
    return copy ? copy : makeRamp(1.0);
}

void fadeStoreCurve(const char* section, const MInterpolator* curve)
{
    if (auto copy = fadeCurveCopy(curve))
        (void)FDefaultPool::global().setObject(section, kFadeDefaultCurveKey, std::move(copy), 0);
}

double fadeStoredLength(const char* section)
{
    FDefaults* defaults = FDefaultPool::global().getDefaults(section, 0, false);
    double length = 0.0;
    return defaults && defaults->tryGetFloat(kFadeDefaultLengthKey, length) && std::isfinite(length) ? length : 0.0;
}

void fadeStoreLength(const char* section, double length)
{
    if (FDefaults* defaults = FDefaultPool::global().getDefaults(section, 0, true))
        (void)defaults->setFloat(kFadeDefaultLengthKey, length);
}

Orvantide::IPtr<MInterpolator> fadeRamp(double length, double from, double to)
{
    auto curve = Orvantide::IPtr<MInterpolator>::adopt(new MLinearInterpolator);
    (void)curve->addPoint(MPoint(0.0, from));
    (void)curve->addPoint(MPoint(length, to));
    curve->computeBounds();
    return curve;
}

// Old records' file references: version 0 an audio file object, version 1 a counted record.
bool skipFadeFileReference(FObjectArchiveBase& archive, int16_t version)
{
    if (version == 0) {
        (void)archive.readObject("AudioFile");
        return archive.getError() == FObjectArchiveBase::kNoError;
    }
    if (version == 1) {
        int64_t count = 0;
        if (!archive.getStream() || !archive.getStream()->readInt64(count)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        // The records of the old file references are not readable any more.
        if (count != 0) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
    }
    return true;
}

} // namespace

MFade::MFade(MInterpolator* curve) : m_curve(Orvantide::IPtr<MInterpolator>::adopt(curve)) {}

MFade::MFade(const MFade& other)
    : CmObject(other), m_curve(fadeCurveCopy(other.m_curve.get())), m_parked(fadeCurveCopy(other.m_parked.get())),
      m_splice(other.m_splice)
{
}

MFade::~MFade() = default;

double MFade::getLength() const
{
    return m_curve ? m_curve->getXMax() : 0.0;
}

void MFade::setCurve(MInterpolator* curve)
{
    auto incoming = Orvantide::IPtr<MInterpolator>::adopt(curve);
    if (m_curve && incoming && incoming->setXRange(m_curve->getXMin(), m_curve->getXMax()))
        incoming->prepare();
    m_curve = std::move(incoming);
}

void MFade::setLength(double length)
{
    if (!std::isfinite(length))
        length = 0.0;
    if (length == getLength())
        return;
    if (length <= 0.0) {
        if (m_curve)
            m_parked = std::move(m_curve);
        return;
    }
    if (!m_curve) {
        if (m_parked) {
            m_curve = std::move(m_parked);
        } else {
            setDefaultCurve(length);
            if (m_curve) {
                m_curve->computeBounds();
                m_curve->prepare();
            }
            return;
        }
    }
    (void)m_curve->setXRange(0.0, length);
    (void)m_curve->setYRange(0.0, 1.0);
    m_curve->prepare();
}

void MFade::takeDefault(Orvantide::IPtr<MInterpolator> curve, double length)
{
    m_curve = std::move(curve);
    if (!m_curve)
        return;
    (void)m_curve->setXRange(0.0, length);
    (void)m_curve->setYRange(0.0, 1.0);
    m_curve->prepare();
}

bool MFade::writeObject(FObjectArchiveBase& archive)
{
    if (!archive.writeObject(m_curve.get()))
        return false;
    if (!archive.getStream() || !archive.getStream()->writeDouble(m_splice)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MFade::readObject(FObjectArchiveBase& archive)
{
    auto curve = castTo<MInterpolator>(archive.readObject(MInterpolator::kClassName));
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    const int16_t version = archive.getClassVersion(MFade::kClassName);
    if (!skipFadeFileReference(archive, version))
        return false;
    double splice = m_splice;
    if (version >= 3 && (!archive.getStream() || !archive.getStream()->readDouble(splice))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_parked = nullptr;
    m_curve = std::move(curve);
    m_splice = splice;
    return true;
}

bool MFade::storeAttributes(FAttributes& attributes)
{
    if (m_curve)
        attributes.setObject("Curve", m_curve);
    return true;
}

bool MFade::restoreAttributes(FAttributes& attributes)
{
    m_parked = nullptr;
    m_curve = castTo<MInterpolator>(attributes.getObject("Curve", MInterpolator::kClassName));
    return true;
}

Orvantide::IPtr<MInterpolator> MFade::getDefaultFadeInCurve()
{
    return fadeStoredCurve(kFadeInSettingsSection, &MFade::makeFadeInRamp);
}

void MFade::setDefaultFadeInCurve(const MInterpolator* curve)
{
    fadeStoreCurve(kFadeInSettingsSection, curve);
}

double MFade::getDefaultFadeInLength()
{
    return fadeStoredLength(kFadeInSettingsSection);
}

void MFade::setDefaultFadeInLength(double length)
{
    fadeStoreLength(kFadeInSettingsSection, length);
}

Orvantide::IPtr<MInterpolator> MFade::getDefaultFadeOutCurve()
{
    return fadeStoredCurve(kFadeOutSettingsSection, &MFade::makeFadeOutRamp);
}

void MFade::setDefaultFadeOutCurve(const MInterpolator* curve)
{
    fadeStoreCurve(kFadeOutSettingsSection, curve);
}

double MFade::getDefaultFadeOutLength()
{
    return fadeStoredLength(kFadeOutSettingsSection);
}

void MFade::setDefaultFadeOutLength(double length)
{
    fadeStoreLength(kFadeOutSettingsSection, length);
}

Orvantide::IPtr<MInterpolator> MFade::makeFadeInRamp(double length)
{
    return fadeRamp(length, 0.0, 1.0);
}

Orvantide::IPtr<MInterpolator> MFade::makeFadeOutRamp(double length)
{
    return fadeRamp(length, 1.0, 0.0);
}

void MFadeIn::setDefaultCurve(double length)
{
    takeDefault(getDefaultFadeInCurve(), length);
}

double MFadeIn::getStartInClip(const MEvent& event) const
{
    return event.getOffset();
}

void MFadeOut::setDefaultCurve(double length)
{
    takeDefault(getDefaultFadeOutCurve(), length);
}

double MFadeOut::getStartInClip(const MEvent& event) const
{
    return event.getOffset() + event.getLength() - getLength();
}

bool MCrossFade::readObject(FObjectArchiveBase& archive)
{
    auto left = castTo<MInterpolator>(archive.readObject(MInterpolator::kClassName));
    auto right = castTo<MInterpolator>(archive.readObject(MInterpolator::kClassName));
    auto linked = archive.readObject("MAudioEvent");
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    const int16_t version = archive.getClassVersion(kClassName);
    if (version < 2) {
        int32_t skipped = 0;
        if (!archive.getStream() || !archive.getStream()->readInt32(skipped)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
    }
    if (!skipFadeFileReference(archive, version))
        return false;
    m_left = std::move(left);
    m_right = std::move(right);
    m_linked = std::move(linked);
    return true;
}

// Nothing stores crossfade records any more; the form mirrors the reader so that a record written
// for a test or a copy reads back.
bool MCrossFade::writeObject(FObjectArchiveBase& archive)
{
    return archive.writeObject(m_left.get()) && archive.writeObject(m_right.get()) &&
           archive.writeObject(m_linked.get());
}

bool MCrossFade::storeAttributes(FAttributes& attributes)
{
    (void)attributes;
    return false;
}

bool MCrossFade::restoreAttributes(FAttributes& attributes)
{
    m_left = castTo<MInterpolator>(attributes.getObject("Left Curve", MInterpolator::kClassName));
    m_right = castTo<MInterpolator>(attributes.getObject("Right Curve", MInterpolator::kClassName));
    m_linked = attributes.getObject("Linked to", "MAudioEvent");
    return true;
}
