#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "studio/ports/pportid.h"

class PConnDesc;
class PPort;

// What is known of a port that may not be at hand: its ID, media and subtype, system and user name
// and, for audio ports, its role. Decides whether a live port is the described one, so that
// connections find their port again across driver changes and on other computers.
//
// Stored as attributes "ID", "Type", "Subtype", "SysName", "UserName", "Role" (empty texts left out;
// nothing at all without a valid ID). UI thread.
// Restored in place only, into an object its owner made: files never create one.
class PPortDescriptor : public CmObject {
    CM_DECLARE_CLASS(PPortDescriptor, CmObject)
public:
    PPortDescriptor() = default;
    PPortDescriptor(const PPortDescriptor& other) = default;
    PPortDescriptor& operator=(const PPortDescriptor& other) = default;

    void setFromPort(const PPort* port);
    // Only for an address of kind 3; the names other than the ID are emptied.
    bool setFromAddress(const PConnDesc& address, const char* mediaType, bool isInput);
    // Whether the live port is the described one; allowRole lets an audio port of another device
    // match by its role alone.
    bool matches(const PPort* port, bool allowRole) const;

    bool storeAttributes(FAttributes& attributes) override;
    // False when "ID" is absent.
    bool restoreAttributes(FAttributes& attributes) override;

    const PPortID& getID() const { return m_id; }
    const FString& getType() const { return m_type; }
    const FString& getSubtype() const { return m_subtype; }
    const FString& getSystemName() const { return m_systemName; }
    const FString& getUserName() const { return m_userName; }
    const FString& getRole() const { return m_role; }
    void setID(const char* id) { m_id = id; }
    void setType(const char* type) { m_type = type; }
    void setSubtype(const char* subtype) { m_subtype = subtype; }
    void setSystemName(const char* name) { m_systemName = name; }
    void setUserName(const char* name) { m_userName = name; }
    void setRole(const char* role) { m_role = role; }

private:
    PPortID m_id;
    FString m_type;
    FString m_subtype;
    FString m_systemName;
    FString m_userName;
    FString m_role;
};
