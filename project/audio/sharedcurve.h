#pragma once

class MInterpolator;

// A curve handed to a stream that may share it instead of copying it: its owner promises that
// nobody edits it any more (a snapshot taken for one flattening pass). The stream fits its own copy
// when it first opens.
struct SharedCurve {
    MInterpolator* curve = nullptr;
};
