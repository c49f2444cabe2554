#include "project/gaction.h"

#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringidattributelist.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmstring.h"
#include "project/gactionidentifier.h"
#include "project/gcommandmanager.h"

CM_REGISTER_CLASS(GAction, 0)

GAction::GAction(const char* category, const char* name)
    : m_category(category ? category : ""), m_name(name ? name : "")
{
}

GAction::GAction(const GAction& other)
    : CmObject(other),
      m_performed(other.m_performed),
      m_target(other.m_target),
      m_description(other.m_description),
      m_category(other.m_category),
      m_name(other.m_name),
      m_flags(other.m_flags)
{
    if (other.m_attributes)
        m_attributes = std::make_unique<FStringIDAttributeList>(*other.m_attributes);
    m_children.reserve(other.m_children.size());
    for (GAction* child : other.m_children)
        m_children.push_back(static_cast<GAction*>(child->clone()));
}

GAction::~GAction()
{
    for (GAction* child : m_children)
        child->releaseReference();
}

FStringIDAttributeList& GAction::attributes()
{
    if (!m_attributes)
        m_attributes = std::make_unique<FStringIDAttributeList>();
    return *m_attributes;
}

int32_t GAction::sendToTarget(const char* message, GAction* previous, CmObject* text)
{
    if (!m_target)
        return 0;
    // The target may drop the last other reference to this action (a merged action is released).
    auto keep = Orvantide::IPtr<GAction>::share(this);
    FMessage note(message);
    note.setObjectArg("Action", this);
    if (previous)
        note.setObjectArg("PrevAction", previous);
    if (text)
        note.setObjectArg("String", text);
    return m_target->notify(note);
}

bool GAction::execute()
{
    std::vector<GAction*> kept;
    kept.reserve(m_children.size());
    for (GAction* child : m_children) {
        child->execute();
        if (child->isPerformed())
            kept.push_back(child);
        else
            child->releaseReference();
    }
    m_children.swap(kept);
    sendToTarget("Execute");
    if (!m_children.empty())
        m_performed = 1;
    return true;
}

bool GAction::undo()
{
    for (size_t i = m_children.size(); i-- > 0;)
        m_children[i]->undo();
    sendToTarget("Undo");
    return true;
}

bool GAction::redo()
{
    for (GAction* child : m_children)
        child->redo();
    sendToTarget("Redo");
    return true;
}

bool GAction::describe(CmString* text)
{
    bool any = sendToTarget("Get Action Description", nullptr, text) == 1;
    for (GAction* child : m_children)
        any = child->describe(text) || any;
    return any;
}

bool GAction::hasTarget() const
{
    if (m_target)
        return true;
    for (GAction* child : m_children)
        if (child->hasTarget())
            return true;
    return false;
}

bool GAction::refersTo(const CmObject* object) const
{
    if (m_target == object)
        return true;
    for (GAction* child : m_children)
        if (child->refersTo(object))
            return true;
    return false;
}

bool GAction::removeDescendant(GAction* action)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i] == action) {
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            action->releaseReference();
            return true;
        }
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        GAction* child = m_children[i];
        if (!child->removeDescendant(action))
            continue;
        if (!child->hasTarget()) {
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            child->releaseReference();
        }
        return true;
    }
    return false;
}

bool GAction::collectDescendants(CmContainer& list) const
{
    for (GAction* child : m_children) {
        list.add(child);
        child->collectDescendants(list);
    }
    return true;
}

int32_t GAction::countChildren(bool deep) const
{
    int32_t count = static_cast<int32_t>(m_children.size());
    if (deep)
        for (GAction* child : m_children)
            count += child->countChildren(true);
    return count;
}

GAction* GAction::findDescendant(GActionIdentifier& identifier) const
{
    for (GAction* child : m_children) {
        if (identifier.matches(child))
            return child;
        if (GAction* found = child->findDescendant(identifier))
            return found;
    }
    return nullptr;
}

Orvantide::IPtr<GAction> GAction::copyRequest() const
{
    auto copy = Orvantide::IPtr<GAction>::adopt(new GAction(m_category.getText(), m_name.getText()));
    copy->m_description = m_description;
    if (m_attributes)
        copy->m_attributes = std::make_unique<FStringIDAttributeList>(*m_attributes);
    return copy;
}

bool GAction::addChild(GAction* child)
{
    if (!child)
        return false;
    m_children.push_back(child);
    return true;
}

GAction* GAction::getChild(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_children.size()))
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

void GAction::setInt64Attribute(const char* name, int64_t value)
{
    attributes().setInt64(name, value);
}

int64_t GAction::getInt64Attribute(const char* name) const
{
    int64_t value = 0;
    if (m_attributes)
        m_attributes->getInt64(name, value);
    return value;
}

void GAction::setDoubleAttribute(const char* name, double value)
{
    attributes().setDouble(name, value);
}

double GAction::getDoubleAttribute(const char* name) const
{
    double value = 0.0;
    if (m_attributes)
        m_attributes->getDouble(name, value);
    return value;
}

void GAction::setStringAttribute(const char* name, const char* text)
{
    attributes().setText(name, text ? text : "");
}

const char* GAction::getStringAttribute(const char* name) const
{
    return m_attributes ? m_attributes->getText(name) : nullptr;
}

bool GAction::setObjectAttribute(const char* name, CmObject* object, bool adopt)
{
    return attributes().setObject(name, object, adopt ? 1 : 0);
}

CmObject* GAction::getObjectAttribute(const char* name) const
{
    return m_attributes ? m_attributes->getObject(name) : nullptr;
}

void GAction::setInterfaceAttribute(const char* name, Orvantide::FUnknown* object)
{
    attributes().setInterface(name, object, 2);
}

Orvantide::FUnknown* GAction::getInterfaceAttribute(const char* name) const
{
    const FStringIDAttribute* value = m_attributes ? m_attributes->find(name) : nullptr;
    return value ? value->getInterface() : nullptr;
}

bool GAction::removeAttribute(const char* name)
{
    return m_attributes && m_attributes->remove(name);
}

void GAction::clearAttributes()
{
    m_attributes.reset();
}

int32_t GAction::dispatch()
{
    return GCommandManager::dispatchAction(*this, true);
}
