#include "studio/devices/pautomationparamcollector.h"

#include <vector>

#include "foundation/value/uvalue.h"
#include "studio/devices/ideviceautomation.h"
#include "studio/devices/pdevicenode.h"

namespace {

// Every value of one collector is written at the same position, as a recording would take it.
class CollectorContext : public IAutomationContext {
public:
    explicit CollectorContext(double position) : m_position(position) {}
    bool isRecording() const override { return true; }
    double getPosition() const override { return m_position; }

private:
    double m_position;
};

// The node whose device automation serves the node's parameters: the node itself when it has one,
// else the nearest device-node ancestor that owns automation or has a device automation.
PDeviceNode* servingNode(PDeviceNode* node)
{
    if (node->getDeviceAutomation())
        return node;
    for (auto* parent = castTo<PDeviceNode>(node->getParent()); parent;
         parent = castTo<PDeviceNode>(parent->getParent())) {
        if (parent->hasFlag(PDeviceNode::kAutomationOwner) || parent->getDeviceAutomation())
            return parent->getDeviceAutomation() ? parent : nullptr;
    }
    return nullptr;
}

} // namespace

PAutomationParamCollector::PAutomationParamCollector(PDeviceNode* node, double position, int32_t limit)
    : m_position(position)
{
    (void)collect(node, limit);
}

PAutomationParamCollector::~PAutomationParamCollector()
{
    write();
}

bool PAutomationParamCollector::collect(PDeviceNode* node, int32_t limit)
{
    m_states.removeAll();
    if (!node)
        return false;
    CmTArray<PDeviceNode*> work(0, 10);
    (void)work.add(node);
    // The list only grows while it is walked, so an index walks it front to back.
    for (int32_t next = 0; next < work.count(); ++next) {
        PDeviceNode* current = work.at(next);
        if (PDeviceNode* serving = servingNode(current)) {
            const int32_t parameters = current->parameterQuery(PDeviceNode::kQueryCount, 0, nullptr).number;
            for (int32_t index = 0; index < parameters; ++index) {
                int32_t tag = 0;
                if (!current->findParameterByIndex(index, tag) ||
                    current->parameterQuery(PDeviceNode::kQueryFlagA, tag, nullptr).number == 0)
                    continue;
                UValue* value = current->getParameter(tag);
                if (!value)
                    continue;
                State state;
                state.owner = Orvantide::IPtr<PDeviceNode>::share(serving);
                state.value = Orvantide::IPtr<UValue>::share(value);
                state.before = value->getNormalized();
                state.plainBefore = value->getValueFloat();
                if (!m_states.add(state) || (limit > 0 && m_states.count() > limit)) {
                    m_states.removeAll();
                    return false;
                }
            }
        }
        for (int32_t i = 0; i < current->countChildren(); ++i) {
            auto* child = castTo<PDeviceNode>(current->getChild(i));
            if (child && !child->hasFlag(PDeviceNode::kAutomationOwner))
                (void)work.add(child);
        }
    }
    return m_states.count() > 0;
}

void PAutomationParamCollector::write()
{
    const int32_t n = m_states.count();
    if (n == 0)
        return;
    // Every value goes back to its old state before the first is recorded; what each ended at, and
    // whether it was silent, is kept aside meanwhile.
    struct After {
        float plain;
        bool wasSilent;
    };
    std::vector<After> after;
    after.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const State& state = m_states.at(i);
        UValue& value = *state.value;
        after.push_back({value.getValueFloat(), (value.getFlags() & UValue::kSilent) != 0});
        value.setNotify(false);
        value.setValueFloat(state.plainBefore, false);
    }
    const CollectorContext context(m_position);
    for (int32_t i = 0; i < n; ++i) {
        const State& state = m_states.at(i);
        UValue& value = *state.value;
        IDeviceAutomation* automation = state.owner->getDeviceAutomation();
        const bool wasEditing = value.isEditing();
        if (automation) {
            value.setEditingFlag(true);
            (void)automation->recordValue(&value, state.owner.get(), &context);
        }
        value.setValueFloat(after[i].plain, false);
        if (automation) {
            // The first call may have detached the track; ask again rather than call a released one.
            if (IDeviceAutomation* current = state.owner->getDeviceAutomation())
                (void)current->recordValue(&value, state.owner.get(), &context);
            value.setEditingFlag(wasEditing);
        }
        value.setNotify(!after[i].wasSilent);
    }
}
