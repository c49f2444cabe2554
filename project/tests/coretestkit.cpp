#include "coretestkit.h"

#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CoreEvent, 0)
CM_REGISTER_PERSISTENT(CoreEvent)

std::atomic<int32_t> CoreEvent::s_alive{0};

MPartEvent* addCorePart(MDataNode& into, double start, double length, double offset)
{
    NodePtr content = makeArrayNode("Part");
    auto* part = new MPartEvent(content.get());
    part->setStart(start);
    part->setLength(length);
    part->setOffset(offset);
    content->setRoot(into.getRoot());
    if (!into.insert(part)) {
        part->releaseReference();
        return nullptr;
    }
    return part;
}

std::vector<double> startsOf(const MDataNode& node)
{
    std::vector<double> starts;
    for (int32_t i = 0; i < node.getCount(); ++i)
        starts.push_back(node.getAt(i)->getStart());
    return starts;
}

std::vector<uint8_t> archiveBytes(CmObject* object)
{
    FMemoryStream stream;
    {
        FObjectArchive archive(&stream, true);
        if (!archive.writeObject(object))
            return {};
    }
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

Orvantide::IPtr<CmObject> readArchived(const std::vector<uint8_t>& bytes, const char* className)
{
    FMemoryStream stream;
    if (!bytes.empty() && stream.write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
        return {};
    stream.rewind();
    FObjectArchive archive(&stream, false);
    auto object = archive.readObject(className);
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return {};
    return object;
}
