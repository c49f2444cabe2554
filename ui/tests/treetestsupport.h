#pragma once

// A small informer over plain objects for the tree tests: children per object, a refusing mode,
// keys by title, and a viewer that records the notices it hears.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmstring.h"
#include "foundation/value/gmodel.h"
#include "ui/trees/gtree.h"
#include "ui/trees/gtreeinformer.h"
#include "ui/trees/gtreeiterator.h"

namespace treetestsupport {

// A named object that announces its end to its dependents (message 2) and counts the living.
class Node : public GModel {
public:
    explicit Node(const char* name) : GModel(name) { ++live(); }
    ~Node() override
    {
        changed(2);
        --live();
    }
    static int& live()
    {
        static int count = 0;
        return count;
    }
};

class Informer : public GTreeInformer {
public:
    explicit Informer(GTree* tree, int32_t options = 0) : GTreeInformer(tree, options) {}

    // Children delivered for an object, and the hint word delivered with them.
    std::map<CmObject*, std::vector<CmObject*>> children;
    int32_t hints = 0;
    bool refuse = false;
    std::vector<GTreeEntry*> hidden;

    bool getTitle(CmObject* object, Orvantide::String& title) override
    {
        if (auto* text = castTo<CmString>(object)) {
            title = *text;
            return true;
        }
        return GTreeInformer::getTitle(object, title);
    }
    bool canHaveChildren(CmObject* object, GTreeEntry*) override { return children.count(object) != 0; }
    bool collectChildren(CmObject* object, CmContainer& list, int32_t& outHints) override
    {
        auto found = children.find(object);
        if (found == children.end())
            return false;
        for (CmObject* child : found->second)
            (void)list.add(child);
        outHints = hints;
        return true;
    }
    bool isVisible(GTreeEntry* entry) override
    {
        for (GTreeEntry* e : hidden)
            if (e == entry)
                return false;
        return true;
    }
    bool canInsertObjects(CmContainer&, GTreeEntry*) override { return !refuse; }
    bool removeObjects(CmContainer&, CmObject*) override { return !refuse; }
    bool moveObjects(CmContainer&, CmObject*, CmObject*) override { return !refuse; }
    bool canInsert(CmObject*, CmObject*) override { return !refuse; }
    bool canRemove(CmObject*, bool) override { return !refuse; }
    bool canRename(CmObject*) override { return !refuse; }
};

// Records (sender, message) of every notice.
class Viewer : public CmObject {
public:
    std::vector<std::pair<CmObject*, int32_t>> heard;
    void update(CmObject* sender, int32_t message) override { heard.emplace_back(sender, message); }
};

// Titles of the entries a walk yields, in order.
inline std::vector<std::string> walkTitles(GTree& tree, int32_t filter)
{
    std::vector<std::string> titles;
    for (GTreeIterator it(&tree, filter); !it.isDone();)
        titles.push_back(tree.getEntryTitle(it.next()).getText());
    return titles;
}

inline std::vector<std::string> childTitles(GTree& tree, GTreeEntry* parent)
{
    std::vector<std::string> titles;
    for (GTreeEntry* c = parent->getFirstSubEntry(); c; c = c->getNextSibling())
        titles.push_back(tree.getEntryTitle(c).getText());
    return titles;
}

} // namespace treetestsupport
