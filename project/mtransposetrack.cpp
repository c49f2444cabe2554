#include "project/mtransposetrack.h"

#include <cctype>
#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtransposeplayer.h"


CM_REGISTER_CLASS(MTransposeEvent, 0)
CM_REGISTER_PERSISTENT(MTransposeEvent)
CM_REGISTER_CLASS(MTransposeTrackNode, 0)
CM_REGISTER_PERSISTENT(MTransposeTrackNode)
CM_REGISTER_CLASS(MTransposeTrackAccessor, 0)
CM_REGISTER_CLASS(MTransposeTrackEvent, 0)
CM_REGISTER_PERSISTENT(MTransposeTrackEvent)
CM_REGISTER_CLASS(MSetTransposeCommand, 0)

int16_t foldTransposition(int16_t transposition)
{
    const int32_t t = transposition;
    if (t > 7)
        return static_cast<int16_t>((t - 8) % 12 - 4);
    if (t < -6)
        return static_cast<int16_t>(5 - (-t - 7) % 12);
    return transposition;
}

static bool isTransposeTypeName(const char* name)
{
    if (!name)
        return false;
    const char* expected = "transpose";
    for (; *name && *expected; ++name, ++expected)
        if (std::tolower(static_cast<unsigned char>(*name)) != *expected)
            return false;
    return *name == '\0' && *expected == '\0';
}

// ---- MTransposeEvent

MTransposeEvent::MTransposeEvent()
{
    addFlags(kFixedSize);
}

MTransposeEvent::MTransposeEvent(double start, int16_t transposition) : m_start(start), m_transposition(transposition)
{
    addFlags(kFixedSize);
}

MTransposeEvent::MTransposeEvent(const MTransposeEvent& other)
    : MEvent(other), m_start(other.m_start), m_transposition(other.m_transposition)
{
}

double MTransposeEvent::getLength() const
{
    if (!m_parentNode)
        return kOpenLength;
    CmIDLink* next = getNext();
    return next ? static_cast<MEvent*>(next)->getStart() - m_start : kOpenLength;
}

bool MTransposeEvent::answersType(const char* name) const
{
    return isTransposeTypeName(name);
}

bool MTransposeEvent::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    if (!stream->writeDouble(m_start) || !stream->writeInt16(m_transposition)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return MEvent::writeObject(archive);
}

bool MTransposeEvent::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    double start = 0.0;
    int16_t transposition = 0;
    if (!stream->readDouble(start) || !stream->readInt16(transposition)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!std::isfinite(start)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const double oldStart = m_start;
    m_start = start;
    if (!MEvent::readObject(archive)) {
        m_start = oldStart;
        return false;
    }
    m_transposition = transposition;
    return true;
}

bool MTransposeEvent::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64("Transpose", m_transposition);
    attributes.setDouble("Start", m_start);
    return MEvent::storeAttributes(attributes);
}

bool MTransposeEvent::restoreAttributes(FAttributes& attributes)
{
    int16_t transposition = m_transposition;
    if (attributes.contains("Transpose")) {
        int64_t value = 0;
        if (!attributes.getInt64("Transpose", value))
            return false;
        transposition = static_cast<int16_t>(value);
    }
    double start = m_start;
    if (attributes.contains("Start") && (!attributes.getDouble("Start", start) || !std::isfinite(start)))
        return false;
    const double oldStart = m_start;
    m_start = start;
    if (!MEvent::restoreAttributes(attributes)) {
        m_start = oldStart;
        return false;
    }
    m_transposition = transposition;
    return true;
}

// ---- node, accessor, edit methods

Orvantide::IPtr<MAccessor> MTransposeTrackNode::newAccessor(MLockMode mode)
{
    return Orvantide::IPtr<MAccessor>::adopt(new MTransposeTrackAccessor(this, mode));
}

MTransposeTrackEditMethods& MTransposeTrackEditMethods::instance()
{
    static MTransposeTrackEditMethods methods;
    return methods;
}

bool MTransposeTrackEditMethods::acceptsEvent(MEvent* event, MContext& context)
{
    (void)context;
    return event && event->isA(MTransposeEvent::kClassName);
}

Orvantide::IPtr<MEvent> MTransposeTrackEditMethods::createPart(MContext& context, int32_t argument)
{
    (void)context;
    (void)argument;
    return Orvantide::IPtr<MEvent>::adopt(new MTransposeEvent);
}

// ---- MSetTransposeCommand

void MSetTransposeCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    addTarget(containers, m_node);
    addTarget(objects, m_event);
}

void MSetTransposeCommand::swap()
{
    if (!m_event)
        return;
    const int16_t previous = m_event->getTransposition();
    m_event->setTransposition(m_value);
    m_value = previous;
    if (m_node) {
        m_node->includeEvent(m_event, false);
        m_node->deferChanged(1);
    }
}

bool MSetTransposeCommand::uniteWith(MCommand* later)
{
    auto* other = castTo<MSetTransposeCommand>(later);
    return other && other->m_event == m_event && other->m_node == m_node;
}

// ---- MTransposeTrackEvent

