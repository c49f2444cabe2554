#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FSkinNode;
class FTagNode;
class FXmlWriter;
class IController;

// Writes a node and its subtree as XML: a comment as one comment line (nothing when blank), else the
// element of the node's kind with the attributes writeAttributes gives, the content text as lines of
// character data, the children, the end tag. False when a write fails or the tree is deeper than FTagNode::kMaxDepth (nothing more is
// written then).
[[nodiscard]] bool writeDescriptionNode(FXmlWriter& writer, const FTagNode& node);

// Reads a description document into the sections of the root (merging with what it holds), with the
// tree's node classes. Elements placed as the reader's rules say; `sectionMask` is the reader's
// section mask. False and the error with its line ("Unexpected Tag! (Line 3)") when the document is
// refused; the root then holds nothing of it.
[[nodiscard]] bool readDescriptionTree(const char* text, size_t length, FSkinNode& root, std::string* error = nullptr,
                                       IController* controller = nullptr, uint32_t sectionMask = 0xFF);
