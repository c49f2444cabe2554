#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class MEditContext;
class MEvent;
class MMacroCommand;
class MRoot;
class MTransferMatrix;

// A time range of a whole project copied into a transfer matrix and pasted back, and the edit-context
// paths that address an object of the tree from its root. The tracks taking part are the global ones
// (tempo, signature, the marker track while outside the tree) followed by the root's tracks in order;
// each track's edit methods copy and paste their own content. User-interface thread.
class MProjectRange {
public:
    // Paste flag: only selected targets receive material, and no track is made.
    static constexpr int32_t kSelectedOnly = 0x1000;
    // Paste flag handed to a track made for the paste when the project had only its global tracks.
    static constexpr int32_t kIntoNewTrack = 0x80;

    // One row per track, an empty one where a track yields nothing; marked as a whole-project copy.
    // Null for a root without tracks or a range that is not finite.
    [[nodiscard]] static Orvantide::IPtr<MTransferMatrix>
    copyProjectRange(MRoot* root, double from, double to, int32_t flags, int32_t option);
    // The edits go into command (performed by the caller as one step). Rows pair one to one with the
    // tracks when the counts and classes agree; otherwise by class and name, making tracks for rows
    // left without a target unless kSelectedOnly is set. False only for missing arguments.
    static bool pasteProjectRange(MRoot* root, MMacroCommand* command, MTransferMatrix* matrix,
                                  double position, int32_t flags, int32_t option);
    // A live context of the event, else a chain of contexts from the root down to it; null for an
    // event outside the tree that is no global track, or one without content.
    [[nodiscard]] static Orvantide::IPtr<MEditContext> makeContextPath(MRoot* root, MEvent* event);
};
