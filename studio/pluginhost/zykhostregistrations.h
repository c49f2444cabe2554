#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FFileType;

namespace Orvantide {
class FUnknown;
}

// The file types of the plug-in host, registered with the file-type registry when the program
// starts: plug-in modules ("ZYK3 Plug-In", *.zyk3), presets ("ZYK3 Preset", *.zykpreset) and
// parameter XML files ("ZYK XML File" *.xml, "ZYK Parameter XML" *.zykxml).
const FFileType& getPlugInFileType();
const FFileType& getPresetFileType();
const FFileType& getXmlFileType();
const FFileType& getParameterXmlFileType();

// The folders searched for plug-in modules: the folder "ZYK3" beside the program, then the user's
// configured plug-in folders, each only when it exists. Nothing is created: a folder made here
// would be one more place code is loaded from. The scanner skips files others can write. Answers
// the number of folders appended.
int32_t collectModuleFolders(std::vector<std::string>& list, const std::vector<std::string>& userFolders);
// The folders searched for parameter XML files: "ZYK XMLs" in the user's data folder and beside the
// program, each when it exists. Answers the number appended.
int32_t collectXmlFolders(std::vector<std::string>& list);

// The older-interface plug-in manager service does not exist here: always null.
Orvantide::FUnknown* findHostService();
