#pragma once

// Small device nodes, a fake automation track and a fake preset bank shared by the device node tests.
// TestNode is registered once for the whole test program, by TEST_NODE_REGISTRATION in classpath_test.cpp.

#include <cstring>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uintvalue.h"
#include "studio/devices/ideviceautomation.h"
#include "studio/devices/ipresetbank.h"
#include "studio/devices/pdevicenode.h"

// Three parameters: a level 0..10 (automatable), a note 0..127 (grouped, no names) and mute.
class TestNode : public PDeviceNode {
    CM_DECLARE_CLASS(TestNode, PDeviceNode)
public:
    explicit TestNode(const char* name = nullptr, const char* display = nullptr, FNode* parent = nullptr)
        : PDeviceNode(name, display, parent)
    {
    }
    TestNode(const TestNode& other) = default;

    PParamAnswer parameterQuery(int32_t query, int32_t tagOrIndex, const char* key) override
    {
        if (query == kQueryCount)
            return {3, nullptr, nullptr};
        return queryParameterTable(*this, query, tagOrIndex, key, table(), 3);
    }

    IPresetBank* getPresetBank(int32_t index) override { return index == 0 ? m_bank : nullptr; }

    static const PParamDesc* table()
    {
        static const PParamDesc s_table[] = {
            {10, [](PDeviceNode& n) -> UValue* { return &static_cast<TestNode&>(n).m_level; }, "level", "Level",
             "Lvl", 1, 0},
            {11, [](PDeviceNode& n) -> UValue* { return &static_cast<TestNode&>(n).m_note; }, "note", nullptr,
             nullptr, 0, 1},
            {kTagMute, [](PDeviceNode& n) -> UValue* { return &static_cast<TestNode&>(n).m_mute; }, "mute",
             "Mute", nullptr, 1, 0},
        };
        return s_table;
    }

    UIntValue m_level{0, 10};
    UIntValue m_note{0, 127};
    UValue m_mute;
    IPresetBank* m_bank = nullptr;
};

#define TEST_NODE_REGISTRATION CM_REGISTER_CLASS(TestNode, 1)

// Records what a node tells its automation track.
class FakeAutomation : public IDeviceAutomation {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        if (obj)
            *obj = nullptr;
        return Orvantide::kResultFalse;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++m_refs); }
    uint32_t release() override { return static_cast<uint32_t>(--m_refs); }

    bool recordValue(UValue* value, PDeviceNode* node, const IAutomationContext*) override
    {
        m_recorded.push_back({value, node});
        return true;
    }
    void nodeAdded(PDeviceNode* node) override { m_added.push_back(node); }
    void nodeRemoved(PDeviceNode* node) override { m_removed.push_back(node); }
    void writeEnabled(bool on) override { m_write.push_back(on); }
    void readEnabled(bool on) override { m_read.push_back(on); }

    struct Record {
        UValue* value;
        PDeviceNode* node;
    };
    int32_t m_refs = 1; // the test's own
    std::vector<Record> m_recorded;
    std::vector<PDeviceNode*> m_added;
    std::vector<PDeviceNode*> m_removed;
    std::vector<bool> m_write;
    std::vector<bool> m_read;
};

// A bank of `count` presets whose choice value is an integer value over the indexes.
class FakeBank : public IPresetBank {
public:
    explicit FakeBank(int32_t count = 4) : m_count(count) {}
    int32_t countPresets() override { return m_count; }
    int32_t getCurrentIndex(PDeviceNode&) override { return m_current; }
    bool applyPreset(int32_t index, PDeviceNode&) override
    {
        m_applied.push_back(index);
        return true;
    }
    UValue* createChoiceValue(PDeviceNode&, int32_t index) override
    {
        auto* value = new UIntValue(0, m_count - 1);
        value->setValue(index);
        return value;
    }

    int32_t m_count;
    int32_t m_current = 2;
    std::vector<int32_t> m_applied;
};

// The caller's reference to a node, given back at scope end.
template <class T>
struct NodeRef {
    T* node;
    explicit NodeRef(T* n) : node(n) {}
    explicit NodeRef(Orvantide::IPtr<T> held) : node(held.take()) {}
    NodeRef(const NodeRef&) = delete;
    NodeRef& operator=(const NodeRef&) = delete;
    ~NodeRef() { node->releaseReference(); }
    T* operator->() const { return node; }
    T& operator*() const { return *node; }
};
