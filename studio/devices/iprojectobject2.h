#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/attributevariant.h"
#include "foundation/object/funknown.h"

namespace Orvantide {

class IProjectContext;
class IProjectEdit2;
class IProjectIterator;

// The older face of a project object; an object answers it with its IProjectObject2.
class IProjectObject : public FUnknown {
public:
    static constexpr TUID iid = WS_IID_BYTES(0x7A6F999Fu, 0xBDBC4BCCu, 0xAC403DABu, 0xACE8A171u);
};

class IProjectObject2;

// A project object (an event, a part, a track) as project filter plug-ins and the components a
// player hands objects to see it. The project model implements it; the layers below only ask for it.
// The slot order is fixed, as plug-ins call it.
//
// Results: kResultOk (done), kResultFalse (nothing done: folder data refuses every change but the
// selection), kInvalidArgument, kNotImplemented. A context is the caller's IProjectContext; setters
// that place or size the object need an edit context. An edit is an IProjectEdit2: while it is open
// (mode 0 or 1) a change becomes its command, otherwise the object changes directly. Times are seconds.
// Attribute names: four characters give their codes, first in the lowest byte, plus 0x5A5A5A5A; any
// other text h = h * 4 + c + 5000 over its characters. User-interface thread.
class IProjectObject2 : public IProjectObject {
public:
    static constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);

    // "track", "part" (any case); audio events also "audio".
    virtual bool isType(const char* name) = 0;
    // Bit 0 name, 1 use count, 2 content, 3 a changed range pending, 4 range changed.
    virtual int32_t getChangeFlags() = 0;
    // The caller holds the copy's one reference; null when the object cannot be copied so.
    virtual IProjectObject2* clone(int32_t mode) = 0;
    // Integer, float, string and object values; persistent false keeps the value transient and local.
    virtual tresult setAttribute(const char* name, const AttributeVariant* value, bool persistent) = 0;
    // kResultFalse when absent.
    virtual tresult getAttribute(const char* name, AttributeVariant* value) = 0;
    // kResultOk when present, kResultFalse when absent.
    virtual tresult hasAttribute(const char* name) = 0;
    virtual tresult removeAttribute(const char* name) = 0;
    virtual const char* getName() = 0;
    virtual tresult setName(IProjectContext* context, const char* name, IProjectEdit2* edit) = 0;
    virtual bool isSelected() = 0;
    virtual tresult setSelected(IProjectContext* context, bool selected) = 0;
    virtual bool isMuted() = 0;
    virtual tresult setMuted(IProjectContext* context, bool muted, IProjectEdit2* edit) = 0;
    virtual int32_t getPriority() = 0;
    virtual tresult setPriority(IProjectContext* context, int32_t value, IProjectEdit2* edit) = 0;
    virtual int32_t getVerticalPosition() = 0;
    virtual tresult setVerticalPosition(IProjectContext* context, int32_t value, IProjectEdit2* edit) = 0;
    // -1 without a context.
    virtual double getStart(IProjectContext* context) = 0;
    virtual tresult setStart(IProjectContext* context, double seconds, IProjectEdit2* edit) = 0;
    virtual double getLength(IProjectContext* context) = 0;
    virtual tresult setLength(IProjectContext* context, double seconds, IProjectEdit2* edit) = 0;
    virtual double getEnd(IProjectContext* context) = 0;
    virtual tresult setEnd(IProjectContext* context, double seconds, IProjectEdit2* edit) = 0;
    virtual double getOffset(IProjectContext* context) = 0;
    virtual tresult setOffset(IProjectContext* context, double seconds, IProjectEdit2* edit) = 0;
    // The caller holds the iterator's one reference; null without content.
    virtual IProjectIterator* newChildIterator() = 0;
    // No reference added; null at the top.
    virtual IProjectObject2* getParent() = 0;
    // 0x00RRGGBB; kResultFalse when the object has no colour.
    virtual tresult getColor(int32_t ignored, uint32_t* colour) = 0;
    virtual tresult setColor(IProjectContext* context, uint32_t colour, IProjectEdit2* edit) = 0;
    // 0 locked, 1 position locked, 2 size locked, 3 the project skips range refreshes, 4 resizable,
    // 5 removable, 6 mutable, 7 editable, 8 record; false for any other index.
    virtual bool getState(int32_t index) = 0;

    // Answered alike: the pair names one interface.
    static constexpr TUID iid = WS_IID_BYTES(0x744BD8D2u, 0x50424DB1u, 0xB182EE91u, 0x03928774u);
};

} // namespace Orvantide
