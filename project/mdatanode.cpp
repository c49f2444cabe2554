#include "project/mdatanode.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/stream/fstream.h"
#include "project/maccessor.h"
#include "project/marchivemodes.h"
#include "project/mevent.h"
#include "project/mroot.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itempotrack.h"

CM_REGISTER_CLASS(MDataNode, 0)
CM_REGISTER_PERSISTENT(MDataNode)

MDataNode::MDataNode(const char* name) : GModel(name) {}

MDataNode::MDataNode(const MDataNode& other)
    : GModel(other),
      m_state(other.m_state & kStateStrictlyOrdered),
      m_root(other.m_root),
      m_domain(other.m_domain)
{
}

MDataNode::~MDataNode()
{
    if (m_root && (m_state & kStateQueued))
        m_root->forgetNode(this);
}

void MDataNode::setName(const char* name)
{
    if (!nameDiffers(name, m_name))
        return;
    GModel::setName(name);
    addFlags(kChangeName);
    changed(1);
}

bool MDataNode::nameDiffers(const char* text, const Orvantide::String& name)
{
    return name.compare(text ? text : "", Orvantide::kCompareCaseSensitive) != 0;
}

Orvantide::IPtr<MAccessor> MDataNode::newAccessor(MLockMode mode)
{
    (void)mode;
    return {};
}

void MDataNode::rebindOwner(MEvent* owner, MDataNode*& slot, MDataNode* node)
{
    if (node == slot)
        return;
    if (node) {
        node->addReference();
        node->addOwner(owner);
    }
    MDataNode* old = slot;
    slot = node;
    if (old) {
        old->removeOwner(owner);
        old->releaseReference();
    }
}

void MDataNode::addOwner(MEvent* event)
{
    if (event)
        m_owners.push_back(event);
}

void MDataNode::removeOwner(MEvent* event)
{
    const auto it = std::find(m_owners.begin(), m_owners.end(), event);
    if (it != m_owners.end())
        m_owners.erase(it);
}

MEvent* MDataNode::getOwner(int32_t index) const
{
    if (index < 0 || index >= countOwners())
        return nullptr;
    return m_owners[static_cast<size_t>(index)];
}

void MDataNode::addUser(MDataNode* via)
{
    changeUsers(via, 1);
}

void MDataNode::removeUser(MDataNode* via)
{
    changeUsers(via, -1);
}

void MDataNode::changeUsers(MDataNode* via, int32_t sign)
{
    const int32_t amount = via ? via->m_useCount : 1;
    m_useCount += sign * amount;
    addFlags(kChangeUseCount);
    changed(1);
    // The children see the amount as this node's count, so nested content changes by as much.
    const int32_t kept = m_useCount;
    m_useCount = amount;
    struct Call {
        MDataNode* via;
        int32_t sign;
    } call{this, sign};
    forEachChild(
        MLockMode::kRead,
        [](MEvent* child, void* value) {
            const auto* c = static_cast<Call*>(value);
            if (c->sign > 0)
                child->addUsage(c->via);
            else
                child->removeUsage(c->via);
        },
        &call);
    m_useCount = kept;
}

void MDataNode::extendRange(double start, double end, bool mark)
{
    if (start < m_rangeStart)
        m_rangeStart = start;
    if (end > m_rangeEnd)
        m_rangeEnd = end;
    if (mark)
        addFlags(kChangeEvents);
}

void MDataNode::includeEvent(MEvent* event, bool mark)
{
    double start = 0.0;
    double end = 0.0;
    if (!event || !event->getTimeRange(start, end, true))
        return;
    extendRange(start, end, mark);
    if (MEvent* owner = getFirstOwner(); owner && owner->isTrack())
        addFlags(kChangeTrackInclude);
    event->rangeIncluded(start, end, mark);
}

bool MDataNode::getRange(double& start, double& end) const
{
    start = m_rangeStart;
    end = m_rangeEnd;
    return end >= start;
}

void MDataNode::resetRange()
{
    m_rangeStart = kEmptyRangeStart;
    m_rangeEnd = kEmptyRangeEnd;
}

void MDataNode::setRoot(MRoot* root)
{
    if (root == m_root)
        return;
    // A node leaving a root is never delivered by that root's collector afterwards.
    if (m_root)
        m_root->forgetNode(this);
    onChanged();
    m_root = root;
    if (root && m_domain.isMusical())
        (void)m_domain.setMusical(root->getTempoTrack(), root->getSignatureTrack());
    forEachChild(
        MLockMode::kNone, [](MEvent* child, void* value) { child->setRoot(static_cast<MRoot*>(value)); }, root);
}

