#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/funknown.h"
#include "studio/slots/apluginslot.h"

class AudioFile;
class ZykOpFreezePlayer;
class ZykProcessUnit;

// An instrument slot: an insert slot whose plug-in makes audio on one or more outputs, run by a
// process unit of its own. As far as freezing needs it: the unit, the instrument's name and its
// output names, and the frozen files, each played by a freeze player in place of its output.
//
// User-interface thread; the freeze players change while the engine is suspended.
class ASynthSlot : public APluginSlot {
    CM_DECLARE_CLASS(ASynthSlot, APluginSlot)
public:
    static constexpr const char* kFreezePlayerName = "synth freeze player %d";

    explicit ASynthSlot(int32_t index = 0);
    ~ASynthSlot() override;

    // Not owned: the slot and the unit go together.
    void setProcessUnit(ZykProcessUnit* unit) { m_processUnit = unit; }
    ZykProcessUnit* getProcessUnit() const { return m_processUnit; }
    void setInstrumentName(const char* name) { m_instrumentName = name ? name : ""; }
    const std::string& getInstrumentName() const { return m_instrumentName; }
    void setOutputName(int32_t output, const char* name);
    // The instrument's name for output i; the instrument's own name when it gave none.
    std::string getOutputName(int32_t output) const;

    // Output i plays the file from now on, through a freeze player named after the output's number;
    // null lets the output play the instrument again. False for an output the unit lacks.
    bool setFreezeFile(int32_t output, AudioFile* file);
    ZykOpFreezePlayer* getFreezePlayer(int32_t output) const;

private:
    ZykProcessUnit* m_processUnit = nullptr;
    std::string m_instrumentName;
    std::vector<std::string> m_outputNames;
    std::vector<Orvantide::IPtr<ZykOpFreezePlayer>> m_freezePlayers;
};
