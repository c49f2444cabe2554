#include "project/audio/paudioeditdata.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(PAudioEditData, 1)
CM_REGISTER_PERSISTENT(PAudioEditData)

PAudioEditData::PAudioEditData(PAudioCommand* command)
    : m_position(command ? command->getStartFrame() : 0),
      m_command(Orvantide::IPtr<PAudioCommand>::share(command))
{
}

PAudioEditData::PAudioEditData(const PAudioEditData& other)
    : CmObject(other), m_position(other.m_position), m_command(other.m_command)
{
}

bool PAudioEditData::isActive() const
{
    return m_command && !m_command->hasEditFlag(PAudioCommand::kInactive);
}

void PAudioEditData::setActive(bool active)
{
    if (m_command)
        m_command->setEditFlag(PAudioCommand::kInactive, !active);
}

int64_t PAudioEditData::getAffectedLength(bool clampNegative) const
{
    if (!m_command)
        return 0;
    const int64_t frames = m_command->getFrames();
    const int64_t inserted = m_command->getInsertedFrames();
    int64_t length = 0;
    if (m_command->isA(PAudioReplaceCommand::kClassName))
        length = inserted < 0 ? inserted : frames;
    else
        length = frames + inserted;
    return clampNegative && length < 0 ? 0 : length;
}

const char* PAudioEditData::getName() const
{
    return m_command ? m_command->getName().c_str() : nullptr;
}

bool PAudioEditData::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    const auto* that = castTo<PAudioEditData>(const_cast<CmObject*>(other));
    return that && m_command && that->m_command.get() == m_command.get();
}

bool PAudioEditData::writeObject(FObjectArchiveBase& archive)
{
    return archive.writeObject(m_command.get());
}

bool PAudioEditData::readObject(FObjectArchiveBase& archive)
{
    auto command = castTo<PAudioCommand>(archive.readObject(PAudioCommand::kClassName));
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    m_command = std::move(command);
    m_position = m_command ? m_command->getStartFrame() : 0;
    return true;
}

bool PAudioEditData::storeAttributes(FAttributes& attributes)
{
    if (m_command)
        attributes.setObject("Command", m_command);
    return true;
}

bool PAudioEditData::restoreAttributes(FAttributes& attributes)
{
    m_command = castTo<PAudioCommand>(attributes.getObject("Command", PAudioCommand::kClassName));
    m_position = m_command ? m_command->getStartFrame() : 0;
    return true;
}
