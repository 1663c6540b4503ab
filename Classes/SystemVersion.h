#pragma once
// Operating-system version flags, set once at start-up from the device's system version
// (numeric comparison: "8.1.3" is 8.1 or newer and older than 8.2; "10.0" is newer than all).

extern bool _ios42orNewer, _ios43orNewer, _ios50orNewer, _ios60orNewer, _ios70orNewer, _ios80orNewer, _ios81orNewer, _ios82orNewer;

void QuarnInitSystemVersionFlags();
