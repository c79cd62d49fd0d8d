// How the reader opens a picture file: one file of this platform's calls, chosen by the
// build (pcx_open_posix.cpp, pcx_open_windows.cpp).
#pragma once

#include <cstdio>

#include "image/pcx.h"

// Opens fileName for reading as a stream when it names a regular file. Anything else (a
// directory, a FIFO, a device) is refused without waiting on it: a plain open of a FIFO
// blocks until a writer comes. On failure returns null with *why PCX_CANNOT_OPEN or
// PCX_NOT_REGULAR_FILE, and errno as the failing call set it.
std::FILE* PCX_OpenPicture(const char* fileName, PcxStatus* why);
