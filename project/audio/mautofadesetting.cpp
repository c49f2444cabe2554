#include "project/audio/mautofadesetting.h"

#include "project/mroot.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/startup/finitializer.h"
#include "foundation/stream/fstream.h"
#include "project/audio/mfade.h"

CM_REGISTER_CLASS(MAutoFadeSetting, 0)
CM_REGISTER_PERSISTENT(MAutoFadeSetting)

namespace {

constexpr const char* kAutoFadeFlagsKey = "Flags";
constexpr const char* kAutoFadeLengthKey = "Fade Length";
constexpr const char* kAutoFadeCurveKeys[4] = {"FadeIn Curve", "FadeOut Curve", "Crossfade In Curve",
                                               "Crossfade Out Curve"};

Orvantide::IPtr<MInterpolator> autoFadeCurveCopy(const MInterpolator* curve)
{
    return curve ? castTo<MInterpolator>(Orvantide::IPtr<CmObject>::adopt(curve->clone())) : nullptr;
}

bool autoFadeCurvesEqual(const MInterpolator* a, const MInterpolator* b)
{
    if (!a || !b)
        return a == b;
    return a->isEqual(b);
}

const FInitializer s_autoFadeSettingStart(&MAutoFadeSetting::installFactoryDefault, "MAutoFadeSetting");

Orvantide::IPtr<CmObject> copyOfDefaultAutoFadeSetting()
{
    auto settings = MAutoFadeSetting::getDefaultAutoFadeSetting(true);
    return settings ? Orvantide::IPtr<CmObject>::share(settings.get()) : Orvantide::IPtr<CmObject>();
}

// Constant-initialised hook storage on the root's side, so the order of static start-up is no matter.
const bool s_rootTakesTheDefault = (MRoot::setAutoFadeDefaultsMaker(&copyOfDefaultAutoFadeSetting), true);

} // namespace

MAutoFadeSetting::MAutoFadeSetting(const MAutoFadeSetting& other)
    : CmObject(other), m_autoFadeFlags(other.m_autoFadeFlags), m_fadeLength(other.m_fadeLength),
      m_fadeInCurve(autoFadeCurveCopy(other.m_fadeInCurve.get())),
      m_fadeOutCurve(autoFadeCurveCopy(other.m_fadeOutCurve.get())),
      m_crossfadeInCurve(autoFadeCurveCopy(other.m_crossfadeInCurve.get())),
      m_crossfadeOutCurve(autoFadeCurveCopy(other.m_crossfadeOutCurve.get()))
{
}

MAutoFadeSetting::~MAutoFadeSetting() = default;

bool MAutoFadeSetting::isEqual(const CmObject* other) const
{
    const auto* settings = castTo<MAutoFadeSetting>(const_cast<CmObject*>(other));
    if (!settings)
        return false;
    return m_autoFadeFlags == settings->m_autoFadeFlags && m_fadeLength == settings->m_fadeLength &&
           autoFadeCurvesEqual(m_fadeInCurve.get(), settings->m_fadeInCurve.get()) &&
           autoFadeCurvesEqual(m_fadeOutCurve.get(), settings->m_fadeOutCurve.get()) &&
           autoFadeCurvesEqual(m_crossfadeInCurve.get(), settings->m_crossfadeInCurve.get()) &&
           autoFadeCurvesEqual(m_crossfadeOutCurve.get(), settings->m_crossfadeOutCurve.get());
}

bool MAutoFadeSetting::saveAsDefault() const
{
    if (!m_fadeInCurve || !m_fadeOutCurve || !m_crossfadeInCurve || !m_crossfadeOutCurve)
        return false;
    FDefaults* defaults = FDefaultPool::global().getDefaults(kSettingsSection, 0, true);
    if (!defaults)
        return false;
    return defaults->setObject(kSettingsKey, Orvantide::IPtr<CmObject>::adopt(new MAutoFadeSetting(*this)));
}

Orvantide::IPtr<MAutoFadeSetting> MAutoFadeSetting::getDefaultAutoFadeSetting(bool copy)
{
    FDefaults* defaults = FDefaultPool::global().getDefaults(kSettingsSection, 0, false);
    auto* stored =
        defaults ? castTo<MAutoFadeSetting>(defaults->getObject(kSettingsKey, kClassName)) : nullptr;
    if (!stored)
        return {};
    if (copy)
        return Orvantide::IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting(*stored));
    return Orvantide::IPtr<MAutoFadeSetting>::share(stored);
}

bool MAutoFadeSetting::installFactoryDefault()
{
    FDefaults* defaults = FDefaultPool::global().getDefaults(kSettingsSection, 0, true);
    if (!defaults || !defaults->isEmpty())
        return true;
    auto factory = Orvantide::IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting);
    factory->setFadeInCurve(MFade::makeFadeInRamp(1.0));
    factory->setCrossfadeInCurve(MFade::makeFadeInRamp(1.0));
    factory->setFadeOutCurve(MFade::makeFadeOutRamp(1.0));
    factory->setCrossfadeOutCurve(MFade::makeFadeOutRamp(1.0));
    (void)defaults->setObject(kSettingsKey, std::move(factory));
    return true;
}

bool MAutoFadeSetting::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeUInt16(m_autoFadeFlags) || !stream->writeDouble(m_fadeLength)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    for (MInterpolator* curve :
         {m_fadeInCurve.get(), m_fadeOutCurve.get(), m_crossfadeInCurve.get(), m_crossfadeOutCurve.get()}) {
        if (!archive.writeObject(curve))
            return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MAutoFadeSetting::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint16_t flags = 0;
    double length = 0.0;
    if (!stream || !stream->readUInt16(flags) || !stream->readDouble(length)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    Orvantide::IPtr<MInterpolator> curves[4];
    for (auto& curve : curves) {
        curve = castTo<MInterpolator>(archive.readObject(MInterpolator::kClassName));
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
    }
    // Taken only once the whole record was read, so a broken record leaves the settings as they were.
    m_autoFadeFlags = flags;
    m_fadeLength = length;
    m_fadeInCurve = std::move(curves[0]);
    m_fadeOutCurve = std::move(curves[1]);
    m_crossfadeInCurve = std::move(curves[2]);
    m_crossfadeOutCurve = std::move(curves[3]);
    return true;
}

bool MAutoFadeSetting::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64(kAutoFadeFlagsKey, m_autoFadeFlags);
    attributes.setDouble(kAutoFadeLengthKey, m_fadeLength);
    const MInterpolator* curves[4] = {m_fadeInCurve.get(), m_fadeOutCurve.get(), m_crossfadeInCurve.get(),
                                      m_crossfadeOutCurve.get()};
    for (int32_t i = 0; i < 4; ++i) {
        if (curves[i])
            attributes.setObject(kAutoFadeCurveKeys[i], autoFadeCurveCopy(curves[i]));
    }
    return true;
}

bool MAutoFadeSetting::restoreAttributes(FAttributes& attributes)
{
    uint16_t flags = 0;
    if (attributes.getInt16(kAutoFadeFlagsKey, flags))
        m_autoFadeFlags = flags;
    double length = 0.0;
    if (attributes.getDouble(kAutoFadeLengthKey, length))
        m_fadeLength = length;
    Orvantide::IPtr<MInterpolator>* slots[4] = {&m_fadeInCurve, &m_fadeOutCurve, &m_crossfadeInCurve,
                                                &m_crossfadeOutCurve};
    for (int32_t i = 0; i < 4; ++i)
        *slots[i] =
            castTo<MInterpolator>(attributes.getObject(kAutoFadeCurveKeys[i], MInterpolator::kClassName));
    return true;
}
