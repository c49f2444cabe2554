#include "project/meventprojectface.h"

#include <cstring>
#include <strings.h>

#include "foundation/archive/fattributevalue.h"
#include "foundation/archive/fintidattribute.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/object/cminterfaces.h"
#include "project/iprojectcontext.h"
#include "project/iprojectiterator.h"
#include "project/maccessor.h"
#include "project/mcolorcommand.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/melementcommands.h"
#include "project/mevent.h"
#include "project/mroot.h"
#include "project/msizecommand.h"
#include "project/pprojectedit.h"

namespace {

using Orvantide::kInvalidArgument;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

MContext* faceReadingContext(Orvantide::IProjectContext* context)
{
    return context ? castTo<MContext>(cmObjectOf(static_cast<Orvantide::FUnknown*>(context))) : nullptr;
}

MEditContext* faceEditContext(Orvantide::IProjectContext* context)
{
    return context ? castTo<MEditContext>(cmObjectOf(static_cast<Orvantide::FUnknown*>(context))) : nullptr;
}

PProjectEdit* faceOpenEdit(Orvantide::IProjectEdit2* edit)
{
    return PProjectEdit::openEditOf(edit);
}

} // namespace

uint32_t MEventProjectFace::attributeKey(const char* name)
{
    if (!name)
        return 0;
    // Four characters are a code of their own, set apart from the system's keys of the same letters.
    if (std::strlen(name) == 4)
        return mFourCC(name[0], name[1], name[2], name[3]) + 0x5A5A5A5Au;
    uint32_t h = 0;
    for (const char* c = name; *c; ++c)
        h = h * 4u + static_cast<uint8_t>(*c) + 5000u;
    return h;
}

tresult MEventProjectFace::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return m_event.queryInterface(iid, obj);
}

uint32_t MEventProjectFace::addRef()
{
    return m_event.addRef();
}

uint32_t MEventProjectFace::release()
{
    return m_event.release();
}

bool MEventProjectFace::isType(const char* name)
{
    if (!name)
        return false;
    if (strcasecmp(name, "track") == 0)
        return m_event.isTrack();
    if (strcasecmp(name, "part") == 0)
        return m_event.isPart();
    if (strcasecmp(name, "audio") == 0 && m_event.isA("MAudioEvent"))
        return true;
    return m_event.answersType(name);
}

int32_t MEventProjectFace::getChangeFlags()
{
    MDataNode* node = m_event.getNode();
    if (!node)
        return 0;
    const uint32_t bits = node->getChangeFlags();
    double start = 0.0;
    double end = 0.0;
    int32_t flags = 0;
    if (bits & MDataNode::kChangeName)
        flags |= 0x01;
    if (bits & MDataNode::kChangeUseCount)
        flags |= 0x02;
    if (bits & MDataNode::kChangeMembership)
        flags |= 0x04;
    if (node->getRange(start, end))
        flags |= 0x08;
    if (bits & MDataNode::kChangeEvents)
        flags |= 0x10;
    return flags;
}

Orvantide::IProjectObject2* MEventProjectFace::clone(int32_t mode)
{
    Orvantide::IPtr<MEvent> copy = static_cast<const MEvent&>(m_event).clone(mode);
    return copy ? copy.take()->projectObject() : nullptr;
}

tresult MEventProjectFace::setAttribute(const char* name, const AttributeVariant* value, bool persistent)
{
    if (!name || !value)
        return kInvalidArgument;
    if (m_event.isFolderData())
        return kResultFalse;
    const uint32_t key = attributeKey(name);
    const int32_t flags = persistent ? 0 : MEvent::kAttributeTransient | MEvent::kAttributeLocal;
    const uint16_t type = value->getType();
    FIntIDAttributeList& list = m_event.attributes();
    if (type & AttributeVariant::kInteger) {
        (void)list.setInt64(key, value->getInt(), flags);
    } else if (type & AttributeVariant::kFloat) {
        (void)list.setDouble(key, value->getFloat(), flags);
    } else if (type & AttributeVariant::kString) {
        (void)list.setText(key, value->getString(), flags);
    } else if (type & AttributeVariant::kObject) {
        Orvantide::FUnknown* object = value->getObject();
        if (!object)
            return kInvalidArgument;
        if (CmObject* own = cmObjectOf(object))
            (void)list.setObject(key, own, 2, flags);
        else
            (void)list.setInterface(key, object, 2, flags);
    } else {
        return kNotImplemented;
    }
    return kResultOk;
}

tresult MEventProjectFace::getAttribute(const char* name, AttributeVariant* value)
{
    if (!name || !value)
        return kInvalidArgument;
    const FIntIDAttributeList* list = m_event.getAttributes();
    FIntIDAttribute* found = list ? list->find(attributeKey(name)) : nullptr;
    if (!found)
        return kResultFalse;
    switch (found->getKind()) {
    case FAttributeValue::kInteger:
        value->setInt(found->getInt64());
        return kResultOk;
    case FAttributeValue::kDouble:
        value->setFloat(found->getDouble());
        return kResultOk;
    case FAttributeValue::kText:
        value->setOwnedString(found->getText());
        return kResultOk;
    case FAttributeValue::kObject:
        value->setOwnedObject(found->getObject());
        return kResultOk;
    case FAttributeValue::kInterface:
        value->setOwnedObject(found->getInterface());
        return kResultOk;
    default:
        return kNotImplemented;
    }
}

