#include "project/mevent.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattribute.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/stream/fstream.h"
#include "project/maccessor.h"
#include "project/marchivemodes.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/meditmethods.h"
#include "project/meventfilter.h"
#include "project/minsertcommand.h"
#include "project/mmacrocommand.h"
#include "project/mnodedomaincommand.h"
#include "project/mroot.h"
#include "project/msizecommand.h"

CM_REGISTER_ABSTRACT_CLASS(MEvent, 1)

const Orvantide::TUID MEvent::kProjectObjectIid = {0x9F, 0x99, 0x6F, 0x7A, 0xBC, 0xBD, 0xCC, 0x4B,
                                                   0xAC, 0x40, 0x3D, 0xAB, 0xAC, 0xE8, 0xA1, 0x71};
const Orvantide::TUID MEvent::kProjectObjectIid2 = {0xD2, 0xD8, 0x4B, 0x74, 0x42, 0x50, 0xB1, 0x4D,
                                                    0xB1, 0x82, 0xEE, 0x91, 0x03, 0x92, 0x87, 0x74};

namespace {

std::atomic<MEvent::ControllerFactory> s_controllerFactory{nullptr};

// Children of a split within this distance of the split position count as at it.
constexpr double kSplitTolerance = 1e-5;

bool isNumberKind(const FStringIDAttribute* entry)
{
    const uint16_t kind = entry->getKind();
    return kind == FAttributeValue::kInteger || kind == FAttributeValue::kDouble;
}

// The stored flags, start, length and offset of the attribute form, checked before anything is set.
struct StoredPlacement {
    bool hasFlags = false;
    uint16_t flags = 0;
    bool hasStart = false;
    double start = 0.0;
    bool hasLength = false;
    double length = 0.0;
    double offset = 0.0;
};

bool readPlacement(FAttributes& attributes, StoredPlacement& out)
{
    if (const FStringIDAttribute* entry = attributes.findValueNamed("Flags")) {
        int64_t flags = 0;
        if (entry->getKind() != FAttributeValue::kInteger || !attributes.getInt64("Flags", flags) || flags < 0 ||
            flags > 0xFFFF)
            return false;
        out.hasFlags = true;
        out.flags = static_cast<uint16_t>(flags);
    }
    struct Field {
        const char* name;
        bool* present;
        double* value;
    };
    bool offsetPresent = false;
    const Field fields[] = {{"Start", &out.hasStart, &out.start},
                            {"Length", &out.hasLength, &out.length},
                            {"Offset", &offsetPresent, &out.offset}};
    for (const Field& field : fields) {
        const FStringIDAttribute* entry = attributes.findValueNamed(field.name);
        if (!entry)
            continue;
        if (!isNumberKind(entry) || !attributes.getDouble(field.name, *field.value) || !std::isfinite(*field.value))
            return false;
        *field.present = true;
    }
    return true;
}

// A lane stored under another kind than an integer is refused with the rest of the record.
bool laneIsUsable(const FIntIDAttributeList& list)
{
    const FIntIDAttribute* lane = list.find(MEvent::kLaneKey);
    return !lane || lane->getKind() == FAttributeValue::kInteger;
}

} // namespace

MEvent::MEvent(const MEvent& other) : CmIDLink(other), m_flags(other.m_flags & static_cast<uint16_t>(~kNotCopiedFlags))
{
    if (other.m_attributes)
        m_attributes = std::make_unique<FIntIDAttributeList>(*other.m_attributes);
}

MEvent::~MEvent() = default;

void MEvent::setControllerFactory(ControllerFactory factory)
{
    s_controllerFactory.store(factory, std::memory_order_release);
}

// ---- CmObject

int32_t MEvent::compare(const CmObject* other) const
{
    const auto* event = other && other->isA(kClassName) ? static_cast<const MEvent*>(other) : nullptr;
    if (!event)
        return CmIDLink::compare(other);
    const double mine = getStart();
    const double theirs = event->getStart();
    if (theirs > mine)
        return -1;
    if (theirs < mine)
        return 1;
    return 0;
}

