#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/object/funknown.h"
#include "ui/draw/uiwizard.h"

class FFileSystem;
class FTagNode;
class UIDescription;

// Reads skins into description documents for the skin manager: a skin file with the folder that
// holds it, or a packed resource file holding "skin.xml"; included description files come from the
// same folder or package, at most two levels below the loaded file. A read that fails leaves the
// current document as it was and the error with its context on the skin manager. UI thread.
class UISkinLoader : public ISkinLoader {
public:
    // Includes nest at most this many levels below the file that is loaded.
    static constexpr int32_t kMaxDepth = 3;
    // A description file larger than this is refused.
    static constexpr int64_t kMaxDescriptionBytes = int64_t(64) << 20;
    // A packed skin read from memory is copied whole; larger ones are refused.
    static constexpr int64_t kMaxPackageBytes = int64_t(256) << 20;

    // The program's loader; install() hands it to the skin manager and lets "variant" and "include"
    // conditions ask the skin manager's symbols.
    static UISkinLoader& instance();
    static void install();

    // One description file of the file system (a path below its root) with its includes, as a new
    // document; null on failure with the error set on the wizard.
    static Orvantide::IPtr<UIDescription> readDescription(UIWizard& wizard, FFileSystem* fileSystem,
                                                          std::string_view path, int32_t depth);

    // ISkinLoader
    bool loadSkin(UIWizard& wizard, const char* path) override;
    bool reload(UIWizard& wizard) override;
    bool loadArchiveData(UIWizard& wizard, const void* data, int64_t size, const char* context) override;

    // A description built into a module (its resource handle; null: the program) under that name:
    // merged into the current document (or made current when there is none), else installed in its
    // place. False, and nothing changed, when the resource is missing or does not parse.
    static bool loadFromStream(UIWizard& wizard, const void* module, const char* name, bool merge);
    // A description from a text, merged into the current document (or made current, running its
    // "onLoad" script, when there is none); false when it does not parse.
    static bool loadFromText(UIWizard& wizard, std::string_view text);
    // The same, only for a text with at least one template: answers the first one, now in the
    // current document; null otherwise.
    static FTagNode* loadTemplateText(UIWizard& wizard, std::string_view text);
    // Takes the template out of the current document's templates; the caller's reference.
    static Orvantide::IPtr<FTagNode> removeTemplate(UIWizard& wizard, FTagNode* templateNode);

    // What the application does after a skin was loaded or reloaded: the document's resources are
    // made, then every skin dependent is told.
    static void prepareAndNotify(UIWizard& wizard);

private:
    // A skin read whole: the look is reset, its translations added, and it becomes current.
    static void adoptReadSkin(UIWizard& wizard, UIDescription& document);
};
