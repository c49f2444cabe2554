// What the tests of the shipped skin share: the manifest's rows, the folders of the skin as the
// sources hold it and as the build makes it, and the skin read whole with its included files.

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FSkinNode;
class FTagNode;

namespace skinmanifest {

struct Row {
    std::string kind;
    std::string name;
    std::map<std::string, std::string> fields;
    int32_t line = 0;

    const std::string& field(const std::string& key) const;
    // A field's list, split at ",".
    std::vector<std::string> list(const std::string& key) const;
};

// The rows of resources/skinmanifest.txt; false with the first bad line in `error`.
bool readManifest(std::vector<Row>& rows, std::string& error);
const Row* findRow(const std::vector<Row>& rows, const std::string& kind, const std::string& name);

// resources/Skins/skin in the sources, and the folder the build makes beside the program.
std::string sourceSkinFolder();
std::string builtSkinFolder();

// Reads `folder`/skin.xml into the root with every file it includes, at most two levels below it,
// the way a skin is loaded (schemes go to a scratch look). False with the reader's error or the
// include that failed.
bool readSkinTree(const std::string& folder, FSkinNode& root, std::string& error);

// A stored path ("\" separated) as a file name under the skin's folder.
std::string fileOfPath(const std::string& stored);

// Every node of a kind under a node, depth first.
void collectKind(const FTagNode& node, int32_t kind, std::vector<FTagNode*>& out);

} // namespace skinmanifest