MTransposeTrackEvent::MTransposeTrackEvent()
{
    auto node = Orvantide::IPtr<MTransposeTrackNode>::adopt(new MTransposeTrackNode(translateText("Transpose")));
    attach(node.get());
    auto link = Orvantide::IPtr<MTrack>::adopt(new MTrack);
    setTrack(link.get());
    setTrackFlags(getTrackFlags() | kGlobalTrack);
    if (FDefaults* settings = FDefaultPool::global().getDefaults(kSettingsName, 0, true); settings &&
        settings->getInt64(kUseBoundingKey) > 0)
        setTrackFlags(getTrackFlags() | kBound);
}

MTransposeTrackEvent::MTransposeTrackEvent(const MTransposeTrackEvent& other) : MTrackEvent(other)
{
    if (MDataNode* node = getNode())
        node->addDependent(this);
}

MTransposeTrackEvent::~MTransposeTrackEvent()
{
    if (FDefaults* settings = FDefaultPool::global().getDefaults(kSettingsName, 0, true))
        (void)settings->setInt64(kUseBoundingKey, isBound() ? 1 : 0);
    // The player must never keep a track that is gone.
    if (MTransposePlayer::instance().getCurrentTrack() == this)
        MTransposePlayer::instance().setCurrentTrack(nullptr);
    if (MDataNode* node = getNode())
        node->removeDependent(this);
}

void MTransposeTrackEvent::setBound(bool bound, bool quiet)
{
    if (bound == isBound())
        return;
    setTrackFlags(bound ? (getTrackFlags() | kBound) : (getTrackFlags() & ~kBound));
    if (!quiet)
        MTransposePlayer::instance().invalidateTransposedTracks();
}

bool MTransposeTrackEvent::attach(MDataNode* node)
{
    return attachFollowingNode(node);
}

void MTransposeTrackEvent::update(CmObject* sender, int32_t message)
{
    MDataNode* node = getNode();
    if (sender && sender == node &&
        (node->getChangeFlags() & (MDataNode::kChangeMembership | MDataNode::kChangeTrackInclude)) != 0) {
        // A drag changes the events many times a second; the tracks prepare again once it ends.
        MRoot* root = getProjectRoot();
        if (root && (root->getState() & kInteractiveEdit) == 0)
            MTransposePlayer::instance().invalidateTransposedTracks();
    }
    MTrackEvent::update(sender, message);
}

int32_t MTransposeTrackEvent::notify(FMessage& message)
{
    if (message.getName() == "Before Activate") {
        MTransposePlayer::instance().setCurrentTrack(this);
        return 1;
    }
    return MTrackEvent::notify(message);
}

bool MTransposeTrackEvent::activate()
{
    MTransposePlayer::instance().setCurrentTrack(this);
    return MTrackEvent::activate();
}

bool MTransposeTrackEvent::deactivate()
{
    MTransposePlayer::instance().setCurrentTrack(nullptr);
    return MTrackEvent::deactivate();
}

bool MTransposeTrackEvent::answersType(const char* name) const
{
    return isTransposeTypeName(name);
}

bool MTransposeTrackEvent::writeObject(FObjectArchiveBase& archive)
{
    const bool bound = isBound();
    if (bound)
        (void)attributes().setInt64(kBoundKey, 1);
    const bool written = MTrackEvent::writeObject(archive);
    if (bound)
        (void)attributes().remove(kBoundKey);
    return written && archive.getError() == FObjectArchiveBase::kNoError;
}

bool MTransposeTrackEvent::readObject(FObjectArchiveBase& archive)
{
    if (!MTrackEvent::readObject(archive))
        return false;
    const FIntIDAttributeList* list = getAttributes();
    const bool bound = list && list->hasKey(kBoundKey);
    if (bound)
        (void)attributes().remove(kBoundKey);
    setTrackFlags(bound ? (getTrackFlags() | kBound) : (getTrackFlags() & ~kBound));
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MTransposeTrackEvent::storeAttributes(FAttributes& attributes)
{
    if (!MTrackEvent::storeAttributes(attributes))
        return false;
    if (isBound())
        attributes.setInt64("bound", 1);
    return true;
}

bool MTransposeTrackEvent::restoreAttributes(FAttributes& attributes)
{
    if (!MTrackEvent::restoreAttributes(attributes))
        return false;
    int64_t bound = 0;
    if (!attributes.getInt64("bound", bound))
        bound = 0;
    setTrackFlags(bound > 0 ? (getTrackFlags() | kBound) : (getTrackFlags() & ~kBound));
    return true;
}

// ---- root key of unassigned events

int32_t MAssignRootKeyAction::visit(MEvent* event, MContext& context)
{
    if (event->isTrack())
        return kDescend;
    MEditMethods* methods = context.getEditMethods();
    if (!methods || event->getRootKey() != -1 || event->isTransposeLocked())
        return kDescend;
    return methods->setRootKey(m_preparer, event, m_key) ? kDescend : kSkip;
}

void assignRootKeyToUnassigned(MRoot* root, int16_t key)
{
    if (!root)
        return;
    MCommandPreparer preparer(root);
    MAssignRootKeyAction action(preparer, key);
    (void)root->walkTree(action, true, false);
    (void)preparer.perform(translateText("Set root key for unassigned events"));
}
