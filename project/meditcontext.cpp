#include "project/meditcontext.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "project/mdatanode.h"
#include "project/mevent.h"
#include "project/mroot.h"
#include "transport/time/itempotrack.h"

CM_REGISTER_ABSTRACT_CLASS(MEditContext, 0)
CM_REGISTER_ABSTRACT_CLASS(MLocalEditContext, 0)

namespace Orvantide {
const TUID IProjectContext::iid = {0x3C, 0xDF, 0x6D, 0x50, 0x9D, 0x71, 0x51, 0x4A,
                                   0x83, 0x8C, 0x68, 0x43, 0x00, 0x2C, 0x2B, 0xEC};
} // namespace Orvantide

namespace {

std::vector<MEditContext*>& liveEditContexts()
{
    static std::vector<MEditContext*> contexts;
    return contexts;
}

bool nodeHasOwner(MDataNode* node, MEvent* owner)
{
    for (int32_t i = 0, n = node->countOwners(); i < n; ++i)
        if (node->getOwner(i) == owner)
            return true;
    return false;
}

} // namespace

// --- construction

MEditContext::MEditContext(MEditContext* parent, MEvent* event) : MContext(*parent, event)
{
    setParent(parent);
    m_lastOffset = eventOffset();
    enter();
}

MEditContext::MEditContext(MRoot* root, MDataNode* node) : MContext(root, node)
{
    m_lastOffset = eventOffset();
    enter();
}

MEditContext::MEditContext(MRoot* root) : MContext(root)
{
    enter();
}

MEditContext::MEditContext(const MEditContext& other) : MContext(other)
{
    setParent(other.m_parent);
    m_lastOffset = eventOffset();
    enter();
}

MEditContext::~MEditContext()
{
    setParent(nullptr);
    leave();
}

void MEditContext::enter()
{
    liveEditContexts().push_back(this);
}

void MEditContext::leave()
{
    auto& contexts = liveEditContexts();
    auto found = std::find(contexts.begin(), contexts.end(), this);
    if (found != contexts.end())
        contexts.erase(found);
}

const std::vector<MEditContext*>& MEditContext::registered()
{
    return liveEditContexts();
}

void MEditContext::setParent(MEditContext* parent)
{
    if (parent == m_parent)
        return;
    if (parent)
        parent->addReference();
    if (m_parent)
        m_parent->releaseReference();
    m_parent = parent;
}

double MEditContext::eventOffset() const
{
    return m_event ? m_event->getOffset() : 0.0;
}

Orvantide::tresult MEditContext::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IProjectContext::iid, &m_face}}))
        return Orvantide::kResultOk;
    return MContext::queryInterface(iid, obj);
}

// --- keeping up with the project

void MEditContext::refresh()
{
    setEvent(m_parent, m_event, m_node);
    m_lastOffset = eventOffset();
}

bool MEditContext::followMove()
{
    if (!m_parent || !m_event)
        return false;
    MDataNode* parentNode = m_parent->getNode();
    MDataNode* home = m_event->getParentNode();
    if (!parentNode || !(parentNode->getChangeFlags() & MDataNode::kChangeMembership) || !home ||
        m_event->isFolderData() || nodeHasOwner(home, m_parent->getEvent()))
        return false;
    for (int32_t i = 0, n = home->countOwners(); i < n; ++i) {
        CmLinkedList found;
        if (!collectEditContexts(home->getOwner(i), found))
            continue;
        setParent(static_cast<MEditContext*>(found.first()));
        setEvent(m_parent, m_event, m_node);
        changed(1);
        return true;
    }
    return false;
}

