#pragma once

#include "foundation/object/cmobject.h"
#include "studio/pluginhost/zykattributelist.h"

// A message between a plug-in's two halves: its identifier and attributes. The identifier is the
// attribute "ZykMessageID" of the message's own list, which lives and dies with the message.
class ZykMessage : public CmObject, public Orvantide::Zyk::IMessage {
    CM_DECLARE_CLASS(ZykMessage, CmObject)
public:
    static constexpr const char* kIdAttribute = "ZykMessageID";

    // An empty or null identifier leaves the message without one.
    explicit ZykMessage(const char* id = nullptr);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // Null when none was set; the text stays the message's.
    const char* getMessageID() override;
    void setMessageID(const char* id) override;
    Orvantide::Zyk::IAttributeList* getAttributes() override { return &m_attributes; }

private:
    ZykAttributeList m_attributes;
};
