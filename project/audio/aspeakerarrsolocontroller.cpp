#include "project/audio/aspeakerarrsolocontroller.h"

#include <cstring>
#include <string>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "studio/ports/aspeakerarrangement.h"
#include "studio/studio/istudiohost.h"

// A controller of one view; never made by name.
CM_CLASS_WITHOUT_RECORD(ASpeakerArrSoloController)

namespace {

constexpr int32_t kSpeakerTypes = ASpeakerProperty::kLastNamedType + 1;
constexpr uint32_t kLeftRightMask = (1u << 1) | (1u << 2);

} // namespace

ASpeakerArrSoloController::ASpeakerArrSoloController()
{
    m_values.addBoolValue(this, kCancel, "solo:cancel");
    m_values.addBoolValue(this, kFront, "solo:front");
    m_values.addBoolValue(this, kRear, "solo:rear");
    m_values.addBoolValue(this, kLeftRight, "solo:LR");
    for (int32_t type = 0; type < kSpeakerTypes; ++type)
        m_values.addBoolValue(this, type, ASpeakerProperty::valueName(type));
}

ASpeakerArrSoloController::~ASpeakerArrSoloController()
{
    setArrangement(nullptr);
}

void ASpeakerArrSoloController::setArrangement(ASpeakerArrangement* arrangement)
{
    if (arrangement == m_arrangement.get())
        return;
    if (m_arrangement)
        m_arrangement->removeDependent(this);
    m_arrangement = Orvantide::IPtr<ASpeakerArrangement>::share(arrangement);
    if (m_arrangement)
        m_arrangement->addDependent(this);
    arrangementChanged();
}

bool ASpeakerArrSoloController::present(int32_t type) const
{
    if (!m_arrangement)
        return false;
    // The exact type: a mono arrangement offers no separate front-left solo.
    for (int32_t i = 0; i < m_arrangement->getSpeakerCount(); ++i)
        if (m_arrangement->getSpeaker(i)->getType() == type)
            return true;
    return false;
}

uint32_t ASpeakerArrSoloController::presentWhere(bool (*test)(int32_t)) const
{
    uint32_t mask = 0;
    for (int32_t type = 0; type < kSpeakerTypes; ++type)
        if (present(type) && test(type))
            mask |= 1u << type;
    return mask;
}

bool ASpeakerArrSoloController::checkCondition(const char* name) const
{
    if (!m_arrangement || name == nullptr)
        return false;
    const auto is = [name](const char* condition) { return std::strcmp(name, condition) == 0; };
    if (is("hasOnlyOneChannel"))
        return m_arrangement->getSpeakerCount() == 1;
    if (is("hasFrontLeftRight"))
        return m_arrangement->hasSpeaker(1) && m_arrangement->hasSpeaker(2);
    if (is("hasFrontMidLeftRight"))
        return m_arrangement->hasSpeaker(7);
    if (is("hasFrontCenter"))
        return m_arrangement->hasSpeaker(3);
    if (is("hasSideLeftRight"))
        return m_arrangement->hasSpeaker(10);
    if (is("hasRearLeftRight"))
        return m_arrangement->hasSpeaker(5);
    if (is("hasRearCenter"))
        return m_arrangement->hasSpeaker(9);
    if (is("hasLowFreqEffects"))
        return m_arrangement->hasSpeaker(4);
    return false;
}

void ASpeakerArrSoloController::arrangementChanged()
{
    const int32_t count = m_arrangement ? m_arrangement->getSpeakerCount() : 0;
    valueOf(kRear)->setEnabled(presentWhere(&ASpeakerProperty::isRear) != 0);
    valueOf(kFront)->setEnabled(count > 2);
    valueOf(kLeftRight)->setEnabled(present(3) || present(7));
    soloOnly(0);
    for (int32_t type = 0; type < kSpeakerTypes; ++type)
        valueOf(type)->setEnabled(present(type));
    refreshGroups();
}

void ASpeakerArrSoloController::soloOnly(uint32_t types)
{
    for (int32_t type = 0; type < kSpeakerTypes; ++type)
        valueOf(type)->setValue((types >> type) & 1u ? 1 : 0);
}

bool ASpeakerArrSoloController::refreshGroups()
{
    m_mask = 0;
    for (int32_t type = 0; type < kSpeakerTypes; ++type)
        if (valueOf(type)->getValue() == 1)
            m_mask |= 1u << type;
    const uint32_t front = presentWhere(&ASpeakerProperty::isFront);
    const uint32_t rear = presentWhere(&ASpeakerProperty::isRear);
    valueOf(kCancel)->setValue(m_mask != 0 ? 1 : 0);
    valueOf(kLeftRight)->setValue(m_mask == kLeftRightMask ? 1 : 0);
    valueOf(kFront)->setValue(front != 0 && front == m_mask ? 1 : 0);
    valueOf(kRear)->setValue(rear != 0 && rear == m_mask ? 1 : 0);
    return m_mask != 0;
}

void ASpeakerArrSoloController::speakerClicked(int32_t type, bool on)
{
    const int32_t modifiers = studioHost().getKeyModifiers();
    const bool ctrl = (modifiers & kModifierCtrl) != 0;
    const bool linked =
        (modifiers & kModifierShift) != 0 && m_arrangement && m_arrangement->getSpeakerCount() > 2;
    if (ctrl || linked) {
        // The group is the name up to its last ':' ("speaker:front:left" gives "speaker:front").
        std::string prefix = ASpeakerProperty::valueName(type);
        prefix.resize(prefix.rfind(':'));
        for (int32_t other = 0; other < kSpeakerTypes; ++other) {
            if (other == type || !present(other))
                continue;
            if (linked && std::string(ASpeakerProperty::valueName(other)).find(prefix) != std::string::npos)
                valueOf(other)->setValue(on ? 1 : 0);
            else if (ctrl)
                valueOf(other)->setValue(on ? 0 : 1);
        }
    }
    refreshGroups();
}

void ASpeakerArrSoloController::update(CmObject* sender, int32_t message)
{
    if (sender != nullptr && sender == m_arrangement.get()) {
        arrangementChanged();
        return;
    }
    if (message != 1 || sender == nullptr || !sender->isA(UValue::kClassName) || m_updating)
        return;
    auto* value = static_cast<UValue*>(sender);
    if (m_values.indexOfValue(value) < 0)
        return;
    // The values set below inform their dependents only; this guard keeps a re-entrant send out.
    m_updating = true;
    const bool on = value->getValue() == 1;
    const uint32_t front = presentWhere(&ASpeakerProperty::isFront);
    const uint32_t rear = presentWhere(&ASpeakerProperty::isRear);
    switch (value->getTag()) {
    case kCancel:
        soloOnly(0);
        refreshGroups();
        valueOf(kCancel)->setValue(0);
        break;
    case kLeftRight:
        if (on && m_mask != kLeftRightMask)
            soloOnly(kLeftRightMask);
        refreshGroups();
        break;
    case kFront:
        if (on && front != m_mask)
            soloOnly(front);
        refreshGroups();
        break;
    case kRear:
        if (on && rear == 0)
            value->setValue(0);
        else if (on && rear != m_mask)
            soloOnly(rear);
        refreshGroups();
        break;
    default:
        if (value->getTag() >= 0 && value->getTag() < kSpeakerTypes)
            speakerClicked(value->getTag(), on);
        break;
    }
    m_updating = false;
}
