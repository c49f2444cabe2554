#include "foundation/message/fpostedmessage.h"

#include "foundation/message/fmessage.h"
#include "foundation/message/imessagereceiver.h"
#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FPostedMessage)

// 47082185 6D5D4217 928DE11D B0418A03 in identifier byte order.
const Orvantide::TUID Orvantide::IMessageReceiver::iid = {0x85, 0x21, 0x08, 0x47, 0x5D, 0x6D, 0x17, 0x42,
                                                          0x92, 0x8D, 0xE1, 0x1D, 0xB0, 0x41, 0x8A, 0x03};

FPostedMessage::FPostedMessage(FMessage* message, Orvantide::FUnknown* target) : m_message(message), m_target(target)
{
}

FPostedMessage::~FPostedMessage()
{
    if (m_message)
        m_message->releaseReference();
}

int32_t FPostedMessage::deliver()
{
    if (!m_message || !m_target)
        return -1;
    void* receiver = nullptr;
    if (m_target->queryInterface(Orvantide::IMessageReceiver::iid, &receiver) == Orvantide::kResultOk && receiver) {
        auto* foreign = static_cast<Orvantide::IMessageReceiver*>(receiver);
        const int32_t result = foreign->receiveMessage(m_message->getAccess());
        foreign->release();
        return result;
    }
    void* object = nullptr;
    if (m_target->queryInterface(CmObject::cmObjectIid, &object) == Orvantide::kResultOk && object &&
        static_cast<CmObject*>(object)->isA(CmObject::kClassName))
        return static_cast<CmObject*>(object)->notify(*m_message);
    return -1;
}
