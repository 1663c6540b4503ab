#pragma once

// The audio module: the object behind IAudio and the module's registration.

struct ClassRegistrationContext;
class IAudio;

IAudio* CreateAudioModule();
void RegisterAudioClasses(ClassRegistrationContext& context);
void RegisterAudioICallModule();