Orvantide::tresult MEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    Orvantide::IProjectObject2* face = &m_projectFace;
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{kProjectObjectIid, face}, {kProjectObjectIid2, face}}))
        return Orvantide::kResultOk;
    return CmIDLink::queryInterface(iid, obj);
}

FIntIDAttributeList& MEvent::attributes()
{
    if (!m_attributes)
        m_attributes = std::make_unique<FIntIDAttributeList>();
    return *m_attributes;
}

bool MEvent::storeAttributes(FAttributes& attributes)
{
    if (!MArchiveModes::isSettingsOnly()) {
        const uint16_t flags = m_flags & typeFlags();
        if (flags != 0)
            attributes.setInt64("Flags", flags);
        attributes.setDouble("Start", getStart());
        attributes.setDouble("Length", getLength());
        if (getOffset() != 0.0)
            attributes.setDouble("Offset", getOffset());
    }
    writeNodeLink(attributes);
    if (m_attributes)
        attributes.storeIdAttributes(*m_attributes);
    return true;
}

bool MEvent::restoreAttributes(FAttributes& attributes)
{
    // The additional attributes are checked in a list of their own first, so a refused record
    // leaves the event as it was.
    FIntIDAttributeList stored;
    const bool hasStored = attributes.restoreIdAttributes(stored);
    if (hasStored && !laneIsUsable(stored))
        return false;
    if (MArchiveModes::isSettingsOnly()) {
        if (!getNode() && !readNodeLink(attributes))
            return false;
        if (hasStored)
            (void)attributes.restoreIdAttributes(this->attributes(), nullptr, true);
        return true;
    }
    StoredPlacement placement;
    if (!readPlacement(attributes, placement))
        return false;
    if (attributes.findValueNamed("Node")) {
        const auto node = attributes.getObject("Node");
        if (node && !node->isA(MDataNode::kClassName))
            return false;
    }
    if (placement.hasFlags)
        m_flags |= placement.flags;
    if (placement.hasStart)
        setStart(placement.start);
    if (placement.hasLength)
        setLength(placement.length);
    setOffset(placement.offset);
    if (!readNodeLink(attributes))
        return false;
    if (hasStored)
        (void)attributes.restoreIdAttributes(this->attributes(), nullptr, false);
    return true;
}

bool MEvent::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    if (!stream->writeInt16(static_cast<int16_t>(m_flags & typeFlags())) || !stream->writeDouble(getStart()) ||
        !stream->writeDouble(getLength()) || !stream->writeDouble(getOffset())) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!archive.writeObject(getNode()))
        return false;
    bool written = true;
    if (!m_attributes) {
        written = stream->writeInt32(0);
    } else if (MArchiveModes::isInProcessCopy()) {
        // The copy leaves out what is local to this event; the list form leaves out the transient.
        const FIntIDAttributeList copied(*m_attributes);
        written = copied.write(archive);
    } else {
        written = m_attributes->write(archive);
    }
    return written && archive.getError() == FObjectArchiveBase::kNoError;
}

