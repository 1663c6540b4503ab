// The start-up table of the engine areas' internal calls: one registrar per row of the scripting
// interface's table, each beside its binding in the area's file; and the table's manifest.
#include <string>
#include <vector>

#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

#define QUARN_ICALL_AREA_DECLARATIONS(AreaName, Rows) Rows(QUARN_DECLARE_ICALL_REGISTRAR)
QUARN_ICALL_ENGINE_AREAS(QUARN_ICALL_AREA_DECLARATIONS)
#undef QUARN_ICALL_AREA_DECLARATIONS

void BindingSignature::Register(const char* scriptName, const void* function)
{
    // Registered without the argument list; the script side asks with it and falls back to this.
    const char* parenthesis = scriptName;
    while (*parenthesis != '\0' && *parenthesis != '(')
        ++parenthesis;
    mono_add_internal_call(std::string(scriptName, parenthesis).c_str(), function);
}

void RegisterEngineInternalCalls()
{
#define QUARN_ICALL_CALL_REGISTRAR(Slot, Name, Native, Result, Arguments) Register_QuarnEngine_##Slot();
#define QUARN_ICALL_AREA_REGISTRARS(AreaName, Rows) Rows(QUARN_ICALL_CALL_REGISTRAR)
    QUARN_ICALL_ENGINE_AREAS(QUARN_ICALL_AREA_REGISTRARS)
#undef QUARN_ICALL_AREA_REGISTRARS
#undef QUARN_ICALL_CALL_REGISTRAR
}

const InternalCallRow* GetInternalCallRows(size_t& count)
{
#define QUARN_ICALL_ROW(Slot, Name, Native, Result, Arguments) {kArea, Name},
#define QUARN_ICALL_AREA_ROWS(AreaName, Rows)                  \
    {                                                          \
        static constexpr const char* kArea = AreaName;         \
        static const InternalCallRow area[] = {Rows(QUARN_ICALL_ROW)}; \
        for (const InternalCallRow& row : area)                \
            rows.push_back(row);                               \
    }
    static const std::vector<InternalCallRow> s_Rows = [] {
        std::vector<InternalCallRow> rows;
        QUARN_ICALL_AREAS(QUARN_ICALL_AREA_ROWS)
        return rows;
    }();
#undef QUARN_ICALL_AREA_ROWS
#undef QUARN_ICALL_ROW
    count = s_Rows.size();
    return s_Rows.data();
}
