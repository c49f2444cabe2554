#include "project/audio/maudiopart.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(MAudioPart, 0)
CM_REGISTER_PERSISTENT(MAudioPart)
CM_REGISTER_CLASS(MAudioPartEvent, 0)
CM_REGISTER_PERSISTENT(MAudioPartEvent)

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
