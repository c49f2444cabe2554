#pragma once

#include <vector>

#include "foundation/object/cmobject.h"

class FPath;
class MDataNode;
class MRoot;
class PMediaDescriptor;

// What a project root needs of its media pool. The pool itself lives in media/, above the project
// model: it derives from this class and registers its creator under the class name "PPool", which
// is also the name stored files give it. User-interface thread.
class MRootPool : public CmObject {
    CM_DECLARE_CLASS(MRootPool, CmObject)
public:
    static constexpr const char* kPoolClassName = "PPool";

    // A new pool from the class registered as "PPool", attached to root; null when no such class is
    // registered.
    [[nodiscard]] static Orvantide::IPtr<MRootPool> create(MRoot* root);

    // After construction and after loading: the pool belongs to root (not referenced; null detaches).
    virtual void attachRoot(MRoot* root) = 0;
    virtual bool isModified() const = 0;
    virtual void clearModified() = 0;

    // ---- what media need of their pool. The bodies here answer as a pool without those services
    // would, so that pools written before them keep working.
    // Adds the medium to the pool's entries (a reference is taken); false when refused.
    virtual bool addClip(PMediaDescriptor* clip) { (void)clip; return false; }
    virtual bool removeClip(PMediaDescriptor* clip) { (void)clip; return false; }
    // Whether the pool lists the medium among its audio entries (entries of kind 12).
    virtual bool containsClip(const PMediaDescriptor* clip) const { (void)clip; return false; }
    // Renames the medium at once; mode 1 as the pool's own rename.
    virtual bool renameClip(PMediaDescriptor* clip, const char* name, int32_t mode)
    {
        (void)clip; (void)name; (void)mode;
        return false;
    }
    // Whether the medium may be minimized or flattened in place (no other user keeps its files).
    virtual bool mayMinimize(const PMediaDescriptor* clip) const { (void)clip; return false; }
    virtual void suspendFileWatching() {}
    virtual void resumeFileWatching() {}
    // The folder new recordings go to, and the pool's own folder; borrowed, null when unknown.
    virtual const FPath* getRecordFolder() const { return nullptr; }
    virtual const FPath* getPoolFolder() const { return nullptr; }
    virtual void refreshDisplay() {}
    // Shows one medium's entry again (its length, image or files changed).
    virtual void updateClip(PMediaDescriptor* clip) { (void)clip; }
    // Appends the pool's data nodes (borrowed); a tempo change refreshes the tracks that use those
    // kept in linear time.
    virtual void collectDataNodes(std::vector<MDataNode*>& nodes) const { (void)nodes; }
};
