#pragma once
#include "model/base/n.h"