void MDataNode::notifyOwnerTrack()
{
    if (MEvent* owner = getFirstOwner(); owner && owner->isTrack())
        owner->update(this, 1);
}

void MDataNode::commitChanges()
{
    if (m_rangeStart <= m_rangeEnd)
        deferChanged(1);
}

void MDataNode::deferChanged(int32_t message)
{
    if (m_root) {
        if (!m_root->deferNodeChange(this, message))
            onChanged();
        return;
    }
    CmObject::deferChanged(message);
}

void MDataNode::onChanged()
{
    resetRange();
    m_changes = 0;
}

FRwLock* MDataNode::getLock() const
{
    return m_root ? &m_root->getLock() : nullptr;
}

void MDataNode::forEachChild(MLockMode mode, void (*action)(MEvent* child, void* value), void* value)
{
    Orvantide::IPtr<MAccessor> children = newAccessor(mode);
    if (!children)
        return;
    children->first();
    while (MEvent* child = children->next())
        action(child, value);
}

// ---- stored forms

bool MDataNode::writeDomain(FObjectArchiveBase& archive) const
{
    if (!MArchiveModes::isInProcessCopy())
        return m_domain.writeObject(archive);
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(static_cast<int32_t>(m_domain.getFormat())))
        return false;
    if (!m_domain.isMusical())
        return stream->writeDouble(m_domain.getRate());
    return stream->writeInt32(MArchiveModes::handleOf(cmObjectOf(m_domain.getTempoTrack()))) &&
           stream->writeInt32(MArchiveModes::handleOf(cmObjectOf(m_domain.getSignatureTrack())));
}

bool MDataNode::readDomain(FObjectArchiveBase& archive)
{
    if (!MArchiveModes::isInProcessCopy()) {
        bool fellBack = false;
        // A musical domain whose tracks are gone reads as seconds; the node is still usable.
        return m_domain.readObject(archive, &fellBack) || fellBack;
    }
    FStream* stream = archive.getStream();
    int32_t format = 0;
    if (!stream || !stream->readInt32(format))
        return false;
    if (format != static_cast<int32_t>(TTimeDomain::kMusical)) {
        double rate = 0.0;
        // setFormat refuses a code outside the known ones.
        if (format < 0 || format >= static_cast<int32_t>(TTimeDomain::kFormatCount))
            return false;
        return stream->readDouble(rate) && m_domain.setFormat(static_cast<TTimeDomain::Format>(format), rate);
    }
    int32_t tempoHandle = 0;
    int32_t signatureHandle = 0;
    if (!stream->readInt32(tempoHandle) || !stream->readInt32(signatureHandle))
        return false;
    CmObject* tempoObject = MArchiveModes::objectOfHandle(tempoHandle);
    CmObject* signatureObject = MArchiveModes::objectOfHandle(signatureHandle);
    if (!tempoObject || !signatureObject)
        return false;
    Orvantide::ITempoTrack* tempo = nullptr;
    Orvantide::ISignatureTrack* signature = nullptr;
    if (tempoObject->queryInterface(Orvantide::ITempoTrack::iid, reinterpret_cast<void**>(&tempo)) !=
        Orvantide::kResultOk)
        return false;
    const bool found = signatureObject->queryInterface(Orvantide::ISignatureTrack::iid,
                                                       reinterpret_cast<void**>(&signature)) == Orvantide::kResultOk;
    const bool set = found && m_domain.setMusical(tempo, signature);
    tempo->release();
    if (signature)
        signature->release();
    return set;
}

bool MDataNode::writeObject(FObjectArchiveBase& archive)
{
    return GModel::writeObject(archive) && writeDomain(archive) &&
           archive.getError() == FObjectArchiveBase::kNoError;
}

bool MDataNode::readObject(FObjectArchiveBase& archive)
{
    return GModel::readObject(archive) && readDomain(archive) &&
           archive.getError() == FObjectArchiveBase::kNoError;
}

bool MDataNode::storeAttributes(FAttributes& attributes)
{
    GModel::storeAttributes(attributes);
    return m_domain.storeAttributes(attributes, "Domain");
}

bool MDataNode::restoreAttributes(FAttributes& attributes)
{
    GModel::restoreAttributes(attributes);
    return m_domain.restoreAttributes(attributes, "Domain");
}
