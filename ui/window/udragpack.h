#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/graphics/upoint.h"
#include "foundation/text/udatapackage.h"
#include "platform/draw.h"

class UDragPack;
class UView;

// Feedback a drag source draws while its drag is over an accepting target (screen points).
class IDragFeedback {
public:
    virtual ~IDragFeedback() = default;
    virtual void show(UDragPack& pack, UView* target) = 0;
    virtual void hide(UDragPack& pack, UView* target) = 0;
    virtual void move(UDragPack& pack, UView* target, const Orvantide::Point& point) = 0;
};

// Which modifiers mean copy and which constrain the drag to one axis (sources build it from the
// key commands of "Drag & Drop").
class IModifierCallback {
public:
    virtual ~IModifierCallback() = default;
    virtual bool isCopy(uint32_t modifiers) = 0;
    virtual bool isConstrain(uint32_t modifiers) = 0;
};

// Scrolls the scroll view around a drag target while the pointer rests near its edges. The scroll
// views install a maker; without one no drag scrolls.
class UDragScroller {
public:
    virtual ~UDragScroller() = default;
    // Whether there is something to scroll for the target at the screen point (within the margin
    // of an edge of the scroll view around it).
    virtual bool compute(UView* target, const Orvantide::Point& screen) = 0;
    // Scrolls one step by what compute found.
    virtual void apply() = 0;
    virtual void reset() = 0;
    using Maker = std::unique_ptr<UDragScroller> (*)(int32_t margin);
    static void setMaker(Maker maker) { s_maker = maker; }
    static Maker maker() { return s_maker; }

private:
    static inline Maker s_maker = nullptr;
};

// What a drag needs of the window system. The window system installs one over its display; tests
// install a script. Feedback drawing lands in the program's own windows only. UI thread.
class UDragHost {
public:
    virtual ~UDragHost() = default;
    virtual Orvantide::Point mousePosition() const = 0;   // screen
    virtual uint32_t mouseButtons() const = 0;            // 1 primary, 2 middle, 4 secondary
    virtual uint32_t modifiers() const = 0;               // 1 Shift, 2 Alt, 4 Ctrl, 8 Meta
    // True once for each Escape press.
    virtual bool escapePressed() = 0;
    // One pass of the loop (messages, paints, timers); false when the drag must stop.
    virtual bool trackingStep() = 0;
    // The window (root view) under a screen point, null for none of ours, and the screen position
    // of its coordinates' origin.
    virtual UView* windowAt(const Orvantide::Point& screen) = 0;
    virtual Orvantide::Point windowOrigin(UView* window) = 0;
    virtual void activateWindow(UView* window) { (void)window; }
    // The pointer while dragging: kCopy, kMove or kNoDrop; kNone after the drag.
    enum Cursor : int32_t { kNone = 0, kCopy = 1, kMove = 2, kNoDrop = 3 };
    virtual void setDragCursor(int32_t cursor) { (void)cursor; }
    virtual void beginCapture() {}
    virtual void endCapture() {}
    // The default feedback: a dotted frame inverted over the program's windows; drawing it again
    // at the same place removes it.
    virtual void invertFeedbackFrame(const platform::Rect& screen) { (void)screen; }
    // Text feedback: draws the lines as labels over the program's windows and answers the area
    // covered; erasing repaints the windows there.
    virtual platform::Rect drawFeedbackText(const std::vector<std::string>& lines, const Orvantide::Point& screen)
    {
        (void)lines;
        (void)screen;
        return {};
    }
    virtual void eraseFeedbackArea(const platform::Rect& screen) { (void)screen; }
    // Tells the user something (names that could not be dropped).
    virtual void warn(const char* message);

    // Null: the window system's own host, while a window system runs.
    static void install(UDragHost* host) { s_host = host; }
    static UDragHost* installed();

private:
    static inline UDragHost* s_host = nullptr;
};