bool MEvent::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int16_t flags = 0;
    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
    if (!stream->readInt16(flags) || !stream->readDouble(start) || !stream->readDouble(length) ||
        !stream->readDouble(offset)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!std::isfinite(start) || !std::isfinite(length) || !std::isfinite(offset)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_flags |= static_cast<uint16_t>(flags);
    setStart(start);
    setLength(length);
    setOffset(offset);
    if (!readContentNode(archive))
        return false;
    if (archive.getClassVersion(kClassName) > 0 && !attributes().read(archive))
        return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MEvent::readContentNode(FObjectArchiveBase& archive)
{
    // The archive checks the class: a record of another class is an error, not a node.
    const auto object = archive.readObject(MDataNode::kClassName);
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    attach(castTo<MDataNode>(object.get()));
    return true;
}

// ---- virtual operations

Orvantide::IPtr<MEvent> MEvent::clone(int32_t mode) const
{
    auto plainCopy = [this] { return Orvantide::IPtr<MEvent>::adopt(castTo<MEvent>(clone())); };
    switch (mode) {
    case 0:
        return plainCopy();
    case 1:
        return getNode() ? Orvantide::IPtr<MEvent>() : plainCopy();
    case 2: {
        Orvantide::IPtr<MEvent> copy = clone(1);
        // The base cannot copy content: the plain copy then shares this event's node.
        if (!copy && getNode())
            copy = plainCopy();
        if (copy && getNode())
            copy->attach(getNode());
        return copy;
    }
    default:
        return {};
    }
}

bool MEvent::getTimeRange(double& start, double& end, bool withContent)
{
    start = end = getStart();
    MDataNode* content = withContent ? getNode() : nullptr;
    const uint32_t contentBits = content ? content->getChangeFlags() : 0;
    if (contentBits & MDataNode::kChangeAll) {
        start = 0.0;
        end = 864000.0;
        return true;
    }
    const bool follow = (contentBits & MDataNode::kChangeFollow) != 0;
    MDataNode* parent = getParentNode();
    if (!content || !parent) {
        end = start + getLength();
        return true;
    }
    const TTimeDomain& contentDomain = content->getDomain();
    const TTimeDomain& parentDomain = parent->getDomain();
    if (contentDomain == parentDomain) {
        end = start + getLength();
        double s = 0.0;
        double e = 0.0;
        if (content->getRange(s, e)) {
            const double cs = start - getOffset() + s;
            const double ce = start - getOffset() + e;
            const double eventStart = start;
            const double eventEnd = end;
            if (follow || (eventStart < cs && cs < eventEnd))
                start = cs;
            if (follow || (eventStart < ce && ce < eventEnd))
                end = ce;
        }
        return true;
    }
    MEditContext* context = findEditContextForNode(parent);
    double s = 0.0;
    double e = 0.0;
    if (!content->getRange(s, e)) {
        if (contentBits == 0)
            return false;
    } else if (!contentDomain.isMusical() && !parentDomain.isMusical()) {
        const double cs = contentDomain.convert(parentDomain, s - getOffset()) + start;
        const double ce = contentDomain.convert(parentDomain, e - getOffset()) + start;
        const double lmax = start + contentDomain.convert(parentDomain, getLength());
        if (follow) {
            start = cs;
            end = ce;
        } else {
            start = std::max(start, cs);
            end = std::min(ce, lmax);
        }
        return true;
    } else if (context) {
        const double cs = context->contentPositionToSeconds(this, s);
        const double ce = context->contentPositionToSeconds(this, e);
        if (follow) {
            start = context->fromSeconds(cs);
            end = context->fromSeconds(ce);
        } else {
            start = context->fromSeconds(std::max(context->getEventStartSeconds(this), cs));
            end = context->fromSeconds(std::min(ce, context->getEventEndSeconds(this)));
        }
        return true;
    }
    // As an event without content.
    if (!contentDomain.isMusical() && !parentDomain.isMusical())
        end = start + contentDomain.convert(parentDomain, getLength());
    else if (context)
        end = context->getEventEnd(this);
    else
        end = gSecondsDomain.convert(parentDomain, 604800.0);
    return true;
}

bool MEvent::rangeIncluded(double start, double end, bool mark)
{
    (void)start;
    (void)end;
    (void)mark;
    return false;
}

bool MEvent::propagateChange(MDataNode* changed, std::vector<MDataNode*>& pending)
{
    MDataNode* parent = getParentNode();
    if (!parent || !changed)
        return false;
    const uint32_t bits = changed->getChangeFlags();
    if (changed->isA("MTrackList")) {
        if (bits & MDataNode::kChangeMembership)
            parent->update(changed, 8);
        if (bits & MDataNode::kChangeTrackInclude)
            parent->update(changed, 32);
    }
    double start = 0.0;
    double end = 0.0;
    if (getTimeRange(start, end, true))
        parent->extendRange(start, end, (bits & MDataNode::kChangeEvents) != 0);
    if (std::find(pending.begin(), pending.end(), parent) == pending.end())
        pending.push_back(parent);
    return true;
}

bool MEvent::activate()
{
    if (MDataNode* node = getNode())
        node->activateContent();
    return true;
}

bool MEvent::deactivate()
{
    if (MDataNode* node = getNode())
        node->deactivateContent();
    return true;
}

void MEvent::setSelected(bool selected)
{
    changeFlags(kSelected, selected);
}

void MEvent::setRecordEnabled(bool enabled)
{
    changeFlags(kRecord, enabled);
}

void MEvent::setMuted(bool muted)
{
    changeFlags(kMuted, muted);
}

void MEvent::setHidden(bool hidden)
{
    changeFlags(kHidden, hidden);
}

bool MEvent::isFreeForEdit() const
{
    if (m_flags & kRecord)
        return false;
    // Events without content know their project through the node that holds them.
    MRoot* root = getProjectRoot();
    if (!root && getParentNode())
        root = getParentNode()->getRoot();
    if (!root)
        return true;
    MMacroCommand* pending = root->getPendingMacro();
    if (!pending)
        return true;
    CmLinkedList targets;
    pending->collectTargets(nullptr, &targets);
    return !targets.contains(this);
}

int32_t MEvent::getLane() const
{
    int64_t lane = 0;
    if (!m_attributes || !m_attributes->getInt64(kLaneKey, lane))
        return 0;
    return static_cast<int32_t>(lane);
}

void MEvent::setLane(int32_t lane)
{
    attributes().setInt64(kLaneKey, lane);
}

void MEvent::setName(const char* name)
{
    if (MDataNode* node = getNode())
        node->setName(name);
}

const char* MEvent::getName() const
{
    MDataNode* node = getNode();
    if (!node)
        return nullptr;
    const Orvantide::String& name = node->getName();
    return name.isEmpty() ? "" : name.getText();
}

void MEvent::handleMessage(FMessage& message, MContext& context)
{
    MDataNode* node = getNode();
    if (!node || node->getCount() == 0)
        return;
    MEvent* firstChild = node->getAt(0);
    if (!firstChild || !firstChild->getNode())
        return;
    MContext inner(context, this);
    Orvantide::IPtr<MAccessor> children = node->newAccessor(MLockMode::kRead);
    if (!children)
        return;
    children->first();
    while (MEvent* child = children->next())
        child->handleMessage(message, inner);
}

void MEvent::setRoot(MRoot* root)
{
    if (MDataNode* node = getNode())
        node->setRoot(root);
}

void MEvent::addUsage(MDataNode* via)
{
    if (MDataNode* node = getNode())
        node->addUser(via);
}

void MEvent::removeUsage(MDataNode* via)
{
    if (MDataNode* node = getNode())
        node->removeUser(via);
}

bool MEvent::isInProject() const
{
    if (MDataNode* parent = getParentNode()) {
        MEvent* owner = parent->getFirstOwner();
        return owner && owner->isInProject();
    }
    MDataNode* node = getNode();
    return node && node->getRoot() && static_cast<const MEvent*>(node->getRoot()) == this;
}

Orvantide::IPtr<MAccessor> MEvent::newChildAccessor(MLockMode mode) const
{
    MDataNode* node = getNode();
    return node ? node->newAccessor(mode) : Orvantide::IPtr<MAccessor>();
}

const TTimeDomain& MEvent::getContentDomain() const
{
    MDataNode* node = getNode();
    return node ? node->getDomain() : gSecondsDomain;
}

void MEvent::setContentDomain(const TTimeDomain& domain)
{
    if (MDataNode* node = getNode())
        node->setDomain(domain);
}

MEditMethods* MEvent::editMethods() const
{
    return &MEditMethods::defaultMethods();
}

bool MEvent::split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                   Orvantide::IPtr<MEvent>& right)
{
    const double a = context.getEventStartSeconds(this);
    const double b = context.getEventEndSeconds(this);
    // Written so that a position that is not a number splits nothing either.
    if (!(position > a && position < b))
        return false;
    Orvantide::IPtr<MEvent> first = Orvantide::IPtr<MEvent>::adopt(castTo<MEvent>(clone()));
    Orvantide::IPtr<MEvent> second = Orvantide::IPtr<MEvent>::adopt(castTo<MEvent>(clone()));
    if (!first || !second)
        return false;
    context.setEventLengthSeconds(first.get(), position - a);
    context.trimEventStartBy(second.get(), position - a);
    MRoot* root = getProjectRoot();
    for (MEvent* piece : {first.get(), second.get()}) {
        piece->setPriority(getPriority());
        piece->setRoot(root);
    }
    left = first;
    right = second;
    return true;
}

