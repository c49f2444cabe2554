#include "project/mprojectplayer.h"

#include <algorithm>
#include <cmath>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/mevent.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "transport/time/tgtransport.h"

CM_REGISTER_CLASS(MPlayContext, 0)
CM_REGISTER_CLASS(MCanPlayFilter, 0)
CM_REGISTER_CLASS(MEventNotRecording, 0)
CM_REGISTER_CLASS(MPlayable, 0)
CM_REGISTER_CLASS(MPlayer, 0)

using Orvantide::IPtr;

namespace {

std::atomic<bool> s_playersIdle{false};
std::atomic<bool> s_editSolo{false};

// How far before the window start accessors are positioned, so that earlier events are not visited.
constexpr double kSeekMargin = 0.001;

bool near(double a, double b)
{
    return std::fabs(a - b) < MPlayer::kEpsilon;
}

// at or after b, or within the tolerance of it
bool atOrAfter(double a, double b)
{
    return a >= b || near(a, b);
}

} // namespace

IPtr<MPlayContext> MPlayContext::copyOf(const MContext& context)
{
    return IPtr<MPlayContext>::adopt(new MPlayContext(context, CopyOf{}));
}

bool MCanPlayFilter::accept(MEvent* event)
{
    return event && event->isAudible();
}

bool MEventNotRecording::accept(MEvent* event)
{
    return event && (event->getFlags() & MEvent::kRecord) == 0;
}

void MPlayer::setPlayersIdle(bool idle)
{
    s_playersIdle.store(idle);
}

void MPlayer::setEditSolo(bool on)
{
    s_editSolo.store(on);
}

bool MPlayer::isEditSoloOn()
{
    return s_editSolo.load();
}

MPlayer::MPlayer(TGTransport* transport) : m_transport(transport ? transport : TGTransport::instance()) {}

MPlayer::~MPlayer()
{
    // Not under the lock: leaving the transport waits for a wake-up that may be waiting for it.
    unregisterPlayer();
}

void MPlayer::registerPlayer()
{
    if (m_registered || !m_transport)
        return;
    m_transport->addListener(this);
    if (getWakeInterval() > 0.0)
        m_task = m_transport->addTask(this, kWakeTag, getWakeInterval(), TTask::Kind::kSeconds);
    m_registered = true;
}

void MPlayer::unregisterPlayer()
{
    if (!m_registered)
        return;
    m_transport->removeListener(this);
    if (m_task)
        m_transport->removeTask(m_task);
    m_task = {};
    m_registered = false;
}

void MPlayer::addClient(IPlayerClient* client)
{
    if (!client)
        return;
    FScopedLock guard(&m_lock);
    if (m_clients.empty())
        registerPlayer();
    if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
        m_clients.push_back(client);
}

void MPlayer::removeClient(IPlayerClient* client)
{
    bool leave = false;
    {
        FScopedLock guard(&m_lock);
        auto found = std::find(m_clients.begin(), m_clients.end(), client);
        if (found == m_clients.end())
            return;
        m_clients.erase(found);
        leave = m_clients.empty() && !keepRegistered();
    }
    // Outside the lock, as in the destructor.
    if (leave)
        unregisterPlayer();
}

MPlayPosition MPlayer::getPosition()
{
    FScopedLock guard(&m_lock);
    return m_position;
}

bool MPlayer::isReady()
{
    MProject* list = MProject::instance();
    MEditContext* context = list ? list->getRootContext() : nullptr;
    if (!context || !context->getEvent())
        return false;
    m_startEvent = context->getEvent();
    MRoot* root = context->getRoot();
    if (m_startEvent == root)
        return true;
    MEvent* event = m_startEvent;
    while (!event->isTrack()) {
        MDataNode* parent = event->getParentNode();
        MEvent* user = parent ? parent->getFirstOwner() : nullptr;
        if (!user || user == root)
            return false;
        event = user;
    }
    return canPlayTrack(event);
}

bool MPlayer::canPlayTrack(MEvent* track) const
{
    (void)track;
    return false;
}

