#pragma once
// The application shell's C functions that answer device facts (defined by the shell).

extern "C"
{
// UTF-8 texts owned by the shell; the system name and version may be null.
const char* QuarnDeviceModel();
const char* QuarnDeviceUniqueIdentifier();
const char* QuarnSystemName();
const char* QuarnSystemVersion();
int QuarnDeviceGeneration();
// Null-terminated list of font folders.
const char** QuarnFontDirs();
}