void MEditContext::update(CmObject* sender, int32_t message)
{
    (void)message;
    CmObject* root = m_root;
    if (sender && sender == root && followMove())
        return;

    MDataNode* content = m_event == static_cast<MEvent*>(m_root) ? m_node : (m_event ? m_event->getNode() : nullptr);
    bool fromTempo = false;
    if (m_root) {
        if (Orvantide::ITempoTrack* tempo = m_root->getTempoTrack())
            fromTempo = sender && cmObjectOf(tempo) == sender;
    }

    bool resync = fromTempo;
    if (!fromTempo && sender == root && sender) {
        resync = true;
        if (m_parent && content && content->getDomain().getFormat() == m_domain.getFormat() &&
            content->getDomain().getPeriod() == m_domain.getPeriod() && !hasChangesUpTheChain(m_parent))
            resync = false;
    }

    if (resync) {
        const double position = m_position.getValue();
        const double reference = m_referencePosition.getValue();
        const auto format = m_domain.getFormat();
        setEvent(m_parent, m_event, content);
        const double offset = eventOffset();
        bool moved = m_position.getValue() != position || offset != m_lastOffset || fromTempo ||
                     m_domain.getFormat() != format;
        if (!(m_options & kIgnoreReference) && m_referencePosition.getValue() != reference)
            moved = true;
        m_lastOffset = offset;
        if (moved)
            changed(1);
        return;
    }

    const double offset = eventOffset();
    if (offset != m_lastOffset) {
        m_lastOffset = offset;
        changed(1);
    }
}

// --- the plug-in face

Orvantide::IProjectContext* MEditContext::Face::createSubContext(Orvantide::FUnknown* object)
{
    CmObject* behind = cmObjectOf(object);
    if (!behind || !behind->isA("MEvent"))
        return nullptr;
    auto* event = static_cast<MEvent*>(behind);
    if (!event->getNode())
        return nullptr;
    auto* sub = new MEditContext(&m_owner, event);
    return sub->projectContext();
}

Orvantide::IProjectContext* MEditContext::Face::getParentContext()
{
    return m_owner.m_parent ? m_owner.m_parent->projectContext() : nullptr;
}

Orvantide::IProjectObject2* MEditContext::Face::getObject()
{
    return m_owner.m_event ? m_owner.m_event->projectObject() : nullptr;
}

// --- the sample editor's context

MLocalEditContext::MLocalEditContext(MRoot* root, MDataNode* node, const TTimeDomain& domain, double offsetSeconds)
    : MEditContext(root, node)
{
    m_domain = domain;
    m_position = TTime(gSecondsDomain, -offsetSeconds);
    m_position.changeDomain(domain);
    m_referencePosition.changeDomain(domain);
    m_options &= ~kIgnoreReference;
}

bool MLocalEditContext::setEvent(const MContext* parent, MEvent* event, MDataNode* node)
{
    if (event != m_event) {
        if (event)
            event->addReference();
        if (m_event)
            m_event->releaseReference();
    }
    m_event = event;
    m_node = node ? node : (event ? event->getNode() : nullptr);
    if (parent && event)
        m_referencePosition.setTime(TTime(gSecondsDomain, parent->getEventEndSeconds(event)));
    return true;
}

// --- registry helpers

bool collectEditContexts(MEvent* event, CmContainer& container)
{
    for (MEditContext* context : liveEditContexts())
        if (context->getEvent() == event)
            (void)container.add(context);
    return !container.isEmpty();
}

MEditContext* findEditContextForNode(MDataNode* node)
{
    for (MEditContext* context : liveEditContexts())
        if (context->getNode() == node)
            return context;
    return nullptr;
}

bool hasChangesUpTheChain(const MEditContext* context)
{
    for (; context; context = context->getParent())
        if (MDataNode* node = context->getNode(); node && node->isModified())
            return true;
    return false;
}

void refreshEditContextsOf(MEvent* event)
{
    // A refresh may announce a change whose receiver makes or drops contexts: walk a snapshot.
    const std::vector<MEditContext*> contexts = liveEditContexts();
    const auto& live = liveEditContexts();
    for (MEditContext* context : contexts)
        if (std::find(live.begin(), live.end(), context) != live.end() && context->getEvent() == event)
            context->refresh();
}
