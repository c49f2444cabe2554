#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class CmContainer;
class CmString;
class FStringIDAttributeList;
class GActionIdentifier;
namespace Orvantide {
class FUnknown;
}

// Something a user did that can be taken back: a category and name ("Edit" / "Command"), a
// description for the Edit menu, named attributes, an optional target that does the work through
// the action messages ("Execute", "Undo", "Redo", "UniteActions", "Get Action Description", each
// carrying the action under "Action"), and owned sub-actions. Only a performed action enters a
// history. The target is not counted: whoever sets it keeps it alive (usually the action itself,
// through a counted attribute). User-interface thread.
class GAction : public CmObject {
    CM_DECLARE_CLASS(GAction, CmObject)
public:
    explicit GAction(const char* category = nullptr, const char* name = nullptr);
    // Performed flag, target, texts and attributes copied; children cloned.
    GAction(const GAction& other);
    GAction& operator=(const GAction&) = delete;
    ~GAction() override;

    // Runs the children, drops those that performed nothing, then sends "Execute" to the target;
    // performed when children remain. Always true: targets report through the performed flag.
    bool execute();
    // Children in reverse order, then the target.
    bool undo();
    bool redo();
    // Asks the target, then each child, to write into text; true when any did.
    bool describe(CmString* text);

    bool hasTarget() const;
    bool refersTo(const CmObject* object) const;
    // Removes a descendant (released); a child emptied of every target goes with it.
    bool removeDescendant(GAction* action);
    // Every descendant, parents before their children; no references added.
    bool collectDescendants(CmContainer& list) const;
    int32_t countChildren(bool deep) const;
    GAction* findDescendant(GActionIdentifier& identifier) const;
    // Same category, name, description and attributes; no target, children or performed flag.
    Orvantide::IPtr<GAction> copyRequest() const;

    // Adopts the caller's reference; null is refused.
    bool addChild(GAction* child);
    GAction* getChild(int32_t index) const;

    void setTarget(CmObject* target) { m_target = target; }
    CmObject* getTarget() const { return m_target; }
    bool isPerformed() const { return m_performed != 0; }
    void setPerformed(bool performed) { m_performed = performed ? 1 : 0; }
    // The fields themselves: a change through the reference is a change of the action.
    const FString& getDescription() const { return m_description; }
    FString& getDescription() { return m_description; }
    const FString& getCategory() const { return m_category; }
    FString& getCategory() { return m_category; }
    const FString& getName() const { return m_name; }
    FString& getName() { return m_name; }
    // Null gives the empty text.
    void setDescription(const char* text) { m_description = text ? text : ""; }
    void setCategory(const char* text) { m_category = text ? text : ""; }
    void setName(const char* text) { m_name = text ? text : ""; }
    // The command system's state word; 1 at construction.
    uint16_t getFlags() const { return m_flags; }
    void setFlags(uint16_t flags) { m_flags = flags; }

    // "Interpret" with this action under "Action" along the command dispatch chain; the first
    // answer that is not 0 (0 when none answers).
    int32_t dispatch();

    // ---- attributes: the getters answer 0, 0.0 or null when the key is absent.
    void setInt64Attribute(const char* name, int64_t value);
    int64_t getInt64Attribute(const char* name) const;
    void setDoubleAttribute(const char* name, double value);
    double getDoubleAttribute(const char* name) const;
    void setStringAttribute(const char* name, const char* text);
    const char* getStringAttribute(const char* name) const;
    // adopt: stored counted, taking over the caller's reference; otherwise a plain pointer.
    bool setObjectAttribute(const char* name, CmObject* object, bool adopt);
    // The object, or the CmObject behind a stored interface; borrowed.
    CmObject* getObjectAttribute(const char* name) const;
    void setInterfaceAttribute(const char* name, Orvantide::FUnknown* object);
    Orvantide::FUnknown* getInterfaceAttribute(const char* name) const;
    bool removeAttribute(const char* name);
    void clearAttributes();

    // Sends a message of that name to the target, with this action under "Action" and the extras;
    // 0 without a target.
    int32_t sendToTarget(const char* message, GAction* previous = nullptr, CmObject* text = nullptr);

private:
    FStringIDAttributeList& attributes();

    uint8_t m_performed = 0;
    CmObject* m_target = nullptr; // not counted
    FString m_description;
    FString m_category;
    FString m_name;
    std::unique_ptr<FStringIDAttributeList> m_attributes; // made on the first write
    std::vector<GAction*> m_children;                     // one reference each
    uint16_t m_flags = 1;
};