// The one drag under way: the objects dragged (a data package) plus the state of the drag: source
// and target views, positions, flags, feedback and the target's answer. A drag started here runs
// doDragDrop, our own loop under capture; files and text dropped from other programs arrive as a
// pack made from them (dropSystemData). Targets answer through the view operations dragEnter,
// dragOver, dragLeave and drop. UI thread.
class UDragPack : public UDataPackage {
    CM_DECLARE_CLASS(UDragPack, UDataPackage)
public:
    enum Flags : uint32_t {
        kExternal = 0x1,
        kConstrainAllowed = 0x2,
        kVertical = 0x4,
        kConstrainAllowed2 = 0x8,
        kHorizontal = 0x10,
        kAccepted = 0x20,
        kFeedbackShown = 0x40,
        kModifierCopy = 0x80,
        kAlwaysConstrain = 0x100,
        kCopyMode = 0x200,
    };
    // Construction flags of a drag started here.
    enum Construction : uint32_t { kAllowConstrain = 1, kAllowConstrain2 = 2, kConstrainDominant = 4, kCopyByModifiers = 8 };
    // Drop answers.
    enum Result : int32_t { kRefused = 0, kMoved = 1, kCopied = 2 };

    // What another program dropped: file names (already in the program's code page, as the file
    // system's bytes) or a text.
    struct SystemData {
        std::vector<std::string> files;
        std::string text;
        bool hasText = false;
    };

    UDragPack();
    // A drag started here from the source (or null) with the first object (or null); the click and
    // mouse points are the window system's mouse position.
    UDragPack(CmObject* first, UView* source, uint32_t constructionFlags);
    // A drag from another program.
    explicit UDragPack(const SystemData& data);
    UDragPack(const UDragPack& other);
    UDragPack& operator=(const UDragPack&) = delete;
    ~UDragPack() override;

    // The drag under way, null for none.
    static UDragPack* current() { return s_current; }

    // Runs the drag until the buttons are let go (drop) or Escape or a lost window system (cancel).
    int32_t doDragDrop();

    bool add(CmObject* object) override { return UDataPackage::add(object); }
    void update(CmObject* sender, int32_t message) override;

    void setDragImageRect(const platform::Rect& rect);
    const platform::Rect& getImageRect() const { return m_imageRect; }
    const Orvantide::Point& getImageOffset() const { return m_imageOffset; }
    void setFeedback(std::unique_ptr<IDragFeedback> feedback);
    IDragFeedback* getFeedback() const { return m_feedback.get(); }
    void setModifierCallback(std::unique_ptr<IModifierCallback> callback) { m_modifierCallback = std::move(callback); }
    bool isCopyModifier(uint32_t modifiers) const;
    bool isConstrainModifier(uint32_t modifiers) const;

    void setCopyMode(bool copy) { setFlag(kCopyMode, copy); }
    bool isCopyMode() const { return (m_flags & kCopyMode) != 0; }
    void setResult(int32_t result) { m_result = result; }
    int32_t getResult() const { return m_result; }
    const Orvantide::Point& getMousePoint() const { return m_mousePoint; }
    const Orvantide::Point& getClickPoint() const { return m_clickPoint; }
    const Orvantide::Point& getStartPoint() const { return m_startPoint; }
    UView* getTargetView() const { return m_targetView; }
    void setTargetView(UView* view);
    UView* getTargetWindow() const { return m_targetWindow; }
    UView* getSourceView() const { return m_sourceView; }
    bool isSourceView(const UView* view) const { return view && view == m_sourceView; }
    bool isExternal() const { return (m_flags & kExternal) != 0; }
    bool isAccepted() const { return (m_flags & kAccepted) != 0; }
    uint32_t getDragFlags() const { return m_flags; }

    // Dropped files, or 1 when the drag carries none.
    int32_t getFileCount() const;
    // A new path (folder or file) for a dropped file, else the dropped text as a "CmString";
    // empty when neither exists.
    Orvantide::IPtr<CmObject> getDroppedItem(int32_t index) const;

