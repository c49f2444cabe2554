#include "project/audio/paudiocommand.h"

#include <memory>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "project/pmediadescriptor.h"

CM_REGISTER_ABSTRACT_CLASS(PAudioCommand, 1)
CM_REGISTER_ABSTRACT_CLASS(PAudioProcessCommand, 1)
CM_REGISTER_ABSTRACT_CLASS(PAudioReplaceCommand, 1)

PAudioCommand::PAudioCommand(PMediaDescriptor* clip, int32_t startFrame, int32_t frames, int32_t insertedFrames)
    : m_clip(clip), m_startFrame(startFrame), m_frames(frames), m_insertedFrames(insertedFrames)
{
}

bool PAudioCommand::getDescription(Orvantide::String& text) const
{
    if (m_name.empty())
        return false;
    text = m_name.c_str();
    return true;
}

void PAudioCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)objects;
    if (m_clip)
        addTarget(containers, m_clip);
}

bool PAudioCommand::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(m_startFrame) || !stream->writeInt32(m_frames) ||
        !stream->writeInt32(m_insertedFrames) || !stream->writeInt16(static_cast<int16_t>(m_editFlags)) ||
        !stream->writeStringWithLength(m_name.c_str())) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool PAudioCommand::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t start = 0, frames = 0, inserted = 0;
    int16_t flags = 0;
    if (!stream || !stream->readInt32(start) || !stream->readInt32(frames) || !stream->readInt32(inserted) ||
        !stream->readInt16(flags)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    const std::unique_ptr<char[]> name = stream->readStringWithLength();
    if (!name) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_startFrame = start;
    m_frames = frames;
    m_insertedFrames = inserted;
    m_editFlags = static_cast<uint16_t>(flags);
    m_name = name.get();
    return true;
}

bool PAudioCommand::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64("Start Frame", m_startFrame);
    attributes.setInt64("Frames", m_frames);
    attributes.setInt64("Inserted Frames", m_insertedFrames);
    attributes.setInt64("Flags", m_editFlags);
    if (!m_name.empty())
        attributes.setText("Name", m_name.c_str());
    return true;
}

bool PAudioCommand::restoreAttributes(FAttributes& attributes)
{
    int32_t value = 0;
    if (attributes.getInt32("Start Frame", value))
        m_startFrame = value;
    if (attributes.getInt32("Frames", value))
        m_frames = value;
    if (attributes.getInt32("Inserted Frames", value))
        m_insertedFrames = value;
    uint16_t flags = 0;
    if (attributes.getInt16("Flags", flags))
        m_editFlags = flags;
    if (const char* name = attributes.getText("Name"))
        m_name = name;
    return true;
}