namespace {

// A new node of the same class as the source, with its domain and name.
Orvantide::IPtr<MDataNode> makeSplitNode(const MDataNode& source, const TTimeDomain& domain)
{
    auto node = source.getClassInfo() ? castTo<MDataNode>(source.getClassInfo()->createInstance())
                                      : Orvantide::IPtr<MDataNode>();
    if (!node)
        return {};
    node->setDomain(domain);
    node->GModel::setName(source.getName().isEmpty() ? "" : source.getName().getText());
    return node;
}

// Places a child in a piece's node at an absolute position in seconds; the node adopts the child.
bool placeChild(const MContext& pieceContext, MDataNode& node, Orvantide::IPtr<MEvent> child, double seconds)
{
    if (!child)
        return false;
    pieceContext.setEventStartSeconds(child.get(), seconds, false);
    if (!node.insert(child.get()))
        return false;
    child.take();
    return true;
}

} // namespace

bool MEvent::splitWithContent(MContext& context, double position, bool splitChildren, MEventFilter* childFilter,
                              Orvantide::IPtr<MEvent>& left, Orvantide::IPtr<MEvent>& right)
{
    MDataNode* content = getNode();
    if (!content)
        return split(context, position, left, right);
    const double a = context.getEventStartSeconds(this);
    const double b = context.getEventEndSeconds(this);
    if (!(position > a && position < b))
        return false;

    Orvantide::IPtr<MDataNode> nodes[2] = {makeSplitNode(*content, getContentDomain()),
                                           makeSplitNode(*content, getContentDomain())};
    Orvantide::IPtr<MEvent> pieces[2];
    for (int32_t i = 0; i < 2; ++i) {
        if (getClassInfo())
            pieces[i] = castTo<MEvent>(getClassInfo()->createInstance());
        if (!pieces[i])
            return false;
        if (!nodes[i])
            return false;
        MEvent& piece = *pieces[i];
        piece.attach(nodes[i].get());
        piece.m_flags = m_flags & static_cast<uint16_t>(~kNotCopiedFlags);
        piece.setPriority(getPriority());
        piece.setVerticalPosition(getVerticalPosition());
        if (m_attributes)
            piece.m_attributes = std::make_unique<FIntIDAttributeList>(*m_attributes);
    }
    context.setEventStartSeconds(pieces[0].get(), a, false);
    context.setEventLengthSeconds(pieces[0].get(), position - a);
    context.setEventStartSeconds(pieces[1].get(), position, false);
    context.setEventLengthSeconds(pieces[1].get(), b - position);

    const MContext inner(context, this);
    const MContext leftInner(context, pieces[0].get());
    const MContext rightInner(context, pieces[1].get());
    Orvantide::IPtr<MAccessor> children = content->newAccessor(MLockMode::kRead);
    if (children) {
        children->first();
        while (MEvent* child = children->next()) {
            const double p = inner.getEventStartSeconds(child);
            if (std::fabs(p - position) <= kSplitTolerance || p > position) {
                if (!placeChild(rightInner, *nodes[1], child->clone(2), p))
                    return false;
                continue;
            }
            const double q = inner.getEventEndSeconds(child);
            if (splitChildren && q > position && std::fabs(q - position) > kSplitTolerance &&
                (!childFilter || childFilter->accept(child))) {
                Orvantide::IPtr<MEvent> childLeft;
                Orvantide::IPtr<MEvent> childRight;
                // A piece that cannot be made leaves nothing behind: the holders release all.
                MContext childContext(inner);
                if (!child->split(childContext, position, childLeft, childRight))
                    return false;
                if (!placeChild(leftInner, *nodes[0], childLeft, p) ||
                    !placeChild(rightInner, *nodes[1], childRight, position))
                    return false;
                continue;
            }
            if (!placeChild(leftInner, *nodes[0], child->clone(2), p))
                return false;
        }
    }
    MRoot* root = getProjectRoot();
    pieces[0]->setRoot(root);
    pieces[1]->setRoot(root);
    left = pieces[0];
    right = pieces[1];
    return true;
}