    // --- the pack's data in the system's transfer formats (offered inside the program only)
    enum Format : int32_t { kFormatText = 1, kFormatFileList = 15 };
    // Text when some object can be written as a "Text File"; a file list when some object is a
    // native path.
    std::vector<int32_t> availableFormats() const;
    // Text: the first object written as a "Text File". File list: a 20-byte little-endian header
    // (names at offset 20, point 0, 0, not client area, not wide), each path as 8-bit text with its
    // zero byte, and one zero more. False for another format or when nothing fits.
    [[nodiscard]] bool getData(int32_t format, std::vector<uint8_t>& out) const;

    // --- the machinery (screen points)
    // The drag entered a window (null: none of ours).
    void enterWindow(UView* window);
    void trackDrag(const Orvantide::Point& screen);
    // The view below `view` (point in its coordinates) that takes the drag; true when found.
    bool findTarget(UView* view, const Orvantide::Point& point);
    // Asks the target to take the drag at the screen point; answers the result.
    int32_t dropAt(const Orvantide::Point& screen);
    void endTracking();
    void showFeedback();
    void hideFeedback();

    // Files and text dropped by another program at a screen point: made into a pack and dropped on
    // the window there (or on the desktop outside every window). Names the program's code page
    // cannot hold are refused and named in a message. Answers the drop's result.
    static int32_t dropSystemData(const std::vector<std::string>& utf8Files, const std::string* utf8Text,
                                  const Orvantide::Point& screen);
    // Whether dropped paths are converted (convertPaths) as they arrive; set by the application.
    static void setConvertDroppedPaths(bool on) { s_convertPaths = on; }
    // A scroller made anew for the pack (tests).
    UDragScroller* scroller() const { return m_scroller.get(); }

private:
    void setFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    void becomeCurrent();
    void dragOverAt(const Orvantide::Point& screen);
    void applyConstraint(Orvantide::Point& point);
    void autoScroll(const Orvantide::Point& screen, const Orvantide::Point& local);
    bool askDragOver(const Orvantide::Point& local);
    void leaveTarget();
    platform::Rect defaultFeedbackRect() const;
    Orvantide::Point toTarget(const Orvantide::Point& screen) const;
    bool targetHolds(const Orvantide::Point& local) const;

    static inline UDragPack* s_current = nullptr;
    static inline bool s_convertPaths = false;

    uint32_t m_lastModifiers = 0;
    std::unique_ptr<IDragFeedback> m_feedback;
    std::unique_ptr<IModifierCallback> m_modifierCallback;
    platform::Rect m_imageRect{0, 0, 20, 20};
    Orvantide::Point m_mousePoint;
    Orvantide::Point m_clickPoint;
    Orvantide::Point m_imageOffset;
    Orvantide::Point m_startPoint;
    UView* m_targetView = nullptr;     // observed while it is the target
    UView* m_sourceView = nullptr;
    UView* m_targetWindow = nullptr;
    std::unique_ptr<UDragScroller> m_scroller;
    uint32_t m_flags = 0;
    int32_t m_result = kRefused;
    std::vector<std::string> m_droppedFiles;
    std::string m_droppedText;
    bool m_hasText = false;
    bool m_defaultShown = false;       // the default frame is drawn at m_defaultRect
    platform::Rect m_defaultRect;
    bool m_copyDecided = false;
};

// Ready-made feedback: lines of text (split at line feeds) as labels by the mouse.
class UDragTextFeedback : public IDragFeedback {
public:
    explicit UDragTextFeedback(const std::string& text);
    void show(UDragPack& pack, UView* target) override;
    void hide(UDragPack& pack, UView* target) override;
    void move(UDragPack& pack, UView* target, const Orvantide::Point& point) override;
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    platform::Rect m_drawn;
    bool m_shown = false;
};
