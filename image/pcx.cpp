#include "image/pcx.h"
