// The shell's window: the main window, the active flag and the window procedure.
#pragma once

#include "platform/platform.h"

// The main window; null until WIN_Init creates it, and null if creation failed.
extern HWND g_mainWindow;
// wParam of the latest WM_ACTIVATEAPP, kept as it came; non-zero while the program is
// the active application. Only WIN_WndProc writes it.
extern WPARAM g_active;

// Registers the window class and creates, shows and focuses the main window.
// 1 on success, 0 when the class or the window could not be made (no message shown).
int WIN_Init(HINSTANCE instance, int showCommand);

// The procedure of the main window's class.
LRESULT CALLBACK WIN_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
