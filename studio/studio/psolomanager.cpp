#include "studio/studio/psolomanager.h"

#include <algorithm>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "studio/studio/iaction.h"
#include "studio/studio/icommandmanager.h"
#include "studio/devices/psolohandler.h"

CM_REGISTER_CLASS(PSoloManager, 0)

namespace {

constexpr const char* kCommandCategory = "Edit";
constexpr const char* kDeactivateAllSolo = "Deactivate All Solo";
constexpr const char* kUnmuteAll = "Unmute All";

bool hasHandler(const std::vector<PSoloHandler*>& list, const PSoloHandler* h)
{
    return std::find(list.begin(), list.end(), h) != list.end();
}

void dropHandler(std::vector<PSoloHandler*>& list, const PSoloHandler* h)
{
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

bool sameCommandText(const char* a, const char* b)
{
    return a && Orvantide::String(a).compare(b, Orvantide::kCompareByDefault) == 0;
}

// Marks are shared by every manager, so a handler moved between managers never sees an old mark
// taken for a new one.
uint32_t s_lastMark = 0;

Orvantide::FUnknown* soloModeHandlerOfInstance()
{
    Orvantide::ISoloModeHandler* handler = PSoloManager::instance().getInterface();
    handler->addRef();
    return handler;
}

void startSoloManager()
{
    registerHostClass(FUID(Orvantide::ISoloModeHandler::iid), &soloModeHandlerOfInstance);
}

[[maybe_unused]] const int32_t s_startup = registerStartupFunction(0, &startSoloManager);

} // namespace

PSoloManager::PSoloManager()
{
    refreshSoloIndicator();
    refreshMuteIndicator();
}

PSoloManager::~PSoloManager()
{
    for (PSoloHandler* h : m_channels)
        h->m_manager = nullptr;
    for (PSoloHandler* h : m_secondary)
        h->m_manager = nullptr;
    m_soloIndicator.setTarget(nullptr, kTagSoloIndicator, false);
    m_muteIndicator.setTarget(nullptr, kTagMuteIndicator, false);
}

PSoloManager& PSoloManager::instance()
{
    static PSoloManager s_instance;
    return s_instance;
}

void PSoloManager::enterCommands()
{
    ICommandManager* commands = commandManager();
    if (!commands)
        return;
    commands->addCommand(kCommandCategory, kDeactivateAllSolo, nullptr);
    commands->addCommand(kCommandCategory, kUnmuteAll, nullptr);
    commands->addHandler(this);
}

void PSoloManager::leaveCommands()
{
    if (ICommandManager* commands = commandManager())
        commands->removeHandler(this);
}

Orvantide::tresult PSoloManager::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::ISoloModeHandler::iid, static_cast<Orvantide::ISoloModeHandler*>(&m_interface)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult PSoloManager::Interface::setSoloMode(int32_t mode)
{
    Mode chosen = Mode::kNormal;
    if (!modeFromNumber(mode, chosen))
        return Orvantide::kInvalidArgument;
    m_owner->setSoloMode(chosen);
    return Orvantide::kResultOk;
}

int32_t PSoloManager::notify(FMessage& message)
{
    const bool interpret = message.hasName("Interpret");
    if (!interpret && !message.hasName("CanInterpret"))
        return 0;
    CmObject* object = message.getObjectArg("Action");
    void* found = nullptr;
    if (!object || object->queryInterface(IAction::iid, &found) != Orvantide::kResultOk || !found)
        return -1;
    Orvantide::IPtr<IAction> action = Orvantide::IPtr<IAction>::adopt(static_cast<IAction*>(found));
    if (!sameCommandText(action->getCategory(), kCommandCategory))
        return 0;
    const char* name = action->getName();
    if (sameCommandText(name, kDeactivateAllSolo)) {
        if (interpret)
            deactivateAllSolo();
        return 1;
    }
    if (sameCommandText(name, kUnmuteAll)) {
        if (interpret)
            unmuteAll();
        return 1;
    }
    return 0;
}

void PSoloManager::update(CmObject* sender, int32_t message)
{
    if (sender == &m_muteIndicator)
        unmuteAll();
    else if (sender == &m_soloIndicator)
        deactivateAllSolo();
    else
        CmObject::update(sender, message);
}

// --- lists

void PSoloManager::registerChannel(PSoloHandler* handler)
{
    if (!handler || isRegistered(handler))
        return;
    if (handler->m_manager && handler->m_manager != this)
        handler->m_manager->forget(handler);
    m_channels.push_back(handler);
    handler->m_manager = this;
    if (isSuspended())
        return;
    if (handler->isSoloed()) {
        handler->setSoloBit(false);
        setSolo(handler, true, Mode::kNormal);
    } else if (handler->isMuted()) {
        handler->setMuteBit(false);
        setMute(handler, true);
        if (!handler->isMuted()) {
            // A solo kept the mute from being applied: it is still the user's mute, and the solo
            // mutes the newcomer anyway.
            handler->setMuteSavedBit(true);
            handler->setMuteBit(handler->applyMute(true));
            refreshMuteIndicator();
        }
    } else if (isSoloActive()) {
        handler->setMuteBit(handler->applyMute(true));
        refreshMuteIndicator();
    }
}

void PSoloManager::unregisterChannel(PSoloHandler* handler)
{
    if (!isRegistered(handler))
        return;
    if (!isSuspended() && handler->isSoloed()) {
        setSolo(handler, false, Mode::kNormal);
        handler->setSoloBit(true); // kept for the channel's return
    }
    dropHandler(m_soloGroup, handler);
    dropHandler(m_channels, handler);
    dropHandler(m_work, handler);
    if (m_processing == handler)
        m_processing = nullptr;
    if (!isSecondary(handler))
        handler->m_manager = nullptr;
    if (handler->isMuted())
        refreshMuteIndicator();
}

void PSoloManager::addSecondary(PSoloHandler* handler)
{
    if (!handler || isSecondary(handler))
        return;
    if (handler->m_manager && handler->m_manager != this)
        handler->m_manager->forget(handler);
    m_secondary.push_back(handler);
    handler->m_manager = this;
}

void PSoloManager::removeSecondary(PSoloHandler* handler)
{
    if (!isSecondary(handler))
        return;
    dropHandler(m_secondary, handler);
    if (!isRegistered(handler))
        handler->m_manager = nullptr;
}

bool PSoloManager::isRegistered(const PSoloHandler* handler) const
{
    return handler && hasHandler(m_channels, handler);
}

bool PSoloManager::isSecondary(const PSoloHandler* handler) const
{
    return handler && hasHandler(m_secondary, handler);
}

bool PSoloManager::isKnown(const PSoloHandler* handler) const
{
    return isRegistered(handler) || isSecondary(handler);
}

void PSoloManager::forget(PSoloHandler* handler)
{
    // The handler is being destroyed: its channel part is gone, so nothing here may call it.
    const bool wasSoloed = isRegistered(handler) && handler->isSoloed();
    const bool wasClicked = !m_soloGroup.empty() && m_soloGroup.front() == handler;
    dropHandler(m_channels, handler);
    dropHandler(m_secondary, handler);
    dropHandler(m_soloGroup, handler);
    dropHandler(m_work, handler);
    if (m_processing == handler)
        m_processing = nullptr;
    handler->m_manager = nullptr;
    if (!wasSoloed) {
        refreshMuteIndicator();
        return;
    }
    // Its solo goes with it, as if it had been released: what its click soloed, or what only it
    // still needed along its signal path.
    handler->setSoloBit(false);
    if (m_soloCount > 0)
        --m_soloCount;
    if (wasClicked) {
        releaseSoloGroup();
    } else if (!(m_state & kBusy)) {
        m_state |= kBusy;
        m_visitMark = nextMark();
        handler->m_visitMark = m_visitMark;
        m_work.clear();
        spread(handler, false, true);
        spread(handler, false, false);
        for (size_t i = 0; i < m_work.size(); ++i)
            runStep(m_work[i], false);
        m_work.clear();
        m_state &= ~kBusy;
    }
    recomputeMutes();
}

// --- solo

bool PSoloManager::setSolo(PSoloHandler* handler, bool on, Mode mode)
{
    if (!handler)
        return false;
    if (mode == Mode::kSoloDefeat) {
        setSoloDefeat(handler, on);
        return true;
    }
    if (handler->isSoloed() == on)
        return true;
    if (!isRegistered(handler))
        return false;

    m_processing = handler;
    if (on) {
        m_soloGroup.clear();
        m_soloGroup.push_back(handler);
        if (m_soloCount == 0) {
            for (PSoloHandler* h : m_channels)
                h->saveMute();
        }
        if (mode == Mode::kExclusive) {
            const std::vector<PSoloHandler*> others = m_channels;
            for (PSoloHandler* h : others) {
                if (h != handler && isRegistered(h))
                    propagateSolo(h, false);
            }
            m_soloCount = 0;
        }
    } else if (!m_soloGroup.empty() && m_soloGroup.front() == handler) {
        // Releasing the clicked channel releases what its click soloed, and nothing else.
        releaseSoloGroup();
        recomputeMutes();
        m_processing = nullptr;
        return true;
    } else {
        m_soloGroup.clear();
    }
    propagateSolo(handler, on);
    recomputeMutes();
    m_processing = nullptr;
    return true;
}

void PSoloManager::releaseSoloGroup()
{
    // A copy: a channel told to let go may leave the manager, and with it the group, meanwhile.
    const std::vector<PSoloHandler*> group = m_soloGroup;
    for (PSoloHandler* h : group) {
        if (!h->isSoloed() || !hasHandler(m_soloGroup, h))
            continue;
        h->setSoloBit(h->applySolo(false));
        if (!h->isSoloed() && m_soloCount > 0)
            --m_soloCount;
    }
    m_soloGroup.clear();
}

uint32_t PSoloManager::nextMark()
{
    if (++s_lastMark == 0)
        ++s_lastMark; // 0 is the mark of a handler never visited
    return s_lastMark;
}

void PSoloManager::propagateSolo(PSoloHandler* handler, bool on)
{
    if (!handler || handler->isSoloed() == on)
        return;
    if (m_state & kBusy) {
        if (isRegistered(handler))
            m_work.push_back(handler);
        return;
    }
    m_state |= kBusy;
    m_visitMark = nextMark();
    m_work.clear();
    m_work.push_back(handler);
    // Entries appended while running (link-group members, nested requests) are taken in turn.
    for (size_t i = 0; i < m_work.size(); ++i)
        runStep(m_work[i], on);
    m_work.clear();
    m_state &= ~kBusy;
}

void PSoloManager::runStep(PSoloHandler* h, bool on)
{
    if (h->isSoloed() == on || h->m_visitMark == m_visitMark)
        return;
    applySoloTo(h, on, m_work);
    spread(h, on, true);
    spread(h, on, false);
}

void PSoloManager::applySoloTo(PSoloHandler* h, bool on, std::vector<PSoloHandler*>& work)
{
    h->m_visitMark = m_visitMark;
    // A channel the user had muted is not soloed through another channel's signal path.
    if (on && m_processing && m_processing != h && !m_processing->isLinked(h) && h->isMuteSaved())
        return;
    const bool was = h->isSoloed();
    h->setSoloBit(h->applySolo(on));
    if (!hasHandler(m_soloGroup, h))
        m_soloGroup.push_back(h);
    // Counted by what really changed, so a channel that refuses cannot skew the count.
    if (!was && h->isSoloed())
        ++m_soloCount;
    else if (was && !h->isSoloed() && m_soloCount > 0)
        --m_soloCount;
    for (PSoloHandler* member : h->getLinkGroup()) {
        if (member != h && member->isSoloed() != on)
            work.push_back(member);
    }
}

void PSoloManager::spread(PSoloHandler* h, bool on, bool towardsSources)
{
    auto along = [towardsSources](const PSoloHandler* x) -> const std::vector<PSoloHandler*>& {
        return towardsSources ? x->getSources() : x->getDestinations();
    };
    auto against = [towardsSources](const PSoloHandler* x) -> const std::vector<PSoloHandler*>& {
        return towardsSources ? x->getDestinations() : x->getSources();
    };

    std::vector<PSoloHandler*> collection;
    for (PSoloHandler* x : along(h)) {
        if (x->isSoloed() != on)
            collection.push_back(x);
    }
    for (size_t i = 0; i < collection.size(); ++i) {
        PSoloHandler* x = collection[i];
        if (x->isSoloed() == on || x->m_visitMark == m_visitMark)
            continue;
        if (!on) {
            // Still needed by another soloed channel on the other side.
            const auto& other = against(x);
            if (std::any_of(other.begin(), other.end(), [](const PSoloHandler* y) { return y->isSoloed(); }))
                continue;
        }
        applySoloTo(x, on, collection);
        for (PSoloHandler* next : along(x)) {
            if (next->isSoloed() != on)
                collection.push_back(next);
        }
    }
}

void PSoloManager::recomputeMutes()
{
    const std::vector<PSoloHandler*> channels = m_channels;
    if (m_soloCount > 0) {
        for (PSoloHandler* h : channels) {
            if (!h->isSoloDefeated() && h->isSoloed() == h->isMuted())
                h->setMuteBit(h->applyMute(!h->isSoloed()));
        }
    } else {
        for (PSoloHandler* h : channels) {
            if (!h->isSoloDefeated())
                h->restoreMute();
        }
    }
    refreshSoloIndicator();
    refreshMuteIndicator();
}

// --- mute

void PSoloManager::setMute(PSoloHandler* handler, bool on)
{
    if (!handler || handler->isMuted() == on)
        return;
    const bool outermost = !m_muteChanging;
    m_muteChanging = true;
    if (outermost)
        m_muteMark = nextMark();

    // Each handler is changed once per change, however linked groups and followers loop.
    if (handler->m_muteMark != m_muteMark) {
        handler->m_muteMark = m_muteMark;
        bool done = false;
        if (isSoloActive() && !handler->isSoloDefeated() && !isSecondary(handler)) {
            // During a solo, muting a channel takes it out of the solo and unmuting puts it in.
            setSolo(handler, !on, Mode::kNormal);
            done = isSoloActive();
        }
        if (!done) {
            handler->setMuteBit(handler->applyMute(on));
            handler->saveMute();
            const std::vector<PSoloHandler*> group = handler->getLinkGroup();
            for (PSoloHandler* member : group) {
                if (member != handler && member->isMuted() != on)
                    setMute(member, on);
            }
            if (m_muteGroupSources) {
                const std::vector<PSoloHandler*> followers = handler->getMuteFollowers();
                for (PSoloHandler* follower : followers)
                    setMute(follower, on);
            }
        }
    }

    if (outermost) {
        m_muteChanging = false;
        refreshSoloIndicator();
        refreshMuteIndicator();
    }
}

void PSoloManager::setSoloDefeat(PSoloHandler* handler, bool on)
{
    if (!handler)
        return;
    std::vector<PSoloHandler*> members = handler->getLinkGroup();
    if (members.empty())
        members.push_back(handler);
    if (on) {
        if (handler->isSoloed())
            setSolo(handler, false, Mode::kNormal);
        for (PSoloHandler* h : members) {
            h->setSoloDefeatBit(true);
            h->setMuteBit(h->applyMute(false));
        }
    } else {
        for (PSoloHandler* h : members)
            h->setSoloDefeatBit(false);
        // Under an active solo the channel joins the muted ones. Muted directly: routing it through
        // a solo release would count down a solo it never added and could end the active solo.
        if (isSoloActive()) {
            for (PSoloHandler* h : members) {
                if (!h->isSoloed())
                    h->setMuteBit(h->applyMute(true));
            }
        }
    }
    refreshSoloIndicator();
    refreshMuteIndicator();
}

// --- whole-program operations

void PSoloManager::rebuild()
{
    int32_t soloed = 0;
    for (const PSoloHandler* h : m_channels) {
        if (h->isSoloed())
            ++soloed;
    }
    const std::vector<PSoloHandler*> channels = m_channels;
    for (PSoloHandler* h : channels) {
        const bool mute = soloed > 0 ? !(h->isSoloed() || h->isSoloDefeated()) : h->isMuteSaved();
        h->setMuteBit(h->applyMute(mute));
    }
    const std::vector<PSoloHandler*> secondary = m_secondary;
    for (PSoloHandler* h : secondary)
        h->setMuteBit(h->applyMute(h->isMuteSaved()));
    m_soloCount = soloed;
    refreshSoloIndicator();
    refreshMuteIndicator();
}

void PSoloManager::deactivateAllSolo()
{
    const std::vector<PSoloHandler*> channels = m_channels;
    for (PSoloHandler* h : channels) {
        if (isRegistered(h))
            propagateSolo(h, false);
    }
    // Zero before the mutes are recomputed, so they come back whatever the count said.
    m_soloCount = 0;
    m_soloGroup.clear();
    recomputeMutes();
}

void PSoloManager::unmuteAll()
{
    if (!isSoloActive()) {
        const std::vector<PSoloHandler*> channels = m_channels;
        for (PSoloHandler* h : channels)
            setMute(h, false);
        const std::vector<PSoloHandler*> secondary = m_secondary;
        for (PSoloHandler* h : secondary)
            setMute(h, false);
    }
    refreshSoloIndicator();
    refreshMuteIndicator();
}

void PSoloManager::refreshSoloIndicator()
{
    m_soloIndicator.setValue(m_soloCount > 0 ? 1 : 0);
    m_soloIndicator.setTarget(this, kTagSoloIndicator, false);
}

void PSoloManager::refreshMuteIndicator()
{
    auto anyMuted = [](const std::vector<PSoloHandler*>& list) {
        return std::any_of(list.begin(), list.end(), [](const PSoloHandler* h) { return h->isMuted(); });
    };
    m_muteIndicator.setValue(anyMuted(m_channels) || anyMuted(m_secondary) ? 1 : 0);
    m_muteIndicator.setTarget(this, kTagMuteIndicator, false);
}

bool PSoloManager::modeFromNumber(int32_t number, Mode& mode)
{
    if (number < static_cast<int32_t>(Mode::kNormal) || number > static_cast<int32_t>(Mode::kSoloDefeat))
        return false;
    mode = static_cast<Mode>(number);
    return true;
}

void PSoloManager::setSuspended(bool on)
{
    m_state = on ? (m_state | kSuspended) : (m_state & ~kSuspended);
}
