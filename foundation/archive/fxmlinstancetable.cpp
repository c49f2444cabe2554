#include "foundation/archive/fxmlinstancetable.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectlist.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fsublist.h"
#include "foundation/archive/fxmlinstance.h"
#include "foundation/archive/fxmlreference.h"

namespace {

// One placeholder found in the stored attributes of an instance, and the instance it holds.
struct Edge {
    FXmlReference* reference; // null when the instance itself is nested there
    FXmlInstance* target;
};

void collectEdges(CmObject* object, std::vector<Edge>& edges)
{
    if (!object)
        return;
    if (auto* instance = castTo<FXmlInstance>(object)) {
        edges.push_back({nullptr, instance});
        return;
    }
    if (auto* reference = castTo<FXmlReference>(object)) {
        if (reference->getInstance() && !reference->isWeak())
            edges.push_back({reference, reference->getInstance()});
        return;
    }
    if (auto* attributes = castTo<FAttributes>(object)) {
        for (int32_t i = 0; i < attributes->countValues(); ++i)
            if (FStringIDAttribute* value = attributes->valueAt(i))
                collectEdges(value->getObject(), edges);
    } else if (auto* objects = castTo<FObjectList>(object)) {
        for (int32_t i = 0; i < objects->getCount(); ++i)
            collectEdges(objects->at(i), edges);
    } else if (auto* subList = castTo<FSubList>(object)) {
        for (int32_t i = 0; i < subList->getCount(); ++i)
            collectEdges(subList->at(i), edges);
    }
}

} // namespace

FXmlInstanceTable::~FXmlInstanceTable()
{
    for (auto& entry : m_instances)
        entry.second->releaseReference();
    for (FXmlReference* reference : m_references)
        reference->releaseReference();
}

bool FXmlInstanceTable::addInstance(FXmlInstance* instance)
{
    if (!instance || !m_instances.emplace(instance->getId(), instance).second)
        return false;
    instance->addReference();
    m_order.push_back(instance);
    return true;
}

FXmlInstance* FXmlInstanceTable::findInstance(int64_t id) const
{
    const auto found = m_instances.find(id);
    return found == m_instances.end() ? nullptr : found->second;
}

void FXmlInstanceTable::addReference(FXmlReference* reference)
{
    if (!reference)
        return;
    reference->addReference();
    m_references.push_back(reference);
}

int32_t FXmlInstanceTable::resolveReferences()
{
    int32_t unresolved = 0;
    for (FXmlReference* reference : m_references) {
        FXmlInstance* instance = findInstance(reference->getId());
        if (instance)
            reference->resolve(instance);
        else
            ++unresolved;
    }
    breakCycles();
    return unresolved;
}

// A depth-first walk over the holds between instances, started first from the instances that
// something outside the placeholders holds: every hold back onto the walk's own path becomes weak.
// What stays strong then has no circle, and every instance held from outside keeps a strong path.
void FXmlInstanceTable::breakCycles()
{
    const size_t n = m_order.size();
    std::unordered_map<const FXmlInstance*, size_t> indexOf;
    indexOf.reserve(n);
    for (size_t i = 0; i < n; ++i)
        indexOf.emplace(m_order[i], i);
    std::vector<std::vector<Edge>> edges(n);
    std::vector<int32_t> inner(n, 0);
    bool anyEdge = false;
    for (size_t i = 0; i < n; ++i) {
        collectEdges(m_order[i]->getAttributes(), edges[i]);
        for (const Edge& edge : edges[i]) {
            const auto found = indexOf.find(edge.target);
            if (found != indexOf.end()) {
                ++inner[found->second];
                anyEdge = true;
            }
        }
    }
    if (!anyEdge)
        return;

    enum : uint8_t { kUnseen, kOnPath, kDone };
    std::vector<uint8_t> state(n, kUnseen);
    struct Step {
        size_t node;
        size_t next;
    };
    std::vector<Step> path;
    const auto walkFrom = [&](size_t start) {
        state[start] = kOnPath;
        path.push_back({start, 0});
        while (!path.empty()) {
            Step& step = path.back();
            if (step.next == edges[step.node].size()) {
                state[step.node] = kDone;
                path.pop_back();
                continue;
            }
            const Edge edge = edges[step.node][step.next++];
            const auto found = indexOf.find(edge.target);
            if (found == indexOf.end())
                continue;
            const size_t target = found->second;
            if (state[target] == kOnPath) {
                if (edge.reference)
                    edge.reference->weaken();
            } else if (state[target] == kUnseen) {
                state[target] = kOnPath;
                path.push_back({target, 0});
            }
        }
    };
    // The table's own reference is the one not counted as outside.
    for (size_t i = 0; i < n; ++i)
        if (state[i] == kUnseen && m_order[i]->getRefCount() - 1 > inner[i])
            walkFrom(i);
    for (size_t i = 0; i < n; ++i)
        if (state[i] == kUnseen)
            walkFrom(i);
}

FAttrWrittenSet::~FAttrWrittenSet()
{
    for (const CmObject* object : m_objects)
        const_cast<CmObject*>(object)->releaseReference();
}

bool FAttrWrittenSet::add(CmObject* object)
{
    if (!object || !m_objects.insert(object).second)
        return false;
    object->addReference();
    return true;
}

FXmlConversionTable::~FXmlConversionTable()
{
    for (auto& entry : m_instances) {
        const_cast<CmObject*>(entry.first)->releaseReference();
        entry.second->releaseReference();
    }
}

void FXmlConversionTable::add(CmObject* source, FXmlInstance* instance)
{
    if (!source || !instance || !m_instances.emplace(source, instance).second)
        return;
    source->addReference();
    instance->addReference();
}

FXmlInstance* FXmlConversionTable::find(const CmObject* source) const
{
    const auto found = m_instances.find(source);
    return found == m_instances.end() ? nullptr : found->second;
}