bool MPlayer::acceptsTrack(MEvent* track) const
{
    (void)track;
    return false;
}

void MPlayer::trackEntered(MEvent* track, MPlayContext& context, PlayWindow& window)
{
    (void)track;
    (void)context;
    (void)window;
}

IPtr<MPlayable> MPlayer::makePlayable(MPlayContext& context, MEvent* event)
{
    (void)context;
    (void)event;
    return {};
}

void MPlayer::prepareLocate(MPlayContext& context)
{
    (void)context;
}

IPlayOutput* MPlayer::outputOf(const MContext& context)
{
    return dynamic_cast<IPlayOutput*>(context.getChannelLink());
}

void MPlayer::deliver(PlayWindow& window, MPlayContext& context, MPlayable& copy)
{
    (void)window;
    if (IPlayOutput* output = outputOf(context))
        output->deliver(copy);
}

bool MPlayer::passesEditSolo(MEvent* event) const
{
    MDataNode* node = event->getNode();
    return (m_flags & kIgnoreEditSolo) != 0 || !node || !isEditSoloOn() ||
           (node->getState() & kNodeEditSoloed) != 0;
}

void MPlayer::render(double from, double to, MPlayPosition& position, int32_t mode)
{
    if (!isReady())
        return;
    MProject* list = MProject::instance();
    IPtr<MPlayContext> rootContext = MPlayContext::copyOf(*list->getRootContext());
    PlayWindow window;
    window.from = from;
    window.to = to;
    window.mode = mode;
    window.restricted = position.restricted;
    // The root context stands at the start event.
    walk(*rootContext, window);
    position.time = to;
    position.projectTime = m_transport ? m_transport->eternalToProject(to) : to;
}

void MPlayer::walk(MPlayContext& context, PlayWindow& window)
{
    MDataNode* node = context.getNode();
    if (!node)
        return;
    IPtr<MAccessor> accessor = node->newAccessor(MLockMode::kRead);
    if (!accessor)
        return;
    MCanPlayFilter canPlay;
    MEventNotRecording notRecording;
    accessor->setFilter((m_flags & kNotRecordingFilter) != 0 ? static_cast<MEventFilter*>(&notRecording) : &canPlay);
    const bool restrictedOut = window.restricted && !(outputOf(context) && (outputOf(context)->getOutputFlags() & 1));
    while (MEvent* child = accessor->next()) {
        const double s = context.getEventStartSeconds(child);
        const double e = context.getEventEndSeconds(child);
        if (s > window.to || near(s, window.to))
            break;
        if (child->isTrack()) {
            if (!canPlayTrack(child))
                continue;
            MPlayContext inner(context, child);
            if (atOrAfter(s, window.from))
                trackEntered(child, inner, window);
            if (child->getNode())
                walk(inner, window);
        } else if (child->isPart()) {
            if (passesEditSolo(child) && window.from < e && window.to > s && child->getNode() && !restrictedOut)
                renderPart(child, context, window);
        } else if (passesEditSolo(child) && e > window.from && !near(e, window.from) &&
                   (window.includeOverlapping || atOrAfter(s, window.from)) && !restrictedOut) {
            renderEvent(child, context, window);
        }
    }
    accessor->setFilter(nullptr);
}

void MPlayer::renderEvent(MEvent* event, MPlayContext& context, PlayWindow& window)
{
    IPtr<MPlayable> copy = makePlayable(context, event);
    if (!copy)
        return;
    copy->setMode(window.mode);
    if (!copy->getTarget())
        copy->setTarget(context.getChannelLink());
    if (window.includeOverlapping && copy->getEnd() > window.from && copy->getStart() < window.from)
        copy->cutHead(window.from - copy->getStart());
    if (window.clipEnd && copy->getEnd() > window.cut)
        copy->shortenEnd(copy->getEnd() - window.cut);
    copy->setStart(copy->getStart() + window.offset);
    deliver(window, context, *copy);
}