bool MEvent::changeContentDomain(MContext& context, MMacroCommand& macro, const TTimeDomain& domain,
                                 std::vector<MDataNode*>& visited)
{
    MDataNode* node = getNode();
    if (!node || node->getDomain() == domain)
        return true;

    const double lengthSeconds = context.getEventLengthSeconds(this);
    const double offsetSeconds = context.getEventOffsetSeconds(this);
    if (lengthSeconds != 0.0 || offsetSeconds != 0.0) {
        const TTimeDomain old = node->getDomain();
        node->setDomain(domain);
        const double length = context.secondsToEventLength(this, lengthSeconds);
        const double offset = context.secondsToEventOffset(this, offsetSeconds);
        node->setDomain(old);
        const uint32_t changes = (lengthSeconds != 0.0 ? uint32_t{MSizeCommand::kLength} : 0u) |
                                 (offsetSeconds != 0.0 ? uint32_t{MSizeCommand::kOffset} : 0u);
        macro.addCommand(new MSizeCommand(this, getParentNode(), getStart(), length, offset, changes));
    }

    if (std::find(visited.begin(), visited.end(), node) == visited.end()) {
        visited.push_back(node);
        const bool ordered = (node->getState() & MDataNode::kStateStrictlyOrdered) != 0;
        MContext inner(context, this);
        // The same instants, counted in the new domain.
        MContext target(inner);
        target.setTimeFormat(domain);
        std::vector<MEvent*> parts;
        bool havePrevious = false;
        double previous = 0.0;
        Orvantide::IPtr<MAccessor> children = node->newAccessor(MLockMode::kWrite);
        if (children) {
            children->first();
            while (MEvent* child = children->next()) {
                const double seconds = inner.getEventStartSeconds(child);
                if (child->isPart() && child->getNode() && child->getNode()->getUseCount() > 1) {
                    MDataNode* shared = child->getNode();
                    for (int32_t i = 0; i < shared->countOwners(); ++i)
                        if (shared->getOwner(i)->getParentNode() != node)
                            return false;
                }
                double start = target.secondsToPosition(child, seconds);
                if (ordered && havePrevious && !(start > previous)) {
                    double step = 1e-7;
                    while (!(start > previous)) {
                        const double raised = start + step;
                        // A step too small to change the value ends the nudge at the next value.
                        if (raised == start) {
                            start = std::nextafter(previous, HUGE_VAL);
                            break;
                        }
                        start = raised;
                        step /= 10.0;
                    }
                }
                havePrevious = true;
                previous = start;
                uint32_t changes = MSizeCommand::kStart;
                double length = child->getLength();
                double offset = child->getOffset();
                if (!child->getNode() && !child->isPointEvent()) {
                    const double childLength = inner.getEventLengthSeconds(child);
                    const double childOffset = inner.getEventOffsetSeconds(child);
                    if (childLength != 0.0 || childOffset != 0.0) {
                        const double oldStart = child->getStart();
                        child->setStart(start);
                        if (childLength != 0.0) {
                            length = target.secondsToEventLength(child, childLength);
                            changes |= MSizeCommand::kLength;
                        }
                        if (childOffset != 0.0) {
                            offset = target.secondsToEventOffset(child, childOffset);
                            changes |= MSizeCommand::kOffset;
                        }
                        child->setStart(oldStart);
                    }
                }
                macro.addCommand(new MSizeCommand(child, node, start, length, offset, changes));
                if (child->isPart())
                    parts.push_back(child);
            }
        }
        children = {};
        for (MEvent* part : parts)
            if (!part->changeContentDomain(inner, macro, domain, visited))
                return false;
    }
    macro.addCommand(new MNodeDomainCommand(node, domain));
    return true;
}

