#pragma once

#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmobject.h"

class UValue;

// Keeps a set of values in step with one master value: whenever the master changes, every linked
// value takes the master's normalized position (each rounds it its own way) and sends the change to
// its own target. Neither the master nor the linked values are owned: the linker listens to all of
// them and forgets any that goes away. A linker reached again while it is synchronising (two linkers
// feeding each other) does not synchronise again, so links may form cycles. Not copyable.
// User-interface thread only.
class UValueLinker : public CmObject {
    CM_DECLARE_CLASS(UValueLinker, CmObject)
public:
    UValueLinker();
    UValueLinker(const UValueLinker&) = delete;
    UValueLinker& operator=(const UValueLinker&) = delete;
    ~UValueLinker() override;

    // Null allowed; a new master is synchronised at once.
    void setMaster(UValue* master);
    UValue* getMaster() const { return m_master; }
    // A value not yet linked is appended and synchronised; null is ignored.
    void addLinkedValue(UValue* value);
    int32_t countLinkedValues() const { return m_linked.count(); }
    UValue* getLinkedValueAt(int32_t index) const;

    void update(CmObject* sender, int32_t message) override;

private:
    void synchronise();

    CmLinkedList m_linked; // UValue, plain
    UValue* m_master = nullptr;
    bool m_synchronising = false;
};
