#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "project/meventcontroller.h"

class MCommand;
class UValue;

// The controller of the event editors' info line: shows and edits name, start, end, length, offset,
// mute, lock, transpose and root key of one event, or of every selected event at once (selection
// mode, the default). Values are made on first request through the installed value factory (the
// time, lock and root-key values come from higher libraries); without one, plain foundation values
// stand in. Each edit is one undo step; a value that cannot take an edit shows the event's value
// again. User-interface thread.
class MEventInfoController : public MEventController {
    CM_DECLARE_CLASS(MEventInfoController, MEventController)
public:
    enum Tag : int32_t {
        kAll = 141414,
        kName = 141415,
        kStart = 141416,
        kEnd = 141417,
        kLength = 141418,
        kOffset = 141419,
        kMuted = 141420,
        kLocked = 141421,
        kTranspose = 141422,
        kRootKey = 141423,
    };
    enum Flag : uint32_t { kSelectionMode = 0x1, kStartResizes = 0x2, kMixedValues = 0x4 };
    static constexpr const char* kEndName = "end ";

    // Makes the value of a tag; null lets the plain foundation value stand in. Times are read and
    // written as floats (UFloatValue), lock bits, mute state, transpose and root key as integers.
    using ValueFactory = Orvantide::IPtr<UValue> (*)(int32_t tag);
    static void installValueFactory(ValueFactory factory);
    // The preference "All Events Same Value" of the info line: every selected event takes the very
    // value edited instead of moving by the same difference.
    static void setAllEventsSameValue(bool on);
    static bool allEventsSameValue();

    // Selection mode, no event.
    MEventInfoController();
    // One event.
    MEventInfoController(MEvent* event, MContext* context);
    ~MEventInfoController() override;

    // Referenced.
    void setContext(MContext* context) override;
    // The events edited together; the first is the one shown. Each event and context is referenced.
    void setSelection(const std::vector<std::pair<MEvent*, MContext*>>& selection);
    void setStartResizes(bool on);
    bool isStartResizes() const { return (m_flags & kStartResizes) != 0; }
    uint32_t getFlags() const { return m_flags; }

    static const char* getEditDescription(int32_t tag);
    // Controllers of particular events add values with tags past kRootKey and replace the four below;
    // an edit of any value bound to this controller reaches them through update.
    // The undo description of an edit of tag (getEditDescription here).
    virtual const char* getValueDescription(int32_t tag) const;
    // An edit of tag changes the shown event only, even in selection mode (none here).
    virtual bool appliesToCurrentOnly(int32_t tag) const;
    // The value of tag from the event (kAll: every value made so far, in tag order), enabled as the
    // event's locks allow.
    virtual void showValue(int32_t tag, MEvent* event, MContext* context);
    // The command for the edited value; null with error set when the value cannot be taken, null
    // without error when nothing changes. Relative to the reference event when one other than event
    // is given (the value moves every event by the same difference).
    [[nodiscard]] virtual Orvantide::IPtr<MCommand> makeEditCommand(int32_t tag, MEvent* event, MContext* context,
                                                                    bool& error, MEvent* reference,
                                                                    MContext* referenceContext);
    // Steps a value: times and lengths by one unit, the lists up or down, transpose by steps.
    virtual void stepValue(const char* name, int32_t steps);

    UValue* findValue(const char* name) override;
    // A bound value edited by the user: the edit of its tag; other senders show every value again.
    void update(CmObject* sender, int32_t message) override;
    // "invalid" shows every value again.
    int32_t notify(FMessage& message) override;

protected:
    MEvent* shownEvent() const;
    MContext* shownContext() const;

private:
    struct Selected {
        Orvantide::IPtr<MEvent> event;
        Orvantide::IPtr<MContext> context;
    };
    UValue* valueOf(int32_t tag) const;
    UValue* makeValue(int32_t tag);
    void edit(int32_t tag);
    // An end edit of several events: the new end lies within every event's resize limits.
    bool endFitsEveryEvent(const std::vector<std::pair<MEvent*, MContext*>>& events, MEvent* reference) const;

    std::vector<Selected> m_selection;
    std::vector<std::pair<int32_t, Orvantide::IPtr<UValue>>> m_values;
    uint32_t m_flags = kSelectionMode;
    bool m_editing = false;
};
