#include "xUnitTime.h"
