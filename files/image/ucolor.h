#pragma once

// The bitmap code uses the foundation's geometry and colour types.
#include "foundation/graphics/ucolor.h"
