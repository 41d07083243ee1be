#pragma once

#include <windows.h>

// The effective DPI of a monitor; the system DPI where the per-monitor call is missing.
UINT MonitorDpi(HMONITOR monitor);
