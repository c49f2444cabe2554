#pragma once

#include <cstdint>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/fstring.h"
#include "foundation/value/fnode.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalue.h"
#include "studio/devices/idevice2.h"
#include "studio/devices/pparamdesc.h"

class CmLinkedList;
class CmUID;
class FMessage;
class FUID;
class IAutomationContext;
class IDeviceAutomation;
class IPresetBank;
class PDevice;
class PSnapshotSelection;

// What every parameter query of a device node can answer; which field is meant depends on the query.
struct PParamAnswer {
    int32_t number = 0;         // count, tag, flag A, flag B
    const char* text = nullptr; // key, display name, short name (borrowed)
    UValue* value = nullptr;    // value by tag, value by key (borrowed)
};

// The base of every object in the studio's device tree: devices, their folders, channels, slots.
// A named tree node (FNode) that adds a display name next to the node name that paths use, the class
// name it was made with, class identifiers through which device panels find it, parameters addressed
// by integer tags, automation read and write switches with a link to the automation track that
// serves it, an active state, a flag word, and a changed mark for the studio's modified state.
// Components see it as Orvantide::IDevice2 (its device part, through queryInterface); user-interface
// descriptions as an IController.
//
// Stored as attributes, as a binary archive record and as snapshots of normalized parameter values.
//
// Reference counted; the parent holds its children. User-interface thread, except readSnapshot,
// which may run on another thread and then defers the values' notices.
// Restored in place only, into an object its owner made: files never create one.
class PDeviceNode : public FNode, public IController {
    CM_DECLARE_CLASS(PDeviceNode, FNode)
public:
    // The flag word ("NodeFlags").
    static constexpr uint32_t kNotifyLock = 0x1;
    static constexpr uint32_t kHidden = 0x2;
    static constexpr uint32_t kAutomationOwner = 0x8;
    static constexpr uint32_t kExpandable = 0x20;
    static constexpr uint32_t kActive = 0x40;
    static constexpr uint32_t kFixed = 0x80;
    static constexpr uint32_t kProjectDevice = 0x100;
    static constexpr uint32_t kNotStored = 0x200;
    static constexpr uint32_t kActivationFailed = 0x400;
    static constexpr uint32_t kCountsForModified = 0x800;

    // Parameter tags shared by the whole program.
    static constexpr int32_t kTagName = 1024;
    static constexpr int32_t kTagVolume = 1025;
    static constexpr int32_t kTagPan = 1026;
    static constexpr int32_t kTagMute = 1027;
    static constexpr int32_t kTagSolo = 1028;
    static constexpr int32_t kTagPanAndVolume = 1032;
    static constexpr int32_t kTagAutomationWrite = 4013;
    static constexpr int32_t kTagAutomationRead = 4014;

    // Change message: the active state changed (deferred, and told to the observer).
    static constexpr int32_t kMessageActive = 1024;
    // Change message a device defers when an automation switch below it moved.
    static constexpr int32_t kMessageAutomation = 1025;

    // The codes of parameterQuery.
    enum ParamQuery : int32_t {
        kQueryCount = 0,
        kQueryTag = 1,       // by index; -1 beyond the end
        kQueryKey = 2,
        kQueryName = 3,
        kQueryShortName = 4,
        kQueryValue = 5,      // by tag
        kQueryValueByKey = 6, // by key, case-sensitive
        kQueryFlagA = 7,
        kQueryFlagB = 8,
    };

    // For creation by class name: no names, no parent.
    PDeviceNode();
    // The display name is the given one, else the translated node name. Sets the parent pointer only
    // (the parent's child list does not change).
    PDeviceNode(const char* name, const char* displayName, FNode* parent);
    // Copies names, switches, flags, class identifiers and the changed mark; shares the automation
    // (with its own reference) and the observer; no preset choice value.
    PDeviceNode(const PDeviceNode& other);
    PDeviceNode& operator=(const PDeviceNode&) = delete;
    // Announces message 2 to its dependents first.
    ~PDeviceNode() override;

    // --- FUnknown: IDevice2 and IDevice answer the device part; others go to CmObject.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // --- CmObject
    void destroyAndDelete(int32_t flags) override { FNode::destroyAndDelete(flags); }
    void changed(int32_t message) override;
    // Skipped while the notify lock is set.
    void onChanged() override;
    // Follows the node's own values: the preset choice and the automation switches (message 1).
    void update(CmObject* sender, int32_t message) override;
    // The archive record: display name, version 2, preset flag and index.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // "Get Value Name" ("Value", "String"): 1 filled, -1 failed; others 0.
    int32_t notify(FMessage& message) override;

    // --- FNode
    // By node name, else the first device-node child with that display name.
    FNode* findChild(const char* name) const override;
    // Tells the nearest device automation of a device-node child added or about to be removed.
    bool addChild(FNode* node) override;
    bool removeChild(FNode* node) override;