tresult MEventProjectFace::hasAttribute(const char* name)
{
    const FIntIDAttributeList* list = m_event.getAttributes();
    return name && list && list->hasKey(attributeKey(name)) ? kResultOk : kResultFalse;
}

tresult MEventProjectFace::removeAttribute(const char* name)
{
    if (!name)
        return kInvalidArgument;
    if (m_event.isFolderData())
        return kResultFalse;
    if (!m_event.getAttributes() || !m_event.attributes().remove(attributeKey(name)))
        return kResultFalse;
    return kResultOk;
}

const char* MEventProjectFace::getName()
{
    return m_event.getName();
}

tresult MEventProjectFace::setName(Orvantide::IProjectContext* context, const char* name,
                                   Orvantide::IProjectEdit2* edit)
{
    if (m_event.isFolderData())
        return kResultFalse;
    if (PProjectEdit* open = faceOpenEdit(edit)) {
        MEditContext* editContext = faceEditContext(context);
        if (!editContext)
            return kInvalidArgument;
        return open->submit(new MRenameCommand(&m_event, editContext->getNode(), name));
    }
    m_event.setName(name);
    return kResultOk;
}

bool MEventProjectFace::isSelected()
{
    return m_event.hasFlag(MEvent::kSelected);
}

tresult MEventProjectFace::setSelected(Orvantide::IProjectContext* context, bool selected)
{
    if (isSelected() == selected)
        return kResultOk;
    m_event.setSelected(selected);
    if (MEditContext* editContext = faceEditContext(context))
        if (MDataNode* node = editContext->getNode()) {
            node->includeEvent(&m_event, false);
            node->changed(1);
        }
    return kResultOk;
}

bool MEventProjectFace::isMuted()
{
    return m_event.hasFlag(MEvent::kMuted);
}

namespace {

// The container a command names: the edit context's node, else the node that holds the event.
MDataNode* faceContainer(MEvent& event, Orvantide::IProjectContext* context)
{
    MEditContext* editContext = faceEditContext(context);
    return editContext && editContext->getNode() ? editContext->getNode() : event.getParentNode();
}

} // namespace

tresult MEventProjectFace::setMuted(Orvantide::IProjectContext* context, bool muted,
                                    Orvantide::IProjectEdit2* edit)
{
    if (m_event.isFolderData())
        return kResultFalse;
    if (PProjectEdit* open = faceOpenEdit(edit))
        return open->submit(new MMuteCommand(&m_event, faceContainer(m_event, context), muted));
    m_event.setMuted(muted);
    return kResultOk;
}

int32_t MEventProjectFace::getPriority()
{
    return m_event.getPriority();
}

tresult MEventProjectFace::setPriority(Orvantide::IProjectContext* context, int32_t value,
                                       Orvantide::IProjectEdit2* edit)
{
    if (m_event.isFolderData())
        return kResultFalse;
    if (PProjectEdit* open = faceOpenEdit(edit))
        return open->submit(new MPriorityCommand(&m_event, faceContainer(m_event, context), value));
    m_event.setPriority(value);
    return kResultOk;
}

int32_t MEventProjectFace::getVerticalPosition()
{
    return m_event.getVerticalPosition();
}

tresult MEventProjectFace::setVerticalPosition(Orvantide::IProjectContext* context, int32_t value,
                                               Orvantide::IProjectEdit2* edit)
{
    if (m_event.isFolderData())
        return kResultFalse;
    if (PProjectEdit* open = faceOpenEdit(edit))
        return open->submit(new MVerticalCommand(&m_event, faceContainer(m_event, context), value));
    m_event.setVerticalPosition(value);
    return kResultOk;
}

double MEventProjectFace::getStart(Orvantide::IProjectContext* context)
{
    MContext* reading = faceReadingContext(context);
    return reading ? reading->getEventStartSeconds(&m_event) : -1.0;
}

tresult MEventProjectFace::setStart(Orvantide::IProjectContext* context, double seconds,
                                    Orvantide::IProjectEdit2* edit)
{
    if (m_event.isFolderData())
        return kResultFalse;
    MEditContext* editContext = faceEditContext(context);
    if (!editContext)
        return kInvalidArgument;
    const double start = editContext->fromSeconds(seconds);
    auto* command = new MMoveInsideCommand(&m_event, editContext->getNode(), start, m_event.getPriority(),
                                           m_event.getVerticalPosition());
    if (PProjectEdit* open = faceOpenEdit(edit))
        return open->submit(command);
    // Directly too through the move, which takes the event out and puts it back: a node's events
    // stay sorted by start.
    auto held = Orvantide::IPtr<MMoveInsideCommand>::adopt(command);
    if (editContext->getNode() && m_event.getParentNode() == editContext->getNode())
        held->executeWithoutHistory();
    else
        m_event.setStart(start);
    return kResultOk;
}

