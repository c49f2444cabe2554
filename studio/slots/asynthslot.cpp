#include "studio/slots/asynthslot.h"

#include <cstdio>

#include "foundation/object/cmclassinfo.h"
#include "project/audiofiles/audiofile.h"
#include "studio/engine/zykopfreezeplayer.h"
#include "studio/engine/zykprocessunit.h"

CM_CLASS_WITHOUT_RECORD(ASynthSlot)

ASynthSlot::ASynthSlot(int32_t index) : APluginSlot(index) {}

ASynthSlot::~ASynthSlot()
{
    // The unit lets go of the players before they go.
    if (m_processUnit)
        for (size_t i = 0; i < m_freezePlayers.size(); ++i)
            if (m_freezePlayers[i])
                (void)m_processUnit->freezeOutput(int32_t(i), nullptr);
}

void ASynthSlot::setOutputName(int32_t output, const char* name)
{
    if (output < 0)
        return;
    if (size_t(output) >= m_outputNames.size())
        m_outputNames.resize(size_t(output) + 1);
    m_outputNames[size_t(output)] = name ? name : "";
}

std::string ASynthSlot::getOutputName(int32_t output) const
{
    if (output >= 0 && size_t(output) < m_outputNames.size() && !m_outputNames[size_t(output)].empty())
        return m_outputNames[size_t(output)];
    return m_instrumentName;
}

bool ASynthSlot::setFreezeFile(int32_t output, AudioFile* file)
{
    if (!m_processUnit || output < 0 || output >= m_processUnit->getOutputCount())
        return false;
    if (size_t(output) >= m_freezePlayers.size())
        m_freezePlayers.resize(size_t(output) + 1);
    Orvantide::IPtr<ZykOpFreezePlayer> player;
    if (file) {
        char name[64];
        std::snprintf(name, sizeof(name), kFreezePlayerName, int(output));
        player = Orvantide::IPtr<ZykOpFreezePlayer>::adopt(new ZykOpFreezePlayer(name, file));
        // The slot keeps the file now: it stays on disk until the freeze is discarded.
        (void)player->setFileTemporary(false);
        ASpeakerArrangement speakers(-1);
        if (file->getSpeakerArrangement(speakers) && speakers.getSpeakerCount() > 0)
            (void)player->configureArrangements(speakers, speakers);
    }
    (void)m_processUnit->freezeOutput(output, player.get());
    m_freezePlayers[size_t(output)] = player;
    return true;
}

ZykOpFreezePlayer* ASynthSlot::getFreezePlayer(int32_t output) const
{
    return output >= 0 && size_t(output) < m_freezePlayers.size() ? m_freezePlayers[size_t(output)].get() : nullptr;
}
