// The one header through which the program reaches the operating system: the real
// Windows headers on Windows, our own layer everywhere else.
#pragma once

#ifdef _WIN32
#include <ddraw.h>
#include <windows.h>
#else
#include "platform/layer/ddraw_api.h"
#include "platform/layer/win32_api.h"
#endif
