// Process-wide globals of the program (declared in dirassist.h).
#include "dirassist.h"
