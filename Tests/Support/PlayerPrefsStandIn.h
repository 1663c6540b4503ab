#pragma once
// The in-memory player preference store of the tests (link QuarnTestPlayerPrefs).

void ClearPlayerPrefsStandIn();
