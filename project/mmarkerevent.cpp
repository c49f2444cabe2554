#include "project/mmarkerevent.h"

#include <atomic>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/mmarkeridcommand.h"
#include "project/mmarkertrackevent.h"
#include "project/pprojectedit.h"
#include "transport/time/ttime.h"

CM_REGISTER_CLASS(MMarkerEvent, 0)
CM_REGISTER_PERSISTENT(MMarkerEvent)
CM_REGISTER_CLASS(MRangeMarkerEvent, 0)
CM_REGISTER_PERSISTENT(MRangeMarkerEvent)
CM_REGISTER_CLASS(MCycleEvent, 0)
CM_REGISTER_PERSISTENT(MCycleEvent)

namespace Orvantide {

const TUID IMarkerObject::iid = {0x46, 0xAB, 0x99, 0x04, 0x5F, 0x4C, 0x3D, 0x46,
                                 0x9B, 0xAF, 0x00, 0xE7, 0x04, 0xB5, 0x2D, 0x35};

} // namespace Orvantide

MMarkerEvent::MMarkerEvent()
{
    addFlags(kFixedSize | kNotMutable | kSubclassFlag | kNoShuffle);
}

MMarkerEvent::MMarkerEvent(double start, int32_t id, const char* name) : MMarkerEvent()
{
    m_start = start;
    m_id = id;
    setName(name);
}

MMarkerEvent::MMarkerEvent(const MMarkerEvent& other)
    : MEvent(other), m_start(other.m_start), m_name(other.m_name), m_id(other.m_id),
      m_markerType(other.m_markerType)
{
    // Placed somewhere later, the copy keeps its number unless it collides there.
    attributes().setInt64(kCopiedAttribute, 1);
}

Orvantide::tresult MMarkerEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IMarkerObject::iid, static_cast<Orvantide::IMarkerObject*>(this)}}))
        return Orvantide::kResultOk;
    return MEvent::queryInterface(iid, obj);
}

void MMarkerEvent::setParentNode(MDataNode* node)
{
    m_parentNode = node;
    if (!node || !getAttributes() || !getAttributes()->hasKey(kCopiedAttribute))
        return;
    attributes().remove(kCopiedAttribute);
    if (auto* track = castTo<MMarkerTrackEvent>(node->getFirstOwner()))
        track->ensureUniqueMarkerId(this);
}

Orvantide::tresult MMarkerEvent::setId(Orvantide::FUnknown* context, int32_t id, Orvantide::FUnknown* edit)
{
    auto* editContext = context ? castTo<MEditContext>(cmObjectOf(context)) : nullptr;
    auto* track = editContext ? castTo<MMarkerTrackEvent>(editContext->getEvent()) : nullptr;
    if (!track)
        return Orvantide::kInvalidArgument;
    if (PProjectEdit* open = PProjectEdit::openEditOf(edit))
        return open->submit(new MMarkerIdCommand(this, track, id));
    auto command = Orvantide::IPtr<MMarkerIdCommand>::adopt(new MMarkerIdCommand(this, track, id));
    command->executeWithoutHistory();
    return Orvantide::kResultOk;
}

bool MMarkerEvent::storeAttributes(FAttributes& attributes)
{
    if (!MEvent::storeAttributes(attributes))
        return false;
    attributes.setString("Name", Orvantide::String(m_name.c_str()));
    attributes.setInt64("ID", m_id);
    return true;
}

bool MMarkerEvent::restoreAttributes(FAttributes& attributes)
{
    int32_t id = m_id;
    if (attributes.contains("ID") && !attributes.getInt32("ID", id))
        return false;
    Orvantide::String name;
    if (attributes.contains("Name") && !attributes.getString("Name", name))
        return false;
    if (attributes.contains("Name"))
        m_name = name.isEmpty() ? "" : name.getText();
    m_id = id;
    const bool restored = MEvent::restoreAttributes(attributes);
    applyKindFlags();
    return restored;
}

bool MMarkerEvent::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeStringWithLength(m_name.c_str()) || !stream->writeInt32(m_id)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return MEvent::writeObject(archive);
}

bool MMarkerEvent::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    const std::unique_ptr<char[]> name = stream->readStringWithLength();
    int32_t id = 0;
    if (!name || !stream->readInt32(id)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_name = name.get();
    m_id = id;
    const bool read = MEvent::readObject(archive);
    applyKindFlags();
    return read && archive.getError() == FObjectArchiveBase::kNoError;
}

MRangeMarkerEvent::MRangeMarkerEvent()
{
    clearFlags(kFixedSize);
}

MRangeMarkerEvent::MRangeMarkerEvent(double start, double length, int32_t id) : MMarkerEvent(start, id)
{
    m_length = length;
    clearFlags(kFixedSize);
}

MRangeMarkerEvent::MRangeMarkerEvent(const MRangeMarkerEvent& other) : MMarkerEvent(other), m_length(other.m_length)
{
}

namespace {
std::atomic<MLocatorLink*> s_locatorLink{nullptr};
} // namespace

MCycleEvent::MCycleEvent() = default;

MCycleEvent::MCycleEvent(const MCycleEvent& other)
    : MMarkerEvent(other), m_start(other.getStart()), m_domain(other.m_domain)
{
}

void MCycleEvent::setLocatorLink(MLocatorLink* link)
{
    s_locatorLink.store(link);
}

const char* MCycleEvent::getName() const
{
    return translateText(getMarkerId() == 1 ? "Left Locator" : "Right Locator");
}

void MCycleEvent::setStart(double position)
{
    m_start = position;
    MLocatorLink* link = s_locatorLink.load();
    if (!m_bound || !link)
        return;
    const TTime time(m_domain, position);
    TTime current;
    if (!link->getLocator(whichLocator(), current) || !(current == time))
        link->setLocator(whichLocator(), time);
}

double MCycleEvent::getStart() const
{
    MLocatorLink* link = s_locatorLink.load();
    TTime current;
    if (m_bound && link && link->getLocator(whichLocator(), current))
        m_start = current.getValueIn(m_domain);
    return m_start;
}

const TTimeDomain& MCycleEvent::getContentDomain() const
{
    return m_domain;
}

void MCycleEvent::setContentDomain(const TTimeDomain& domain)
{
    m_domain = domain;
}

void MCycleEvent::bind()
{
    if (m_bound)
        return;
    m_bound = true;
    setStart(m_start);
}

void MCycleEvent::unbind()
{
    if (!m_bound)
        return;
    (void)getStart();
    m_bound = false;
}

void MCycleEvent::setParentNode(MDataNode* node)
{
    if (node && castTo<MMarkerTrackEvent>(node->getFirstOwner()))
        bind();
    else if (!node)
        unbind();
    MMarkerEvent::setParentNode(node);
}

bool MCycleEvent::readObject(FObjectArchiveBase& archive)
{
    return MMarkerEvent::readObject(archive);
}
