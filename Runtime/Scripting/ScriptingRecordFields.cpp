/*
 * Checks that a script class declares the leading instance fields the engine expects and reports
 * where each one lies. The class's fields are walked in order beside the list of expected kinds,
 * and each match yields one offset. The first mismatch ends the walk with a logged error and
 * false. The vector kinds are compared with the manager's common classes, so the scripting manager
 * must exist before the call.
 */
#include "Runtime/Scripting/ScriptingRecordFields.h"

#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The run time's element types of the field kinds.
enum
{
    kElementBoolean = 0x02,
    kElementSingle = 0x0c,
    kElementValueType = 0x11,
    kElementClass = 0x12,
    kElementArray = 0x1d
};
const int kFieldStatic = 0x10;

bool FieldHasKind(ScriptingField* field, ScriptingRecordField kind, const CommonScriptingClasses& common)
{
    ScriptingType* type = scripting_field_get_type(field);
    if (type == nullptr)
        return false;
    const int element = scripting_type_get_type(type);
    switch (kind)
    {
    case ScriptingRecordField::kObject: return element == kElementClass;
    case ScriptingRecordField::kArray: return element == kElementArray;
    case ScriptingRecordField::kVector2:
        // All structs share the value type element, so the class is compared too. For kObject any
        // class reference passes; which class it is goes unchecked.
        return element == kElementValueType && scripting_class_from_type(type) == common.vector2;
    case ScriptingRecordField::kVector3:
        return element == kElementValueType && scripting_class_from_type(type) == common.vector3;
    case ScriptingRecordField::kSingle: return element == kElementSingle;
    case ScriptingRecordField::kBoolean: return element == kElementBoolean;
    }
    return false;
}
} // namespace

bool GetScriptingRecordFieldOffsets(ScriptingClass* klass, const ScriptingRecordField* kinds, int count, int* offsets)
{
    std::vector<ScriptingField*> fields;
    scripting_class_get_fields(klass, fields);
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    // Field offsets count the object header even for a value type. With a 16-byte header, a struct
    // field reported at 24 lies 8 bytes into the bare value.
    const int unboxed = scripting_class_is_valuetype(klass) ? oxbind_object_header_size() : 0;
    int found = 0;
    for (ScriptingField* field : fields)
    {
        // Fields after the first count ones are not looked at, so a script class may declare more.
        if (found == count)
            break;
        // A static field has no place in the instance, so it is skipped without using up an
        // expected kind.
        if ((scripting_field_get_flags(field) & kFieldStatic) != 0)
            continue;
        // Stopping here leaves found at the index of the failed kind. Offsets already written stay
        // in the array, so the caller must ignore them when the result is false.
        if (!FieldHasKind(field, kinds[found], common))
            break;
        offsets[found++] = scripting_field_get_offset(field) - unboxed;
    }
    if (found == count)
        return true;
    // The number counts from 1: if the second field is wrong, found is 1 and the message says
    // field 2. A class with too few fields ends here as well, naming the first one absent.
    ErrorString(Format("The script class %s does not declare the fields the engine fills (field %d differs)",
                       scripting_class_get_name(klass), found + 1));
    return false;
}
