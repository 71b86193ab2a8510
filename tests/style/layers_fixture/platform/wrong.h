// A planted include against the layer order: the platform layer must not see the report engine.
#pragma once
#include "kolvex/platform/types.h"
#include "kolvex/report/report.h"
