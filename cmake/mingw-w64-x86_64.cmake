# Cross-compiles the program into a 64-bit Windows executable with Debian's
# g++-mingw-w64-x86-64. The result needs nothing beside the system's own DLLs:
# the C and C++ runtimes are linked in statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FFX_MINGW_TRIPLET x86_64-w64-mingw32)
# The -win32 variants use native Windows threads, so no pthread DLL is pulled in.
find_program(CMAKE_C_COMPILER NAMES ${FFX_MINGW_TRIPLET}-gcc-win32 ${FFX_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${FFX_MINGW_TRIPLET}-g++-win32 ${FFX_MINGW_TRIPLET}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${FFX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FFX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The 64-bit Windows ABI keeps the stack 16-byte aligned and GCC does not realign it for
# 32-byte vector spills, so an aligned AVX move to the stack can fault. The assembler turns
# every aligned vector move into its unaligned twin, which costs nothing on aligned data.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# One self-contained .exe: libgcc, libstdc++ and the rest of the runtime go inside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Every executable is a GUI program (-mwindows: WinMain, no console window). A target that
# wants a console, such as a test helper that prints, sets WIN32_EXECUTABLE OFF itself.
set(CMAKE_WIN32_EXECUTABLE ON)

# The system interfaces the program talks to, after the objects on every link line. The
# system's DirectDraw is not among them: the program's goes through our layer, which loads
# the system's itself; a program that calls it directly links ddraw on its own.
set(CMAKE_C_STANDARD_LIBRARIES "-ldxguid -lgdi32 -luser32 -lkernel32")
set(CMAKE_CXX_STANDARD_LIBRARIES "-ldxguid -lgdi32 -luser32 -lkernel32")
