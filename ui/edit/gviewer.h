#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "ui/view/uview.h"

class FMessage;
class GActionProcessorBase;
class GViewer;

// A tool of the editing framework as a viewer's press sees it: the tool takes the press or leaves
// it to the viewer.
class IGViewerTool {
public:
    virtual ~IGViewerTool() = default;
    virtual bool viewerMouseDown(GViewer& viewer, platform::Point point) = 0;
};

// A view that shows a model and keeps a selection of its parts; the base of the editors and of the
// trees. The selection is made on first use (newSelection) and told to the viewer through change
// notices. Tools, manipulators, the edit controller and the context menu come with the editing
// framework. UI thread.
class GViewer : public UView {
    CM_DECLARE_CLASS(GViewer, UView)
public:
    // Option bits.
    static constexpr uint32_t kFullRowSelection = 0x8;
    static constexpr uint32_t kEntrySelectedMessage = 0x10;

    GViewer() = default;
    // A reference to the model is held (null: none).
    GViewer(const URect& frame, CmObject* model);
    GViewer(const GViewer& other);
    GViewer& operator=(const GViewer&) = delete;
    ~GViewer() override;

    CmObject* getModel() const { return m_model.get(); }
    // Made with newSelection when missing. A selection of this viewer tells it of changes itself;
    // other selections have the viewer as a dependent.
    CmObject* getSelection();
    // A reference is held; the old selection lets go of the viewer.
    void setSelection(CmObject* selection);
    // Where the viewer's edits run (not counted; null: none).
    GActionProcessorBase* getExecutor() const { return m_executor; }
    void setExecutor(GActionProcessorBase* executor) { m_executor = executor; }
    uint32_t getOptions() const { return m_options; }
    void setOptions(uint32_t options) { m_options = options; }
    // Asked first on every press (borrowed; null: none).
    void setTool(IGViewerTool* tool) { m_tool = tool; }
    IGViewerTool* getTool() const { return m_tool; }
    // The tool's turn, first in a viewer's press handling: true when it took the press.
    bool toolMouseDown(platform::Point point) { return m_tool && m_tool->viewerMouseDown(*this, point); }
    // The area the selection covers; empty in the base.
    virtual bool getSelectionFrame(URect& frame) const;
    // Data dropped on the viewer; refused in the base.
    virtual bool dropData(UDragPack* pack, const Orvantide::Point& where);

    // The drag-over step: whether dropData takes the pack at that point.
    bool dragEnter(const Orvantide::Point& point, UDragPack* pack) override { return dropData(pack, point); }
    bool dragOver(const Orvantide::Point& point, UDragPack* pack) override { return dropData(pack, point); }

    // A changed selection redraws the viewer.
    void update(CmObject* sender, int32_t message) override;

protected:
    // The selection kind of this viewer; a plain list in the base.
    virtual CmObject* newSelection();

private:
    Orvantide::IPtr<CmObject> m_model;
    CmObject* m_selection = nullptr; // one reference; this viewer is its dependent
    uint32_t m_options = 0;
    GActionProcessorBase* m_executor = nullptr;
    IGViewerTool* m_tool = nullptr;
};
