#include "project/gkeycommand.h"

#include <cstring>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(GKeyCommand, 0)

GKeyCommand::GKeyCommand(const char* category, const char* name, const UKeyCode& key)
    : m_category(category ? category : ""), m_name(name ? name : "")
{
    setKey(key);
}

void GKeyCommand::setKey(const UKeyCode& key)
{
    m_keyCode = key;
    if (m_keyCode.character >= 'A' && m_keyCode.character <= 'Z')
        m_keyCode.character = static_cast<uint8_t>(m_keyCode.character + 32);
    m_packedKey = m_keyCode.isEmpty() ? 0 : m_keyCode.packNormalised();
}

bool GKeyCommand::isCommand(const char* category, const char* name) const
{
    return category && name && std::strcmp(m_category.getText(), category) == 0 &&
           std::strcmp(m_name.getText(), name) == 0;
}

bool GKeyCommand::isEqual(const CmObject* other) const
{
    const auto* key = castTo<GKeyCommand>(const_cast<CmObject*>(other));
    return key && isCommand(key->m_category.getText(), key->m_name.getText());
}

int32_t GKeyCommand::compare(const CmObject* other) const
{
    const auto* key = castTo<GKeyCommand>(const_cast<CmObject*>(other));
    if (!key)
        return CmObject::compare(other);
    int32_t order = std::strcmp(m_category.getText(), key->m_category.getText());
    if (order == 0)
        order = std::strcmp(m_name.getText(), key->m_name.getText());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool GKeyCommand::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    UKeyCode key;
    if (!stream || !m_category.readFromStream(*stream) || !m_name.readFromStream(*stream) ||
        !stream->readUInt8(key.character) || !stream->readUInt8(key.keyIndex) || !stream->readUInt8(key.modifiers)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    setKey(key);
    return true;
}

bool GKeyCommand::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !m_category.writeToStream(*stream) || !m_name.writeToStream(*stream) ||
        !stream->writeUInt8(m_keyCode.character) || !stream->writeUInt8(m_keyCode.keyIndex) ||
        !stream->writeUInt8(m_keyCode.modifiers)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}
