/*
 * Holds the single definition of both shared buffer pointers, null until assigned.
 */
#include "display/settings.h"

unsigned char* g_frameBuffer = nullptr;
std::uint32_t* g_stagingBuffer = nullptr;
