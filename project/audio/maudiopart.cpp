#include "project/audio/maudiopart.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fstream.h"
#include "project/audio/iaudiocrossfadelink.h"
#include "project/maccessor.h"
#include "project/mcontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

CM_REGISTER_CLASS(MAudioPart, 0)
CM_REGISTER_PERSISTENT(MAudioPart)
CM_REGISTER_CLASS(MAudioPartEvent, 0)
CM_REGISTER_PERSISTENT(MAudioPartEvent)

namespace Orvantide {
const TUID IAudioPart::iid = {0x19, 0x11, 0xB6, 0x13, 0x39, 0x32, 0x0D, 0x4F,
                              0x89, 0xD6, 0xCF, 0x17, 0x50, 0x84, 0x21, 0x7E};
} // namespace Orvantide

namespace {

Orvantide::FUnknown* createAudioPartFace()
{
    return static_cast<Orvantide::IAudioPart*>(new MAudioPartEvent);
}

void registerAudioPartClass()
{
    (void)registerHostClass(FUID(Orvantide::IAudioPart::iid), &createAudioPartFace);
}

const int32_t s_audioPartClass = registerStartupFunction(0, &registerAudioPartClass);

// Within this distance of the split position an event counts as starting or ending there.
constexpr double kPartSplitTolerance = 1e-05;

// Puts the event (its reference adopted by the node) into the node at an absolute position.
bool placeInPart(const MContext& partContext, MDataNode& node, Orvantide::IPtr<MEvent> event, double seconds)
{
    if (!event)
        return false;
    partContext.setEventStartSeconds(event.get(), seconds, false);
    if (!node.insert(event.get()))
        return false;
    (void)event.take();
    return true;
}

IAudioCrossfadeLink* crossfadeLinkOf(MEvent* event)
{
    return dynamic_cast<IAudioCrossfadeLink*>(event);
}

} // namespace

MAudioPartEvent::MAudioPartEvent(const char* name, const TTimeDomain& domain) : MAudioPartEvent()
{
    makeContents(name, domain);
}

MAudioPartEvent::MAudioPartEvent(const MAudioPartEvent& other, bool share) : MPartEvent(other)
{
    MDataNode* contents = other.getNode();
    if (share || !contents) {
        attach(contents);
        return;
    }
    const auto copy = Orvantide::IPtr<CmObject>::adopt(contents->clone());
    attach(castTo<MDataNode>(copy.get()));
}

void MAudioPartEvent::makeContents(const char* name, const TTimeDomain& domain)
{
    const auto contents = Orvantide::IPtr<MAudioPart>::adopt(new MAudioPart(name));
    contents->setDomain(domain);
    attach(contents.get());
}

Orvantide::IPtr<MEvent> MAudioPartEvent::clone(int32_t mode) const
{
    if (mode == 1) {
        auto empty = Orvantide::IPtr<MAudioPartEvent>::adopt(new MAudioPartEvent);
        MDataNode* contents = getNode();
        const Orvantide::String* name = contents ? &contents->getName() : nullptr;
        empty->makeContents(name && !name->isEmpty() ? name->getText() : nullptr, getContentDomain());
        return empty;
    }
    return Orvantide::IPtr<MEvent>::adopt(new MAudioPartEvent(*this, mode == 2));
}

int32_t MAudioPartEvent::initAudioPart(const char* name, CmObject* parent)
{
    if (getNode())
        return kResultUnexpected;
    auto* event = castTo<MEvent>(parent);
    if (!event)
        return kResultInvalidArgument;
    makeContents(name, event->getContentDomain());
    return kResultOk;
}

Orvantide::tresult MAudioPartEvent::initAudioPart(const char* name, Orvantide::FUnknown* parent)
{
    return initAudioPart(name, parent ? cmObjectOf(parent) : nullptr);
}

Orvantide::tresult MAudioPartEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IAudioPart::iid, static_cast<Orvantide::IAudioPart*>(this)}}))
        return Orvantide::kResultOk;
    return MPartEvent::queryInterface(iid, obj);
}