    // --- the node's own operations
    // Asks the parent; false without one.
    virtual bool isActive() const;
    // Asks the parent; null without one. A device answers itself.
    virtual PDevice* getDevice();
    // Binds the name value to (this node, 1024) first when it has no target.
    virtual void setDeviceName(const char* text);
    virtual const FString& getDeviceName() const;
    // Class identifiers.
    virtual int32_t getEntryCount() const;
    virtual CmUID* getEntry(int32_t index) const;
    virtual int32_t newParameterTag();
    virtual bool parameterFlag();
    virtual int32_t getDefaultParameterTag();
    // Parameters. Names are translated; false when there is none.
    virtual bool getParameterName(int32_t tag, Orvantide::String& text);
    virtual bool getParameterNameByIndex(int32_t index, Orvantide::String& text);
    // At most maxLength characters when maxLength is above 0.
    virtual bool getParameterShortName(int32_t tag, Orvantide::String& text, int32_t maxLength);
    virtual bool hasParameter(int32_t tag);
    virtual bool findParameterByIndex(int32_t index, int32_t& tag);
    virtual void resetParameter();
    // Borrowed; null when the node has no such parameter.
    virtual UValue* getParameter(int32_t tag);
    virtual void setParameterInt(int32_t tag, int32_t value);
    virtual int32_t getParameterInt(int32_t tag);
    virtual PDeviceNode* getSubDevice();
    // "volume" (1025, automation owners only), "pan" (1026, 1032), "mute" (1027); else null.
    virtual const char* getParameterKey(int32_t tag);
    virtual bool matchesParameterKey(const char* text, int32_t tag);
    virtual bool handleKeyedValue();
    virtual void updateFromEngine();
    // Records through the device automation while the context records; else applyParameterChange.
    virtual bool writeAutomationAt(const IAutomationContext* context, UValue* value);
    // The default target of automation values that reach the node: true.
    virtual bool applyParameterChange(const IAutomationContext* context, UValue* value);
    virtual void onMidiEvent(CmObject* event);
    // Sets the normalized value quietly; announces only when the value's text changed.
    virtual void setParameterFromAutomation(int32_t tag, float normalized);
    virtual double plainToNormalized(double value);
    virtual double normalizedToPlain(double value);
    virtual bool isAutomationOnly();
    // Automation switches: this node, its automation track, and the children (owners below keep
    // their state with keepOwners).
    virtual void setAutomationWrite(bool on, bool keepOwners);
    virtual bool isAutomationWriteOn();
    virtual UValue* getWriteEnableValue();
    virtual void setAutomationRead(bool on, bool keepOwners);
    virtual bool isAutomationReadOn();
    virtual UValue* getReadEnableValue();
    // Takes a reference to the new automation; with null, switches reading and writing off.
    virtual void setDeviceAutomation(IDeviceAutomation* automation);
    // Presets.
    virtual int32_t getPresetBankCount();
    virtual IPresetBank* getPresetBank(int32_t index);
    // Appends the normalized values of the node's parameters and its sub-nodes'; false when nothing
    // of this node's own was written and it has no children, or when a write failed.
    virtual bool writeSnapshot(FAttributes& attributes, PSnapshotSelection* selection);
    // Applies a snapshot; false on a bad pair (pairs before it stay applied) or an unmatched child.
    virtual bool readSnapshot(FAttributes& attributes);
    virtual bool beforePresetRecall(int32_t index, CmObject* preset, IPresetBank* bank);
    virtual bool afterPresetRecall(int32_t index, CmObject* preset, IPresetBank* bank);
    // Made on demand on preset bank 0; null without a bank. Borrowed.
    virtual UValue* getPresetValue();
    virtual int32_t getPresetSourceCount();
    // The node whose presets stand for this one's; null: its own.
    virtual PDeviceNode* getPresetNode(UValue* value);
    // More than the two class identifiers every node carries.
    virtual bool hasManyEntries() const;
    // Null with the flag or without own class identifiers; else the translated "Device".
    virtual const char* getEntryText(bool flag) const;
    virtual void onChannelChange(IController* controller);
    // Subclasses read their state from sub-attributes; false here.
    virtual bool restoreState(FAttributes& attributes, int32_t flag);
    virtual void projectActivated();
    // Sets or clears the active bit (deferred change 1024, observer told), then walks every
    // device-node child, changed or not.
    virtual void setActive(bool on);
    // Answers nothing: a node without parameters. Subclasses answer with queryParameterTable.
    virtual PParamAnswer parameterQuery(int32_t query, int32_t tagOrIndex, const char* key);

    // --- IController
    void destroyAndDelete() override { releaseReference(); }
    void retain() override { addReference(); }
    void releaseController() override { releaseReference(); }
    CmObject* getOwner() override { return this; }
    // "[Tag:n", class paths, "readEnable", "writeEnable", "preset", "deviceName", then parameter keys.
    UValue* findValue(const char* name) override;
    // "HasPresetValue".
    bool checkCondition(const char* name) override;

    // The node's component part (Orvantide::IDevice2), sharing the node's reference count; no
    // reference added.
    Orvantide::IDevice2* getDeviceInterface() { return &m_devicePart; }

