#pragma once

class CmObject;
class FAttributes;

// The port registry's share of the studio: the studio follows the registry's port changes while its
// devices are active, and a project's "Devices" entry carries the registry's project part (the port
// descriptors) beside the devices.
//
// The project part is written and read by the registry's port-setup code, which installs its
// handler here at start-up; without one the entry carries devices only. User-interface thread.
class IProjectPortData {
public:
    virtual void writeDescriptors(FAttributes& attributes) = 0;
    virtual void readDescriptors(FAttributes& attributes) = 0;
    virtual void clearDescriptors() = 0;

protected:
    ~IProjectPortData() = default;
};

// Installs the handler (null: none) and answers the previous one. Not owned.
IProjectPortData* setProjectPortData(IProjectPortData* handler);
IProjectPortData* projectPortData();

// The studio as a dependent of the program's port registry.
void studioPortDataAttach(CmObject* studio);
void studioPortDataDetach(CmObject* studio);
bool studioPortDataIsRegistry(const CmObject* sender);

// Through the installed handler; nothing without one.
void studioPortDataWrite(FAttributes& attributes);
void studioPortDataRead(FAttributes& attributes);
void studioPortDataClear();
