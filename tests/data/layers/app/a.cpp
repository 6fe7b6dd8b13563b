#include "vxA.h"
#include "window/w.h"
