#pragma once

#include "project/msignaturemap.h"
#include "project/msnapshotpublisher.h"

// The signature maps of one signature track, handed to converting threads (see MSnapshotPublisher).
using MSignatureMapPublisher = MSnapshotPublisher<MSignatureMap>;
