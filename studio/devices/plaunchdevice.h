#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmstring.h"
#include "studio/devices/pdevice.h"

class FNLaunchPath;
class FPath;
class PDeviceList;

// A program the user put into the Devices menu: each item file in a "Launch Items" folder names
// one; at start-up each becomes a hidden, fixed device of the studio with its own menu entry, and
// choosing the entry brings the program forward or starts it.
//
// Item folders are looked for only in the program's own folder and in the user's settings folder:
// a folder above the program may be writable by others, and an item there would start a program.
//
// Item file: an XML attribute file with the root element "launcher" holding the nested objects
// "name" (the menu text) and "path" (the program; a path beginning with "." is relative to the
// program folder). User-interface thread.
// Restored in place only, into an object its owner made: files never create one.
class PLaunchDevice : public PDevice {
    CM_DECLARE_CLASS(PLaunchDevice, PDevice)
public:
    static constexpr const char* kNodeName = "Launcher";
    static constexpr const char* kFolderName = "Launch Items";
    static constexpr const char* kRootElement = "launcher";
    static constexpr const char* kDefaultName =
        "enter name here of launch item as it should appear in the device menu";
    static constexpr const char* kDefaultPath =
        "enter path here of launch item - if the path begins with a '..' it is considered a app folder "
        "relative path";
    // The flags a launch device is added with: fixed and hidden.
    static constexpr uint32_t kDeviceFlags = kFixed | kHidden;

    // Puts a launch device into the Devices menu; the entry's action is to call openProgram. The
    // window layer installs it; without one the devices are made but no entry is.
    using MenuRegistrar = bool (*)(const char* text, PLaunchDevice* device);
    static void setMenuRegistrar(MenuRegistrar registrar);

    PLaunchDevice();
    // The texts; not the launched process.
    PLaunchDevice(const PLaunchDevice& other);
    PLaunchDevice& operator=(const PLaunchDevice&) = delete;
    ~PLaunchDevice() override;

    // The nested objects "name" and "path"; nothing else of the device.
    bool storeAttributes(FAttributes& attributes) override;
    // A missing text keeps its current value. True when at least one was read.
    bool restoreAttributes(FAttributes& attributes) override;

    // Any kind but 100 brings the program forward, or starts it without arguments when it is not
    // running; the answer is always null (no view).
    CmObject* createNodeView(int32_t kind);
    // The menu entry's action: brings forward or starts the program. False when it could not start.
    [[nodiscard]] bool openProgram();

    // Opens the file through the global file system, reads it as XML attributes under the root
    // element and lets the device restore itself. False when it cannot be opened or read.
    [[nodiscard]] static bool loadItem(const FPath& file, PLaunchDevice& device, const char* rootName);

    // The path text made into the program path (backslashes read as '/'; a text starting with '.'
    // is resolved against the program folder: "." skipped, ".." one folder up, other parts down).
    // True when that file exists.
    [[nodiscard]] bool resolvePath();
    // Against a given folder (a full path ending with '/' or not).
    [[nodiscard]] bool resolvePath(const char* programFolder);

    // Makes the devices of every item in the "Launch Items" folders of the program folder and of the
    // user's settings folder and adds them to the studio. Answers the number added.
    static int32_t installLaunchItems(PDeviceList& studio);
    // The same over the given folders (each the folder that may hold "Launch Items"); a null or
    // empty folder is skipped. Items are resolved against the program folder.
    static int32_t installLaunchItems(PDeviceList& studio, const char* programFolder, const char* settingsFolder);

    const CmString& getItemName() const { return m_itemName; }
    void setItemName(const char* text) { m_itemName.assign(text); }
    const CmString& getItemPath() const { return m_itemPath; }
    void setItemPath(const char* text) { m_itemPath.assign(text); }
    FNLaunchPath& getProgram() { return *m_program; }

private:
    static int32_t installFrom(PDeviceList& studio, const char* folder, const char* programFolder);

    CmString m_itemName;
    CmString m_itemPath;
    std::unique_ptr<FNLaunchPath> m_program;
};