void MPlayer::renderPart(MEvent* part, MPlayContext& context, PlayWindow& window)
{
    MPlayContext inner(context, part);
    const double ps = context.getEventStartSeconds(part);
    const double pe = context.getEventEndSeconds(part);
    auto* track = dynamic_cast<MTrackEvent*>(context.getEvent());
    const bool strict = track && (track->getTrackFlags() & kStrictTrack) != 0;
    // Derived players that add a start correction give it through the context; the base adds none.
    const double correction = 0.0;
    MDataNode* node = part->getNode();
    IPtr<MAccessor> accessor = node ? node->newAccessor(MLockMode::kRead) : IPtr<MAccessor>();
    if (!accessor)
        return;
    MCanPlayFilter canPlay;
    MEventNotRecording notRecording;
    accessor->setFilter((m_flags & kNotRecordingFilter) != 0 ? static_cast<MEventFilter*>(&notRecording) : &canPlay);
    if (!window.includeOverlapping)
        accessor->seekTime(inner.fromSeconds(window.from - kSeekMargin));
    const double clipAt = window.cut - kSeekMargin;
    while (MEvent* event = accessor->next()) {
        double s = inner.getEventStartSeconds(event);
        const double e = inner.getEventEndSeconds(event);
        if (!atOrAfter(s, window.from)) {
            // Before the window: only a sounding event with its head cut.
            if (s < ps && !near(s, ps)) {
                if (strict)
                    continue;
                s = ps;
            }
            if (!window.includeOverlapping || e < ps || !event->isPlayable(inner) || !(s < window.from) ||
                !(window.from <= e) || near(e, window.from))
                continue;
            IPtr<MPlayable> copy = makePlayable(inner, event);
            if (!copy)
                continue;
            copy->cutHead(window.from - copy->getStart());
            if (!event->isPointEvent()) {
                if (copy->getEnd() > pe)
                    copy->setEnd(pe);
                if (copy->getStart() < ps)
                    copy->cutHead(ps - copy->getStart());
            }
            copy->setMode(window.mode);
            if (!copy->getTarget())
                copy->setTarget(part);
            if (window.clipEnd && copy->getEnd() > window.cut)
                copy->setEnd(clipAt);
            copy->setStart(copy->getStart() + window.offset);
            deliver(window, inner, *copy);
            continue;
        }
        if (window.mode == 1 && !event->isPlayable(inner))
            continue;
        if (s > window.to || near(s, window.to) || s > pe || near(s, pe))
            break;
        if (strict ? (s < ps && !near(s, ps)) : e < ps)
            continue;
        IPtr<MPlayable> copy = makePlayable(inner, event);
        if (!copy)
            continue;
        if (!strict && copy->getEnd() > pe)
            copy->setEnd(pe);
        if (copy->getStart() < ps + correction)
            copy->cutHead(ps + correction - copy->getStart());
        if (copy->getLength() < 0.0)
            continue;
        if (window.clipEnd && copy->getEnd() > window.cut)
            copy->setEnd(clipAt);
        copy->setStart(copy->getStart() + window.offset);
        if (!copy->getTarget())
            copy->setTarget(part);
        copy->setMode(window.mode);
        deliver(window, inner, *copy);
    }
    accessor->setFilter(nullptr);
}

void MPlayer::wakeup(int32_t tag, double time)
{
    (void)tag;
    (void)time;
    FScopedLock guard(&m_lock);
    if (!isReady() || !m_transport)
        return;
    const double target = m_transport->getLocatedPositionSeconds() + getLookAhead();
    // A cycle change moves the image of what was rendered: what the clients queued is wrong then.
    if (std::fabs(m_transport->eternalToProject(m_position.time) - m_position.projectTime) >= 1e-5) {
        for (IPlayerClient* client : m_clients)
            client->flush();
        m_position.projectTime = m_transport->eternalToProject(m_position.time);
    }
    if (m_position.time + getWakeInterval() < target)
        render(m_position.time, target, m_position, 0);
}

void MPlayer::renderUpTo(double seconds)
{
    FScopedLock guard(&m_lock);
    if (m_position.time > seconds)
        return;
    render(m_position.time, std::max(seconds, m_position.time + getWakeInterval()), m_position, 0);
}

