#pragma once

// The catalogue of engine classes by id, name, super class and abstract flag, so that tests can
// register any set of them, also classes this game never registers. Classes the engine implements
// register through their own RegisterClass_<Name>() entries; the others are stubs: concrete objects
// derived from the nearest implemented ancestor, whose class id is the catalogue's.

#include <vector>

struct CatalogueClass
{
    int classID;
    const char* name;
    int superClassID;
    bool isAbstract;
    // Registered by the game (directly or as a super class of a registered class).
    bool registeredInGame;
};

const std::vector<CatalogueClass>& GetClassCatalogue();
const CatalogueClass* FindCatalogueClass(int classID);

// Every catalogue id, ascending.
std::vector<int> AllCatalogueClassIDs();
// The classes the game's registration list names (the game's classes minus the three that are only
// registered as super classes: Object, GlobalGameManager and GUIElement).
std::vector<int> GameClassIDs();

// Leaves the registration callbacks of each listed class, as the generated registration list does:
// the engine's own entry for implemented classes, a stub registration for the others. Object is
// never listed with a callback: it registers as every chain's root.
void RegisterCatalogueClasses(const std::vector<int>& classIDs);

// Registers one class (its super classes first) directly, without leaving callbacks.
void RegisterCatalogueClassNow(int classID);

// Whether the engine implements the class (it is not a stub).
bool IsImplementedClass(int classID);
