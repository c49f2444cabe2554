#pragma once

#include <string>

class CmObject;
class FAttributes;
class FStream;

// Settings files: attribute trees in their XML form, named by the caller and given the extension of
// the "Orvantide XML File" type. They are written to the user settings folder and read from there,
// else from the program folder (where the program ships its defaults).
//
// A save never leaves a half-written file behind: the new content goes to a temporary file that is
// synced and then renamed over the target, and the previous file is kept as "<name>_old.xml" until
// the new one is in place. Any failed write, sync, close or rename makes the save answer false and
// leaves the previous file as it was.
//
// Called on the user-interface thread (a save may ask the user).

// Reads a document with the root name from the stream and lets the object restore itself from it.
[[nodiscard]] bool restoreObjectFromXml(FStream& stream, const char* rootName, CmObject* object);

[[nodiscard]] bool loadSettingsFile(const char* fileName, const char* rootName, CmObject* object);
[[nodiscard]] bool loadSettingsAttributes(const char* fileName, const char* rootName,
                                          FAttributes& attributes);

// With ask set and the file present, the user is asked whether to replace it; any answer but
// "Replace" ends the save with false and writes nothing.
[[nodiscard]] bool saveSettingsFile(const char* fileName, const char* rootName, CmObject* object, bool ask);
[[nodiscard]] bool saveSettingsAttributes(const char* fileName, const char* rootName,
                                          const FAttributes& attributes, bool ask);

// Both act on the file in the user settings folder.
bool settingsFileExists(const char* fileName);
bool deleteSettingsFile(const char* fileName);

// Where the program keeps the user's settings: $XDG_CONFIG_HOME/<company>/<product> ("Orvantide/...").
std::string userSettingsFolder();
// The full path of a settings file in the user settings folder, extension added.
std::string settingsFilePath(const char* fileName);