bool MPlayer::positionSet(const TTime& position)
{
    (void)position;
    return true;
}

bool MPlayer::cycleRangeChanged(const TTime& left, const TTime& right)
{
    (void)left;
    (void)right;
    return true;
}

bool MPlayer::locatePrepare(const TTime& position)
{
    FScopedLock guard(&m_lock);
    if (!isReady())
        return true;
    for (IPlayerClient* client : m_clients)
        client->locateBegins();
    IPtr<MPlayContext> context = MPlayContext::copyOf(*MProject::instance()->getRootContext());
    prepareLocate(*context);
    const double p = position.getSeconds();
    m_locatedPosition = p;
    m_chasing = true;
    render(0.0, p, m_position, 1);
    m_chasing = false;
    for (IPlayerClient* client : m_clients)
        client->positionAt(p);
    m_position.projectTime = p;
    render(p, p + getLookAhead(), m_position, 0);
    return true;
}

bool MPlayer::transportStopped()
{
    FScopedLock guard(&m_lock);
    for (IPlayerClient* client : m_clients)
        client->stopPlayback();
    return true;
}

void MPlayer::requestRelocate(IPlayerClient* client, bool now)
{
    FScopedLock guard(&m_lock);
    if (client)
        client->playerFlags.fetch_or(IPlayerClient::kRelocate);
    if (now) {
        runRelocation();
        return;
    }
    // The application's idle step sends "Idle" while the flag is set.
    m_flags |= kRelocationQueued;
}

void MPlayer::runRelocation()
{
    FScopedLock guard(&m_lock);
    MPlayPosition scratch = m_position;
    const double located = m_transport ? m_transport->getLocatedPositionSeconds() : 0.0;
    render(0.0, located, scratch, 1);
    for (IPlayerClient* client : m_clients)
        if ((client->playerFlags.load() & IPlayerClient::kRelocate) != 0)
            client->positionAt(located);
    render(located, m_position.time, scratch, 0);
    for (IPlayerClient* client : m_clients)
        client->playerFlags.fetch_and(~IPlayerClient::kRelocate);
}

int32_t MPlayer::notify(FMessage& message)
{
    if (!message.hasName("Idle"))
        return CmObject::notify(message);
    if (s_playersIdle.load())
        return 1;
    FScopedLock guard(&m_lock);
    if ((m_flags & kRelocationQueued) == 0)
        return 1;
    m_flags &= ~kRelocationQueued;
    runRelocation();
    return 1;
}

IPtr<MPlayContext> MPlayer::findTrackContext(MTrack* track)
{
    if (!isReady())
        return {};
    MEvent* event = nullptr;
    IPtr<MPlayContext> found;
    IPtr<MPlayContext> root = MPlayContext::copyOf(*MProject::instance()->getRootContext());
    return searchTrack(*root, track, event, found) ? found : IPtr<MPlayContext>();
}

bool MPlayer::findTrackEvent(const MContext& context, MTrack* track, MEvent*& event, IPtr<MPlayContext>& found)
{
    return searchTrack(context, track, event, found);
}

bool MPlayer::searchTrack(const MContext& context, MTrack* track, MEvent*& event, IPtr<MPlayContext>& found)
{
    MDataNode* node = context.getNode();
    if (!node || !track)
        return false;
    for (int32_t i = 0; i < node->getCount(); ++i) {
        MEvent* child = node->getAt(i);
        auto* trackEvent = dynamic_cast<MTrackEvent*>(child);
        if (!trackEvent)
            continue;
        if (acceptsTrack(child) && trackEvent->getChannelLink() == track) {
            event = child;
            found = IPtr<MPlayContext>::adopt(new MPlayContext(context, child));
            return true;
        }
        if (canPlayTrack(child) && child->getNode() && child->getNode()->getCount() > 0) {
            MPlayContext inner(context, child);
            if (searchTrack(inner, track, event, found))
                return true;
        }
    }
    return false;
}