double MEventProjectFace::getLength(Orvantide::IProjectContext* context)
{
    MContext* reading = faceReadingContext(context);
    return reading ? reading->getEventLengthSeconds(&m_event) : -1.0;
}

namespace {

tresult faceSubmitSize(MEvent& event, MEditContext& context, PProjectEdit* open, double length, double offset,
                       uint32_t change)
{
    if (open)
        return open->submit(
            new MSizeCommand(&event, context.getNode(), event.getStart(), length, offset, change));
    if (change == MSizeCommand::kLength)
        event.setLength(length);
    else
        event.setOffset(offset);
    return kResultOk;
}

} // namespace

tresult MEventProjectFace::setLength(Orvantide::IProjectContext* context, double seconds,
                                     Orvantide::IProjectEdit2* edit)
{
    if (m_event.isFolderData())
        return kResultFalse;
    MEditContext* editContext = faceEditContext(context);
    if (!editContext)
        return kInvalidArgument;
    const double length = editContext->secondsToEventLength(&m_event, seconds);
    return faceSubmitSize(m_event, *editContext, faceOpenEdit(edit), length, m_event.getOffset(),
                          MSizeCommand::kLength);
}

double MEventProjectFace::getEnd(Orvantide::IProjectContext* context)
{
    MContext* reading = faceReadingContext(context);
    return reading ? reading->getEventEndSeconds(&m_event) : -1.0;
}

tresult MEventProjectFace::setEnd(Orvantide::IProjectContext* context, double seconds,
                                  Orvantide::IProjectEdit2* edit)
{
    if (m_event.isFolderData())
        return kResultFalse;
    MEditContext* editContext = faceEditContext(context);
    if (!editContext)
        return kInvalidArgument;
    return setLength(context, seconds - editContext->getEventStartSeconds(&m_event), edit);
}

double MEventProjectFace::getOffset(Orvantide::IProjectContext* context)
{
    MContext* reading = faceReadingContext(context);
    return reading ? reading->getEventOffsetSeconds(&m_event) : -1.0;
}

tresult MEventProjectFace::setOffset(Orvantide::IProjectContext* context, double seconds,
                                     Orvantide::IProjectEdit2* edit)
{
    if (m_event.isFolderData())
        return kResultFalse;
    MEditContext* editContext = faceEditContext(context);
    if (!editContext)
        return kInvalidArgument;
    const double offset = editContext->secondsToEventOffset(&m_event, seconds);
    return faceSubmitSize(m_event, *editContext, faceOpenEdit(edit), m_event.getLength(), offset,
                          MSizeCommand::kOffset);
}

Orvantide::IProjectIterator* MEventProjectFace::newChildIterator()
{
    Orvantide::IPtr<MAccessor> accessor = m_event.newChildAccessor(MLockMode::kRead);
    if (!accessor)
        return nullptr;
    return accessor.take()->projectIterator(); // the caller's reference
}

Orvantide::IProjectObject2* MEventProjectFace::getParent()
{
    MDataNode* parent = m_event.getParentNode();
    MEvent* owner = parent && parent->countOwners() > 0 ? parent->getOwner(0) : nullptr;
    return owner ? owner->projectObject() : nullptr;
}

tresult MEventProjectFace::getColor(int32_t ignored, uint32_t* colour)
{
    (void)ignored;
    if (!colour)
        return kInvalidArgument;
    int64_t value = 0;
    const FIntIDAttributeList* list = m_event.getAttributes();
    if (!list || !list->getInt64(MEvent::kColorKey, value))
        return kResultFalse;
    *colour = static_cast<uint32_t>(value);
    return kResultOk;
}

tresult MEventProjectFace::setColor(Orvantide::IProjectContext* context, uint32_t colour,
                                    Orvantide::IProjectEdit2* edit)
{
    if (m_event.isFolderData())
        return kResultFalse;
    MEditContext* editContext = faceEditContext(context);
    if (PProjectEdit* open = faceOpenEdit(edit)) {
        if (!editContext)
            return kInvalidArgument;
        return open->submit(new MColorCommand(&m_event, editContext->getNode(), colour));
    }
    FIntIDAttributeList& list = m_event.attributes();
    (void)list.remove(MEvent::kEditorColorKey);
    (void)list.setInt64(MEvent::kColorKey, colour);
    if (editContext)
        editContext->invalidateEvent(&m_event, true);
    return kResultOk;
}

bool MEventProjectFace::getState(int32_t index)
{
    switch (index) {
    case 0:
        return m_event.isLocked();
    case 1:
        return m_event.hasFlag(MEvent::kPositionLocked);
    case 2:
        return m_event.hasFlag(MEvent::kSizeLocked);
    case 3: {
        MDataNode* node = m_event.getNode();
        MRoot* root = node ? node->getRoot() : nullptr;
        return root && (root->getState() & 0x04) != 0;
    }
    case 4:
        return m_event.canResize();
    case 5:
        return m_event.canRemove();
    case 6:
        return m_event.canMute();
    case 7:
        return m_event.isEditable();
    case 8:
        return m_event.hasFlag(MEvent::kRecord);
    default:
        return false;
    }
}
