#pragma once

#include <cstdint>
#include <string>

#include "foundation/archive/fattributes.h"
#include "ui/view/uview.h"

class IController;
class USeparatorView;
class UValue;

// A base view that, while its value is above 0, gets an extended view (built from a template by
// the controller) on one side: either dividing the space it has or growing itself and its
// ancestors. A separator bar may sit between the two. With kRememberSize the extended view's size
// and stored attributes survive collapsing. The controller hears "Reset State" ("Parent") before
// an extended view goes and "View Added" after one came. UI thread.
class UExtensibleView : public UView {
    CM_DECLARE_CLASS(UExtensibleView, UView)
public:
    enum Options : uint32_t {
        kSeparator = 0x1,
        kExtendedFollowsSize = 0x2,
        kGrow = 0x4,
        kTop = 0x8,
        kBottom = 0x10,
        kLeft = 0x20,
        kRight = 0x40,
        kSeparatorPlain = 0x80,
        kSeparatorResetOnDoubleClick = 0x100,
        kRememberSize = 0x200,
    };
    // The divided extended view leaves the base view at least this much, and starts no closer to
    // the far edge.
    static constexpr int32_t kMinBaseExtent = 10;

    UExtensibleView() = default;
    // The base view (the caller's reference taken over) fills the view; value and controller are
    // retained. An extending value extends at once; in grow mode the frame then stays as given.
    UExtensibleView(const URect& frame, UValue* value, uint32_t options, UView* baseView, IController* controller,
                    const char* templateName);
    UExtensibleView(const UExtensibleView& other);
    ~UExtensibleView() override;

    void extend();
    void collapse();
    // Grows the view and every ancestor by the offsets, their other subviews staying put.
    void growWithAncestors(int32_t dx, int32_t dy);

    UView* getBaseView() const { return m_baseView; }
    // Null while collapsed.
    UView* getExtendedView() const;
    USeparatorView* getSeparator() const;
    uint32_t getOptions() const { return m_options; }
    const FAttributes& getSizes() const { return m_sizes; }

    void update(CmObject* sender, int32_t message) override;
    // "Reset Position" ("Separator"): the extended view back to its size when it came.
    int32_t notify(FMessage& message) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    bool acrossIsHeight() const { return (m_options & (kLeft | kRight)) != 0; }
    int32_t extentOf(const UView& view) const;
    // Moves the separator so that the extended view gets that extent.
    void moveSeparatorToExtent(int32_t extent);
    void sendToController(const char* name, UView* parentArg);

    UValue* m_value = nullptr;           // retained; this view is its dependent
    uint32_t m_options = 0;
    FAttributes m_sizes;
    UView* m_baseView = nullptr;         // a subview
    IController* m_controller = nullptr; // retained
    std::string m_templateName;
};
