#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmobject.h"
#include "ui/dialog/umodaldialog.h"

class FNPath;
class UStringList;
class UTextButton;

// The paths of recently opened documents, most recent first, at most `limit` of them; a menu of
// them reopens one through the target. Stored as attributes (each path an element of the sub-list
// "Paths"; paths whose files are gone are dropped on reading) and in binary archives as its list.
// UI thread.
class GRecentDocumentPaths : public CmObject {
    CM_DECLARE_CLASS(GRecentDocumentPaths, CmObject)
public:
    // What opens documents (the application).
    class Target {
    public:
        virtual ~Target() = default;
        virtual bool openRecentDocument(FNPath& path, int32_t option) = 0;
    };

    GRecentDocumentPaths();
    GRecentDocumentPaths(const GRecentDocumentPaths& other);
    GRecentDocumentPaths& operator=(const GRecentDocumentPaths&) = delete;

    // The program's list: empty, limit 10, no target until the application sets one.
    static GRecentDocumentPaths& program();

    // The limit becomes n; the oldest paths go while n or more are held.
    void trimTo(int32_t n);
    int32_t getLimit() const { return m_limit; }
    int32_t count() const { return m_paths.count(); }
    // Null outside the list.
    FNPath* getPath(int32_t index) const;
    // Appends a copy; for the application shell, which decides where paths come from.
    bool appendPath(const FNPath& path);
    void removeAll() { m_paths.removeAll(); }
    // Not owned.
    void setTarget(Target* target) { m_target = target; }
    Target* getTarget() const { return m_target; }

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "MenuSelect" with "Tag" i opens path i through the target; "MenuCanSelect" answers 1.
    int32_t notify(FMessage& message) override;

private:
    CmLinkedList m_paths;
    int32_t m_limit = 10;
    Target* m_target = nullptr;
};

// The start-up dialog offering the recent documents: a list of them beside "Open Selection" (1),
// "Open Other..." (101), "New Project" (100), help, and "Quit" or "Cancel" (-1). What the tags do
// is the application's. UI thread.
class GOpenDocumentOptions : public UModalDialog {
public:
    enum Tag : int32_t { kOpenSelection = 1, kOpenOther = 101, kNewProject = 100, kCancel = -1 };

    GOpenDocumentOptions();
    // Over another list than the program's.
    explicit GOpenDocumentOptions(const GRecentDocumentPaths& paths);

    // The application's name in the title; set by the application.
    static void setApplicationName(const char* name);
    // "Quit" in place of "Cancel": while the program is still starting.
    static void setQuitInsteadOfCancel(bool quit);
    // Whether one has been built in this run.
    static bool wasBuilt();

    UStringList* getList() const { return m_list; }
    UTextButton* getButton(int32_t tag) const;
    bool showsFullPaths() const { return m_fullPaths; }

private:
    UStringList* m_list = nullptr;
    UTextButton* m_open = nullptr;
    UTextButton* m_other = nullptr;
    UTextButton* m_new = nullptr;
    UTextButton* m_cancel = nullptr;
    bool m_fullPaths = false;
};
