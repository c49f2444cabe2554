#include "project/gmacroexecutor.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "project/gaction.h"

CM_REGISTER_CLASS(GMacroExecutor, 0)

GMacroExecutor::GMacroExecutor(GAction& action)
{
    auto* executor = castTo<GExecutor>(action.getObjectAttribute("Executor"));
    if (!executor || executor->getState() != kDone)
        return;
    GExecutor::setState(kDone);
    setFlag(kUndoable, executor->hasFlag(kUndoable));
    executor->addReference();
    m_children.push_back(executor);
    action.removeAttribute("Executor");
    // The attribute takes the macro's first reference: the action now owns the macro.
    action.setObjectAttribute("Executor", this, true);
    action.setTarget(this);
}

GMacroExecutor::GMacroExecutor(const GMacroExecutor& other) : GExecutor(other)
{
    m_children.reserve(other.m_children.size());
    for (GExecutor* child : other.m_children)
        m_children.push_back(static_cast<GExecutor*>(child->clone()));
}

GMacroExecutor::~GMacroExecutor()
{
    releaseAll();
}

void GMacroExecutor::releaseAll()
{
    std::vector<GExecutor*> children;
    children.swap(m_children);
    for (GExecutor* child : children)
        child->releaseReference();
}

bool GMacroExecutor::addExecutor(GExecutor* executor)
{
    if (!executor)
        return false;
    m_children.push_back(executor);
    return true;
}

void GMacroExecutor::executeAndAdd(GExecutor* executor)
{
    if (!executor)
        return;
    if (getState() != kDone) {
        executor->releaseReference();
        return;
    }
    executor->execute();
    executor->setState(kDone);
    if (executor->hasFlag(kUndoable))
        m_children.push_back(executor);
    else
        executor->releaseReference();
}

bool GMacroExecutor::removeExecutor(GExecutor* executor)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i] == executor) {
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            executor->releaseReference();
            return true;
        }
    }
    for (GExecutor* child : m_children)
        if (child->isA(getClassName()) && static_cast<GMacroExecutor*>(child)->removeExecutor(executor))
            return true;
    return false;
}

bool GMacroExecutor::containsExecutor(const GExecutor* executor) const
{
    for (GExecutor* child : m_children) {
        if (child == executor)
            return true;
        if (child->isA(getClassName()) && static_cast<GMacroExecutor*>(child)->containsExecutor(executor))
            return true;
    }
    return false;
}

GExecutor* GMacroExecutor::at(int32_t index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

bool GMacroExecutor::getDescription(Orvantide::String& text)
{
    int32_t written = 0;
    for (GExecutor* child : m_children) {
        CmString own;
        if (!child->getDescription(own))
            continue;
        if (written == 10) {
            text.append("...");
            break;
        }
        if (written > 0)
            text.append(", ");
        text.append(own.getText());
        ++written;
    }
    return written > 0;
}

bool GMacroExecutor::containsExecutorOf(const char* className) const
{
    if (isA(className))
        return true;
    for (GExecutor* child : m_children)
        if (child->containsExecutorOf(className))
            return true;
    return false;
}

void GMacroExecutor::execute()
{
    for (size_t i = 0; i < m_children.size();) {
        GExecutor* child = m_children[i];
        child->execute();
        child->setState(kDone);
        if (child->hasFlag(kFailed)) {
            while (i-- > 0) {
                m_children[i]->undo();
                m_children[i]->setState(kUndone);
            }
            setFlag(kUndoable, false);
            setFlag(kFailed, true);
            releaseAll();
            return;
        }
        if (!child->hasFlag(kUndoable)) {
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            child->releaseReference();
            continue;
        }
        ++i;
    }
    if (m_children.empty())
        setFlag(kUndoable, false);
}

void GMacroExecutor::undo()
{
    for (size_t i = m_children.size(); i-- > 0;) {
        m_children[i]->undo();
        m_children[i]->setState(kUndone);
    }
}

void GMacroExecutor::redo()
{
    for (GExecutor* child : m_children) {
        child->redo();
        child->setState(kDone);
    }
}

bool GMacroExecutor::uniteWith(GExecutor* later)
{
    auto* other = castTo<GMacroExecutor>(later);
    if (!other || other->count() != count())
        return false;
    for (size_t i = 0; i < m_children.size(); ++i) {
        GExecutor* mine = m_children[i];
        GExecutor* theirs = other->m_children[i];
        if (!cmClassNameEquals(mine->getClassName(), theirs->getClassName()) || !mine->uniteWith(theirs))
            return false;
    }
    return true;
}

void GMacroExecutor::setState(int16_t state)
{
    GExecutor::setState(state);
    for (GExecutor* child : m_children)
        child->setState(state);
}
