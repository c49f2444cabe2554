#pragma once

#include <cstdint>

#include "studio/devices/iprojectobject2.h"

class MEvent;

// What project filter plug-ins see of an event: a member of the event, so that the interface's
// names never meet the event's own virtual operations. Queries and references go to the event.
// Changes made inside an open project edit become its commands; otherwise they act at once.
// User-interface thread.
class MEventProjectFace final : public Orvantide::IProjectObject2 {
public:
    explicit MEventProjectFace(MEvent& event) : m_event(event) {}
    MEventProjectFace(const MEventProjectFace&) = delete;
    MEventProjectFace& operator=(const MEventProjectFace&) = delete;

    // The attribute key a plug-in's name stands for; null gives 0.
    static uint32_t attributeKey(const char* name);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    bool isType(const char* name) override;
    int32_t getChangeFlags() override;
    Orvantide::IProjectObject2* clone(int32_t mode) override;
    Orvantide::tresult setAttribute(const char* name, const AttributeVariant* value,
                                    bool persistent) override;
    Orvantide::tresult getAttribute(const char* name, AttributeVariant* value) override;
    Orvantide::tresult hasAttribute(const char* name) override;
    Orvantide::tresult removeAttribute(const char* name) override;
    const char* getName() override;
    Orvantide::tresult setName(Orvantide::IProjectContext* context, const char* name,
                               Orvantide::IProjectEdit2* edit) override;
    bool isSelected() override;
    Orvantide::tresult setSelected(Orvantide::IProjectContext* context, bool selected) override;
    bool isMuted() override;
    Orvantide::tresult setMuted(Orvantide::IProjectContext* context, bool muted,
                                Orvantide::IProjectEdit2* edit) override;
    int32_t getPriority() override;
    Orvantide::tresult setPriority(Orvantide::IProjectContext* context, int32_t value,
                                   Orvantide::IProjectEdit2* edit) override;
    int32_t getVerticalPosition() override;
    Orvantide::tresult setVerticalPosition(Orvantide::IProjectContext* context, int32_t value,
                                           Orvantide::IProjectEdit2* edit) override;
    double getStart(Orvantide::IProjectContext* context) override;
    Orvantide::tresult setStart(Orvantide::IProjectContext* context, double seconds,
                                Orvantide::IProjectEdit2* edit) override;
    double getLength(Orvantide::IProjectContext* context) override;
    Orvantide::tresult setLength(Orvantide::IProjectContext* context, double seconds,
                                 Orvantide::IProjectEdit2* edit) override;
    double getEnd(Orvantide::IProjectContext* context) override;
    Orvantide::tresult setEnd(Orvantide::IProjectContext* context, double seconds,
                              Orvantide::IProjectEdit2* edit) override;
    double getOffset(Orvantide::IProjectContext* context) override;
    Orvantide::tresult setOffset(Orvantide::IProjectContext* context, double seconds,
                                 Orvantide::IProjectEdit2* edit) override;
    Orvantide::IProjectIterator* newChildIterator() override;
    Orvantide::IProjectObject2* getParent() override;
    Orvantide::tresult getColor(int32_t ignored, uint32_t* colour) override;
    Orvantide::tresult setColor(Orvantide::IProjectContext* context, uint32_t colour,
                                Orvantide::IProjectEdit2* edit) override;
    bool getState(int32_t index) override;

private:
    MEvent& m_event;
};
