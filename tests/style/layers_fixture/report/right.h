// Includes downwards and within the folder, which the check allows.
#pragma once
#include "kolvex/platform/types.h"
#include "kolvex/report/band.h"
#include <kolvex/filters/printers.h>
