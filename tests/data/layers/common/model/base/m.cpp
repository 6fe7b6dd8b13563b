#include <string>
#include "access/q.h"