bool MAudioPartEvent::writeObject(FObjectArchiveBase& archive)
{
    if (!MPartEvent::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(getZOrder())) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MAudioPartEvent::readObject(FObjectArchiveBase& archive)
{
    if (!MPartEvent::readObject(archive))
        return false;
    int32_t zOrder = 0;
    FStream* stream = archive.getStream();
    if (!stream || !stream->readInt32(zOrder)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    setPriority(zOrder);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MAudioPartEvent::storeAttributes(FAttributes& attributes)
{
    if (!MPartEvent::storeAttributes(attributes))
        return false;
    attributes.setInt64("Z-Order", getZOrder());
    return true;
}

bool MAudioPartEvent::restoreAttributes(FAttributes& attributes)
{
    if (!MPartEvent::restoreAttributes(attributes))
        return false;
    int32_t zOrder = 0;
    if (attributes.getInt32("Z-Order", zOrder))
        setPriority(zOrder);
    return true;
}

bool MAudioPartEvent::split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                            Orvantide::IPtr<MEvent>& right)
{
    MDataNode* contents = getNode();
    if (!contents)
        return MEvent::split(context, position, left, right);
    const double start = context.getEventStartSeconds(this);
    const double end = context.getEventEndSeconds(this);
    if (!(position > start && position < end))
        return false;

    const Orvantide::String& name = contents->getName();
    Orvantide::IPtr<MAudioPartEvent> pieces[2];
    for (auto& piece : pieces) {
        piece = Orvantide::IPtr<MAudioPartEvent>::adopt(
            new MAudioPartEvent(name.isEmpty() ? nullptr : name.getText(), getContentDomain()));
        piece->setFlags(getFlags() & static_cast<uint16_t>(~kNotCopiedFlags));
        piece->setPriority(getPriority());
        piece->setVerticalPosition(getVerticalPosition());
        if (getAttributes())
            piece->attributes() = *getAttributes();
    }
    context.setEventStartSeconds(pieces[0].get(), start, false);
    context.setEventLengthSeconds(pieces[0].get(), position - start);
    context.setEventStartSeconds(pieces[1].get(), position, false);
    context.setEventLengthSeconds(pieces[1].get(), end - position);

    const MContext inner(context, this);
    const MContext leftInner(context, pieces[0].get());
    const MContext rightInner(context, pieces[1].get());
    std::vector<MEvent*> straddling;
    // Originals to their copies, so that crossfades of split events can find their partners.
    std::map<MEvent*, MEvent*> leftCopies;
    std::map<MEvent*, MEvent*> rightCopies;
    Orvantide::IPtr<MAccessor> children = contents->newAccessor(MLockMode::kRead);
    if (children) {
        children->first();
        while (MEvent* child = children->next()) {
            const double s = inner.getEventStartSeconds(child);
            const double e = inner.getEventEndSeconds(child);
            const bool toRight = std::fabs(s - position) <= kPartSplitTolerance || s > position;
            if (!toRight && e > position && std::fabs(e - position) > kPartSplitTolerance) {
                straddling.push_back(child);
                continue;
            }
            Orvantide::IPtr<MEvent> copy = child->clone(0);
            MEvent* placed = copy.get();
            if (!placeInPart(toRight ? rightInner : leftInner, *pieces[toRight ? 1 : 0]->getNode(), std::move(copy), s))
                return false;
            (toRight ? rightCopies : leftCopies)[child] = placed;
        }
    }
    for (MEvent* child : straddling) {
        Orvantide::IPtr<MEvent> leftPiece;
        Orvantide::IPtr<MEvent> rightPiece;
        MContext childContext(inner);
        IAudioCrossfadeLink* pieceLink = crossfadeLinkOf(child);
        if (!(pieceLink ? pieceLink->splitKeepingPieces(childContext, position, leftPiece, rightPiece)
                        : child->split(childContext, position, leftPiece, rightPiece)))
            return false;
        MEvent* leftPlaced = leftPiece.get();
        MEvent* rightPlaced = rightPiece.get();
        if (!placeInPart(leftInner, *pieces[0]->getNode(), std::move(leftPiece), inner.getEventStartSeconds(child)) ||
            !placeInPart(rightInner, *pieces[1]->getNode(), std::move(rightPiece), position))
            return false;
        IAudioCrossfadeLink* link = crossfadeLinkOf(child);
        if (!link)
            continue;
        if (const auto found = leftCopies.find(link->getCrossfadePreviousEvent()); found != leftCopies.end()) {
            if (IAudioCrossfadeLink* partner = crossfadeLinkOf(found->second); partner && crossfadeLinkOf(leftPlaced))
                partner->linkCrossfadeEvent(leftPlaced);
        }
        if (const auto found = rightCopies.find(link->getCrossfadeNextEvent()); found != rightCopies.end()) {
            if (IAudioCrossfadeLink* piece = crossfadeLinkOf(rightPlaced); piece && crossfadeLinkOf(found->second))
                piece->linkCrossfadeEvent(found->second);
        }
    }
    MRoot* root = getProjectRoot();
    pieces[0]->setRoot(root);
    pieces[1]->setRoot(root);
    left = std::move(pieces[0]);
    right = std::move(pieces[1]);
    return true;
}

Orvantide::IPtr<MEvent> MAudioPartEvent::glue(MContext& context, MEvent* other)
{
    if (!other || other == this)
        return {};
    if (std::strcmp(other->getClassName(), getClassName()) == 0)
        return MPartEvent::glue(context, other);
    if (std::strcmp(other->getClassName(), "MAudioEvent") != 0)
        return {};
    Orvantide::IPtr<MEvent> copy = other->clone(0);
    Orvantide::IPtr<MEvent> result = clone(0);
    if (!copy || !result || !result->getNode())
        return {};
    const double eventStart = context.getEventStartSeconds(other);
    const double eventEnd = context.getEventEndSeconds(other);
    const double partStart = context.getEventStartSeconds(this);
    const double partEnd = context.getEventEndSeconds(this);
    if (eventStart < partStart) {
        // Start and offset move together, so the contents stay where they sound.
        const double offset = context.getEventOffsetSeconds(this) - (partStart - eventStart);
        context.setEventStartSeconds(result.get(), eventStart, false);
        context.setEventOffsetSeconds(result.get(), offset);
    }
    context.setEventEndSeconds(result.get(), std::max(partEnd, eventEnd));
    const MContext inner(context, result.get());
    MDataNode* node = result->getNode();
    if (!placeInPart(inner, *node, std::move(copy), eventStart))
        return {};
    node->markAllChanged(false);
    node->deferChanged(1);
    return result;
}
