// The program's shared header: the process-wide globals with their capacities,
// and the operations of the function library under func/.
#pragma once
#include <cstdint>

#include "pc/pc.h"