    // --- non-virtual operations
    // The answer of a static parameter table (queries 1 to 8; the count is the subclass's own).
    static PParamAnswer queryParameterTable(PDeviceNode& node, int32_t query, int32_t tagOrIndex,
                                            const char* key, const PParamDesc* table, int32_t count);
    // The record a node of an unwanted class left in an archive, read and dropped; true.
    static bool skipArchive(FObjectArchiveBase& archive);
    // Hands the nested attributes under the key to node.restoreState; false without them.
    static bool restoreSubState(FAttributes& attributes, const char* key, PDeviceNode& node, int32_t flag);

    // Answers the application's handling of a message (the window system forwards it); the
    // application layer installs it. Without one, messages to the application are dropped.
    using ApplicationMessageHandler = int32_t (*)(FMessage& message);
    static void setApplicationMessageHandler(ApplicationMessageHandler handler);

    const FString& getClassNameText() const { return m_className; }
    void setClassNameText(const char* text);
    UStringValue& getDeviceNameValue() { return m_deviceName; }
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    void changeFlags(uint32_t bits, bool on);
    bool hasFlag(uint32_t bits) const { return (m_flags & bits) != 0; }
    // Sets or clears the notify lock on this node and every ancestor device node.
    void setNotifyLock(bool on);
    IDeviceAutomation* getDeviceAutomation() const { return m_automation; }
    // This node's device automation, else the nearest device-node ancestor's.
    IDeviceAutomation* findNearestAutomation() const;
    CmObject* getObserver() const { return m_observer; }
    void setObserver(CmObject* observer) { m_observer = observer; }

    // The display names from the topmost device-node ancestor down, joined by " - "; true.
    bool getDisplayPath(Orvantide::String& path) const;
    int32_t countParametersDeep();
    // The index-th parameter of this node, then of each child's subtree in order.
    bool findParameterDeep(int32_t index, PDeviceNode*& node, int32_t& tag);
    // Makes and binds every parameter's value.
    void createAllParameters();
    // The list takes its own reference.
    void addClassID(CmUID* identifier);
    void removeAllClassIDs();

    // Class paths: "[<32 hex digits>,<index>]" per level below the ancestor.
    [[nodiscard]] bool buildClassPath(const PDeviceNode* ancestor, Orvantide::String& path) const;
    // The node a class path reaches from here, the last identifier matched copied out; null when
    // the path does not match.
    PDeviceNode* findByClassPath(const char* path, FUID* identifier);

    void setChanged() { m_changed = true; }
    bool isChanged() const { return m_changed; }
    bool isChangedDeep() const;
    void clearChangedDeep();

protected:
    // Subclasses give nodes without a display name their own text.
    UStringValue m_deviceName;

private:
    // The component view of the node: forwards to the node, shares its reference count.
    class DevicePart final : public Orvantide::InnerInterface<Orvantide::IDevice2> {
    public:
        explicit DevicePart(PDeviceNode* owner) : InnerInterface(*owner), m_owner(owner) {}

        const char* getName() override;
        const char* getDeviceName() override;
        int32_t getParameterCount() override;
        int32_t getParameterTag(int32_t index) override;
        const char* getParameterName(int32_t tag) override;
        Orvantide::IValue2* getControllerValue(const char* name) override;
        Orvantide::IValue2* getParameterValue(int32_t tag) override;
        int32_t getChildCount() override;
        Orvantide::IDevice2* getChild(int32_t index) override;
        const char* getPathText() override;
        const char* getParameterShortName(int32_t tag, int32_t maxLength) override;

    private:
        PDeviceNode* m_owner;
    };

    void addBaseClassIDs();
    // The class path walk; with rest, also the text after the last item matched.
    PDeviceNode* walkClassPath(const char* path, FUID* identifier, const char** rest);
    // 0 when no application handler is installed.
    static int32_t sendToApplication(FMessage& message);
    void setPresetChoiceValue(UValue* value); // takes the caller's reference
    void makePresetValue(IPresetBank& bank, int32_t index);
    bool readPresetFlag(FObjectArchiveBase& archive);
    void switchAutomation(bool write, bool on, bool keepOwners);
    void handleSwitchValue(UValue& value, bool write);
    bool writeOwnSnapshot(FAttributes& attributes, PSnapshotSelection* selection, bool& wrote);
    bool applySnapshotValue(UValue& value, double normalized);
    PDeviceNode* matchSubSnapshot(const Orvantide::String& name, int32_t index,
                                  const Orvantide::String& className) const;

    FString m_className;
    IDeviceAutomation* m_automation = nullptr; // one reference
    UValue m_writeEnable;
    UValue m_readEnable;
    CmObject* m_observer = nullptr; // not owned
    uint32_t m_flags = 0;
    UValue* m_presetValue = nullptr; // one reference; observed by the node
    CmLinkedList* m_classIDs = nullptr; // of CmUID, holds references
    bool m_changed = false;
    DevicePart m_devicePart{this};
};
