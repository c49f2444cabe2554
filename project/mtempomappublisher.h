#pragma once

#include "project/msnapshotpublisher.h"
#include "project/mtempomap.h"

// The tempo maps of one tempo track, handed to converting threads (see MSnapshotPublisher).
using MTempoMapPublisher = MSnapshotPublisher<MTempoMap>;