bool MEvent::getResizeLimits(MContext& context, int32_t mode, double& minStart, double& maxStart, double& minEnd,
                             double& maxEnd)
{
    (void)mode;
    const double start = context.getEventStartSeconds(this);
    const double end = context.getEventEndSeconds(this);
    minStart = 0.0;
    maxStart = end - kMinimumLength;
    minEnd = start + kMinimumLength;
    maxEnd = kMaxResizeEnd;
    return true;
}

bool MEvent::getMoveLimits(MContext& context, double& minimum, double& maximum)
{
    (void)context;
    minimum = -DBL_MAX;
    maximum = DBL_MAX;
    return true;
}

void MEvent::resizeStart(MContext& context, double seconds)
{
    context.trimEventStartBy(this, seconds);
}

void MEvent::resizeEnd(MContext& context, double seconds)
{
    context.shortenEventSeconds(this, seconds);
}

bool MEvent::writeNodeLink(FAttributes& attributes)
{
    if (MDataNode* node = getNode())
        attributes.setPlainObject("Node", node);
    return true;
}

bool MEvent::readNodeLink(FAttributes& attributes)
{
    const auto object = attributes.getObject("Node");
    if (object && !object->isA(MDataNode::kClassName))
        return false;
    attach(static_cast<MDataNode*>(object.get()));
    return true;
}

