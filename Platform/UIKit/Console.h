#pragma once
// The device console of the stand-ins: one line on standard output for what the platform would show
// on the screen outside the game's view (a share sheet, the game service's views, another
// application opened by a URL), which nothing here draws.

void UIConsoleLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
