#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// Audio engine: the per-block process tree.
//
// A process root holds process units; a unit holds the operators of one channel's chain; operators
// may hold sub-operators. Every configuration call (block size, rate, buffer sets, suspension,
// start and stop) flows from a node to its children. Processing runs once per driver block on the
// block thread or a worker; configuration runs on the user-interface thread while the root is
// suspended, which is what keeps the two apart: nothing here locks.
//
// Children are not owned: whoever makes a node keeps it alive and destroys it, and a destroyed node
// leaves its parent's list.
class ZykProcessNode : public CmObject {
    CM_DECLARE_CLASS(ZykProcessNode, CmObject)
public:
    explicit ZykProcessNode(const char* name = nullptr);
    ~ZykProcessNode() override;
    ZykProcessNode(const ZykProcessNode&) = delete;
    ZykProcessNode& operator=(const ZykProcessNode&) = delete;

    virtual void setName(const char* text) { m_name = text ? text : ""; }
    // Ignores null, itself and nodes present already; takes a node away from its former parent.
    virtual void addChild(ZykProcessNode* node);
    void removeChild(ZykProcessNode* node);
    virtual void setRoot(ZykProcessNode* topNode);
    virtual void setBlockSize(int32_t blockSize, int32_t sliceSize);
    virtual void setSampleRate(double rate);
    virtual void suspend();
    virtual void resume();
    virtual void setEnabled(bool flag) { m_enabled = flag; }
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setProcessMode(int32_t mode);
    virtual void flush();
    virtual void setBufferSetCount(int32_t count);
    virtual void start();
    virtual void stop();
    virtual void selectBufferSet(int32_t index);
    // One block; answers whether the outputs hold something valid. Block thread.
    virtual bool process() { return false; }
    virtual void firstBlock();
    virtual void lastBlock();

    const char* getName() const { return m_name.getText(); }
    ZykProcessNode* getParent() const { return m_parent; }
    // The top of the tree this node hangs in (itself without parent).
    ZykProcessNode* getTopNode();
    int32_t getChildCount() const { return static_cast<int32_t>(m_children.size()); }
    ZykProcessNode* getChild(int32_t index) const;
    double getSampleRate() const { return m_sampleRate; }
    double getSampleDuration() const { return m_sampleDuration; }
    int32_t getBlockSize() const { return m_blockSize; }
    int32_t getSliceSize() const { return m_sliceSize; }
    double getInverseSliceSize() const { return m_inverseSliceSize; }
    int32_t getBufferSetCount() const { return m_bufferSetCount; }
    int32_t getCurrentBufferSet() const { return m_currentBufferSet; }

protected:
    // Copies the configuration (name, rate, sizes, buffer sets, enabled flag) for a subclass that can
    // be cloned; the copy has no parent and no children. Not a copy constructor, so that no subclass
    // becomes copyable by accident.
    struct CopyConfiguration {};
    ZykProcessNode(const ZykProcessNode& other, CopyConfiguration);

    // A child left (removed, or destroyed: then only its address may be compared).
    virtual void childRemoved(ZykProcessNode* node) { (void)node; }

    double m_sampleRate = 0.0;
    double m_sampleDuration = 0.0;
    double m_inverseSliceSize = 0.0;
    int32_t m_blockSize = 0;
    int32_t m_sliceSize = 0;
    int32_t m_bufferSetCount = 1;
    int32_t m_currentBufferSet = 0;
    Orvantide::String m_name;
    ZykProcessNode* m_parent = nullptr;
    std::vector<ZykProcessNode*> m_children;
    bool m_enabled = true;
};