CmObject* MEvent::getEventController()
{
    if (m_attributes)
        if (CmObject* controller = m_attributes->getObject(kControllerKey))
            return controller;
    const ControllerFactory factory = s_controllerFactory.load(std::memory_order_acquire);
    CmObject* made = factory ? factory(this) : nullptr;
    if (!made)
        return nullptr;
    attributes().setObject(kControllerKey, made, 1, kAttributeTransient | kAttributeLocal);
    return made;
}

int32_t MEvent::countChildren() const
{
    MDataNode* node = getNode();
    return node ? node->getCount() : 0;
}

// ---- tree

MRoot* MEvent::getProjectRoot() const
{
    MDataNode* node = getNode();
    return node ? node->getRoot() : nullptr;
}

bool MEvent::performInsert(MEvent* event, const char* description)
{
    MDataNode* node = getNode();
    MRoot* root = getProjectRoot();
    if (!node || !event || !root)
        return false;
    Orvantide::IPtr<MInsertCommand> command = Orvantide::IPtr<MInsertCommand>::adopt(new MInsertCommand(event, node));
    return command->perform(description, root);
}

void MEvent::collectMatching(MEventFilter& filter, CmContainer& list, bool depthFirst)
{
    if (filter.accept(this))
        list.add(this);
    searchContent(filter, list, depthFirst, false);
}

MEvent* MEvent::findFirstMatching(MEventFilter& filter, bool depthFirst)
{
    if (filter.accept(this))
        return this;
    CmLinkedList found;
    if (!searchContent(filter, found, depthFirst, true))
        return nullptr;
    return castTo<MEvent>(found.at(0));
}

bool MEvent::searchContent(MEventFilter& filter, CmContainer& list, bool depthFirst, bool firstOnly)
{
    MDataNode* node = getNode();
    if (!node)
        return false;
    Orvantide::IPtr<MAccessor> children = node->newAccessor(MLockMode::kRead);
    if (!children)
        return false;
    const auto stop = [&] { return firstOnly && !list.isEmpty(); };
    if (depthFirst) {
        children->first();
        while (MEvent* child = children->next()) {
            if (filter.accept(child))
                list.add(child);
            if (stop() || child->searchContent(filter, list, true, firstOnly))
                return true;
        }
        return stop();
    }
    children->first();
    while (MEvent* child = children->next()) {
        if (filter.accept(child)) {
            list.add(child);
            if (stop())
                return true;
        }
    }
    children->first();
    while (MEvent* child = children->next())
        if (child->searchContent(filter, list, false, firstOnly))
            return true;
    return stop();
}
