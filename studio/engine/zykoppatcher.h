#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/zykoperator.h"

class FObjectArchiveBase;
class ZykOpDelay;
class ZykOpOutputPatcher;

// Routes audio by speaker between a signal path and a node patched into it. A patcher P works as a
// pair with its linked output patcher O upstream: speakers leave O by O's output routes (to P or to
// the patched node N) and reach P by P's input routes (from O or from N). Rebuilding rewires the
// operator graph accordingly, inserting a merger where a speaker has several sources, a splitter
// where one feeds several destinations, and an input delay for the speakers that bypass a node
// with latency. A patcher copies no samples: downstream operators read its sources' buffers.
//
// Ownership: N, the mergers, splitters and delays it makes are its children; N is not owned, the
// made operators are. Threads: everything but process runs on the configuration thread while the
// root is suspended.
class ZykOpPatcher : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpPatcher, ZykOperator)
public:
    // One route: a peer operator, its pin and speaker.
    struct Route {
        ZykOperator* peer = nullptr;
        int32_t pin = 0;
        int32_t speaker = 0;
    };
    using RouteList = std::vector<Route>;

    explicit ZykOpPatcher(const char* name = nullptr);
    // A copy keeps the arrangements, the route tables, the node's latency and the links to its
    // partners. The patched node stays with the original (a node has one parent), so routes through
    // it are not copied; mergers, splitters and the input delay are made by the copy's own rebuild.
    ZykOpPatcher(const ZykOpPatcher& other);
    ZykOpPatcher& operator=(const ZykOpPatcher&) = delete;
    ~ZykOpPatcher() override;

    virtual bool setPatchArrangement(const ASpeakerArrangement& arrangement, bool rebuildBypass);
    virtual void applyDefaultRoutes(const ASpeakerArrangement& linkedArrangement,
                                    const ASpeakerArrangement& ownArrangement, bool useNode);
    virtual void addInputRoute(int32_t inputSpeaker, ZykOperator* source, int32_t sourcePin, int32_t sourceSpeaker);
    virtual void addOutputRoute(int32_t outputSpeaker, ZykOperator* destination, int32_t destinationPin,
                                int32_t destinationSpeaker);
    // Null when the side lacks the speaker.
    virtual RouteList* getInputRoutes(int32_t speaker);
    virtual RouteList* getOutputRoutes(int32_t speaker);
    virtual void setPatchedNode(ZykOperator* node, bool adoptArrangement, bool defaultRoutes);
    virtual ZykOperator* getPatchedNode() const { return m_patchedNode; }
    virtual void dropStaleRoutes();
    virtual void setLinkedOutputPatcher(ZykOpPatcher* patcher) { m_linkedOutputPatcher = patcher; }
    virtual void setBypassPatcher(ZykOpPatcher* patcher) { m_bypassPatcher = patcher; }
    virtual ZykOpPatcher* getLinkedOutputPatcher() const { return m_linkedOutputPatcher; }
    virtual ZykOpPatcher* getBypassPatcher() const { return m_bypassPatcher; }
    virtual void resetPatch();
    virtual void rebuild();

    bool process() override;
    bool prepare(ABufferPool* pool) override;
    float* getOutputBuffer(int32_t pin, int32_t speaker) override;
    float* offerInputBuffer(int32_t pin, int32_t speaker) override;
    bool isOutputLive(int32_t pin, int32_t speaker) override;
    int32_t getLatency() override;
    ZykProcessNode* getInnerNode(int32_t key) override;
    void markChanged(int32_t bit) override;
    bool takeChanged(int32_t bit) override;
    // Both go to the patched node: a patcher is silent exactly when its node says so.
    void setInputSilent(int32_t bus) override;
    bool isOutputSilent(int32_t bus) override;
    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    void resume() override;
    void selectBufferSet(int32_t index) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The old binary form of both route tables; counts are checked against the data.
    bool readObject(FObjectArchiveBase& archive) override;

    // Route editing (the routing editor): swaps a speaker between bypass and node.
    bool toggleBypass(int32_t speaker);
    // Shifts route lists between speaker positions: negative steps to the left, positive to the
    // right; equal counts move O's outputs and this patcher's inputs together, else O's side alone
    // (outputSteps) or this side alone. A list routed through the patched node does not move.
    // Answers whether a step was made.
    bool rotateRoutes(int32_t outputSteps, int32_t inputSteps);

    const ASpeakerArrangement& getAdoptedArrangement() const { return m_adoptedArrangement; }
    int32_t getMadeOperatorCount() const { return static_cast<int32_t>(m_madeOperators.size()); }
    ZykOperator* getMadeOperator(int32_t index) const;
    int32_t getLinkedMadeOperatorCount() const { return static_cast<int32_t>(m_linkedMadeOperators.size()); }
    ZykOperator* getLinkedMadeOperator(int32_t index) const;
    ZykOpDelay* getInputDelay() const { return m_inputDelay.get(); }

protected:
    // A patched node that leaves (destroyed or taken elsewhere) takes its routes along: no entry
    // may name an operator that is gone.
    void childRemoved(ZykProcessNode* node) override;
    // Disconnects the input side and N, drops the mergers and the input delay.
    void releaseInputSide();
    void releaseLinkedMadeOperators();
    // Connects a source speaker to a target's input speaker, through a merger when it is fed already.
    void connectIntoInput(ZykOperator* target, int32_t targetSpeaker, ZykOperator* source, int32_t sourcePin,
                          int32_t sourceSpeaker, std::vector<std::unique_ptr<ZykOperator>>& made,
                          ZykProcessNode* owner);
    // As O: connects this patcher's output speaker to a destination, through a splitter when the
    // speaker feeds something already.
    void connectToDestination(ZykOperator* source, int32_t sourcePin, int32_t sourceSpeaker,
                              ZykOperator* destination, int32_t destinationSpeaker);
    // As O: wires the output routes (or, disabled, straight to the bypass patcher).
    void connectOutputs(ZykOpPatcher* partner, bool enabled);
    // As P: where a route from O into an input speaker ends (the input delay when N has latency).
    void routeIntoPatcher(ZykOpPatcher* owner, int32_t speaker, ZykOperator* source, int32_t sourcePin,
                          int32_t sourceSpeaker);
    void clearAllRoutes();
    // Puts back the input routes from O that O's output routes name, and drops the direct routes of
    // speakers that are fed through N as well.
    void remakeRoutesFromLinked();
    bool hasSourceSpeaker(ZykOperator* op, int32_t pin, int32_t speaker, bool outputSide) const;

    ASpeakerArrangement m_adoptedArrangement;
    std::vector<RouteList> m_inputRoutes;
    std::vector<RouteList> m_outputRoutes;
    int32_t m_nodeLatency = 0;
    std::vector<std::unique_ptr<ZykOperator>> m_madeOperators;
    std::vector<std::unique_ptr<ZykOperator>> m_linkedMadeOperators;
    ZykOperator* m_patchedNode = nullptr;
    std::unique_ptr<ZykOpDelay> m_inputDelay;
    ZykOpPatcher* m_linkedOutputPatcher = nullptr;
    ZykOpPatcher* m_bypassPatcher = nullptr;
    bool m_changed = false;
};
