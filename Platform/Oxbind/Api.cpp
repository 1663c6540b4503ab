// The oxbind_* operations over the records, objects, strings and arrays.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/Internal/Unicode.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

namespace
{
// Passes over handles that have no target. The subclass test also covers base classes and
// interfaces, so asking for a base attribute class finds attributes derived from it.
bool HasAttribute(const std::vector<uint32_t>& attributes, TypeInfo* attributeClass)
{
    for (uint32_t handle : attributes)
        if (System::Object* a = HandleTarget(handle); a != nullptr && IsSubclassOf(a->GetClass(), attributeClass, true))
            return true;
    return false;
}

// The caller's iterator holds the next index disguised as a pointer, not an address. It must start
// as null: for three items the calls return items 0, 1 and 2 and leave 1, 2 and 3 behind. At the
// end the iterator stays put, so further calls keep returning null.
template <class T>
T* Iterate(const std::vector<T*>& items, void** iterator)
{
    size_t index = reinterpret_cast<size_t>(*iterator);
    if (index >= items.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(index + 1);
    return items[index];
}

// The kinds whose values are stored inline in a field; fields of other kinds hold a pointer.
bool IsValueKind(const TypeInfo* k)
{
    return k->kind == ClassKind::Struct || k->kind == ClassKind::Enum || k->kind == ClassKind::Primitive;
}

// The byte count for all four field copies below. A struct with a valueSize of 12 gives 12, while
// a class reference, or the same struct by reference, gives the size of a pointer.
size_t FieldBytes(const FieldInfo* f)
{
    return IsValueKind(f->type->klass) && !f->type->byref ? static_cast<size_t>(f->type->klass->valueSize) : sizeof(void*);
}

// The copy comes from malloc and belongs to the caller, who releases it with free. The extra byte
// carries the terminating zero.
char* Duplicate(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}
} // namespace

// --- Classes ------------------------------------------------------------------------------------

TypeInfo* oxbind_class_from_name(OxbindImage* image, const char* namespaze, const char* name)
{
    // Without an image the answer is null; no other image is searched.
    return image != nullptr ? FindClassInImage(image, namespaze, name) : nullptr;
}

// Points into the record's own string, so the caller must not free it, unlike the names returned
// by oxbind_type_get_name.
const char* oxbind_class_get_name(TypeInfo* klass) { return klass->name.c_str(); }
const char* oxbind_class_get_namespace(TypeInfo* klass) { return klass->namespaze.c_str(); }

const char* oxbind_class_get_assemblyname(TypeInfo* klass)
{
    // A class without an image gives an empty string, not null, so the result can be used as text
    // directly.
    return klass->image != nullptr ? klass->image->name.c_str() : "";
}

OxbindImage* oxbind_class_get_image(TypeInfo* klass) { return klass->image; }
TypeInfo* oxbind_class_get_parent(TypeInfo* klass) { return klass->parent; }
// The flags are complete once the class is bound (`Abstract()` sets one there).
uint32_t oxbind_class_get_flags(TypeInfo* klass)
{
    Initialized(klass);
    return klass->flags;
}
// The address of a member of the record, not a new object: repeated calls give the same pointer,
// and it is not the caller's to free.
OxbindType* oxbind_class_get_type(TypeInfo* klass) { return &klass->byval; }
TypeInfo* oxbind_class_from_type(OxbindType* type) { return type->klass; }

TypeInfo* oxbind_class_from_system_type(OxbindObject* systemType)
{
    // The cast is unchecked: apart from null, the object passed must be a System::Type.
    return systemType != nullptr ? static_cast<System::Type*>(systemType)->Class() : nullptr;
}

TypeInfo* oxbind_class_get_element_class(TypeInfo* klass) { return klass->elementClass; }
int oxbind_class_get_rank(TypeInfo* klass) { return klass->rank; }
// True for enums and primitives as well as structs.
bool oxbind_class_is_valuetype(TypeInfo* klass) { return IsValueKind(klass); }
bool oxbind_class_is_enum(TypeInfo* klass) { return klass->kind == ClassKind::Enum; }
bool oxbind_class_is_abstract(TypeInfo* klass)
{
    Initialized(klass);
    return (klass->flags & kTypeAbstract) != 0;
}
bool oxbind_class_is_interface(TypeInfo* klass) { return klass->kind == ClassKind::Interface; }
bool oxbind_class_is_generic(TypeInfo* klass) { return klass->isGenericDefinition; }
// True for an instance made from a generic definition, whereas the call above is true for the
// definition itself.
bool oxbind_class_is_inflated(TypeInfo* klass) { return klass->genericDefinition != nullptr; }

bool oxbind_class_is_subclass_of(TypeInfo* klass, TypeInfo* base, bool checkInterfaces)
{
    return IsSubclassOf(klass, base, checkInterfaces);
}

int32_t oxbind_class_instance_size(TypeInfo* klass) { return klass->instanceSize; }
int32_t oxbind_class_value_size(TypeInfo* klass) { return klass->valueSize; }
int32_t oxbind_class_array_element_size(TypeInfo* klass) { return klass->arrayElementSize; }
TypeInfo* oxbind_class_enum_basetype(TypeInfo* klass) { return klass->enumBase; }

bool oxbind_class_has_attribute(TypeInfo* klass, TypeInfo* attributeClass)
{
    // The attribute list is read only after the class has been initialized; the member walks below
    // keep the same order.
    Initialized(klass);
    return HasAttribute(klass->attributes, attributeClass);
}

// Follows the same iterator protocol as Iterate, but walks by hand because the list holds handles
// that must be turned into objects.
OxbindObject* oxbind_class_get_attributes(TypeInfo* klass, void** iterator)
{
    Initialized(klass);
    size_t index = reinterpret_cast<size_t>(*iterator);
    if (index >= klass->attributes.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(index + 1);
    return HandleTarget(klass->attributes[index]);
}

// Walks this class's own list and does not go on to the parent; a caller wanting inherited methods
// repeats the walk over oxbind_class_get_parent.
MethodInfo* oxbind_class_get_methods(TypeInfo* klass, void** iterator)
{
    Initialized(klass);
    return Iterate(klass->methods, iterator);
}

FieldInfo* oxbind_class_get_fields(TypeInfo* klass, void** iterator)
{
    Initialized(klass);
    return Iterate(klass->fields, iterator);
}

TypeInfo* oxbind_class_get_interfaces(TypeInfo* klass, void** iterator)
{
    Initialized(klass);
    size_t index = reinterpret_cast<size_t>(*iterator);
    if (index >= klass->interfaces.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(index + 1);
    // An entry also carries the methods that implement the interface; only the interface's class
    // is handed out here.
    return klass->interfaces[index].interfaceClass;
}

// Searches from the class up to its root, so a field declared in a derived class hides one of the
// same name in a base. Each level is initialized before its list is read.
FieldInfo* oxbind_class_get_field_from_name(TypeInfo* klass, const char* name)
{
    for (TypeInfo* k = klass; k != nullptr; k = k->parent)
    {
        Initialized(k);
        for (FieldInfo* f : k->fields)
            if (f->name == name)
                return f;
    }
    return nullptr;
}

// A negative parameterCount accepts any number of parameters. The nearest class wins, and within a
// class the first match in list order, so overloads with the same name and count cannot be told
// apart here: asking for one parameter skips a two-parameter overload, but not a one-parameter one
// of another type.
MethodInfo* oxbind_class_get_method_from_name(TypeInfo* klass, const char* name, int parameterCount)
{
    for (TypeInfo* k = klass; k != nullptr; k = k->parent)
    {
        Initialized(k);
        for (MethodInfo* m : k->methods)
            if (m->name == name && (parameterCount < 0 || static_cast<int>(m->parameters.size()) == parameterCount))
                return m;
    }
    return nullptr;
}

// --- Methods ------------------------------------------------------------------------------------

const char* oxbind_method_get_name(MethodInfo* method) { return method->name.c_str(); }
TypeInfo* oxbind_method_get_class(MethodInfo* method) { return method->klass; }
uint32_t oxbind_method_get_flags(MethodInfo* method) { return method->flags; }
int oxbind_method_get_param_count(MethodInfo* method) { return static_cast<int>(method->parameters.size()); }

OxbindType* oxbind_method_get_param(MethodInfo* method, int index)
{
    if (index < 0 || index >= static_cast<int>(method->parameters.size()))
        return nullptr;
    return const_cast<OxbindType*>(method->parameters[static_cast<size_t>(index)]);
}

OxbindType* oxbind_method_get_return_type(MethodInfo* method) { return const_cast<OxbindType*>(method->returnType); }
// There is no instance flag; a method is an instance method when the static bit is absent.
bool oxbind_method_is_instance(MethodInfo* method) { return (method->flags & kMethodStatic) == 0; }
bool oxbind_method_is_generic(MethodInfo* method) { return method->isGeneric; }
bool oxbind_method_is_inflated(MethodInfo* method) { return method->isInflated; }

bool oxbind_method_has_attribute(MethodInfo* method, TypeInfo* attributeClass)
{
    return HasAttribute(method->attributes, attributeClass);
}

bool oxbind_method_parameter_has_attribute(MethodInfo* method, int index, TypeInfo* attributeClass)
{
    // One flat list of (parameter index, handle) pairs serves the whole method. A parameter may
    // occur several times, so a pair that does not match must not end the search. The handle is
    // wrapped in a one-element list to reuse HasAttribute.
    for (const auto& [parameter, handle] : method->parameterAttributes)
        if (parameter == index && HasAttribute({handle}, attributeClass))
            return true;
    return false;
}

// Finds the method that a call on this object would really run. The object must not be null, as
// its class is read at once. The result is null when the class does not implement the method's
// interface or does not derive from its class.
MethodInfo* oxbind_object_get_virtual_method(OxbindObject* object, MethodInfo* method)
{
    TypeInfo* klass = AsObject(object)->GetClass();
    if (method->klass->kind == ClassKind::Interface)
    {
        // An interface method's slot counts within that interface, so it indexes the entry's
        // method list and not the class's vtable.
        const InterfaceEntry* e = FindInterface(klass, method->klass);
        if (e == nullptr || method->slot < 0 || method->slot >= static_cast<int32_t>(e->methods.size()))
            return nullptr;
        return e->methods[static_cast<size_t>(method->slot)];
    }
    // A method that is not virtual cannot be overridden, so it is its own answer, and the object's
    // class is not compared with it.
    if ((method->flags & kMethodVirtual) == 0 || method->slot < 0)
        return method;
    Initialized(klass);
    // A slot number has meaning only in classes derived from the one that declared it. For a base
    // method in slot 3, entry 3 of the derived vtable holds the override, or the inherited method;
    // in an unrelated class it would be some other method.
    if (!IsSubclassOf(klass, method->klass, false) || method->slot >= static_cast<int32_t>(klass->vtable.size()))
        return nullptr;
    return klass->vtable[static_cast<size_t>(method->slot)];
}

// --- Fields and types ---------------------------------------------------------------------------

const char* oxbind_field_get_name(FieldInfo* field) { return field->name.c_str(); }
uint32_t oxbind_field_get_flags(FieldInfo* field) { return field->flags; }
TypeInfo* oxbind_field_get_parent(FieldInfo* field) { return field->parent; }
int32_t oxbind_field_get_offset(FieldInfo* field) { return field->offset; }
OxbindType* oxbind_field_get_type(FieldInfo* field) { return const_cast<OxbindType*>(field->type); }

bool oxbind_field_has_attribute(FieldInfo* field, TypeInfo* attributeClass)
{
    return HasAttribute(field->attributes, attributeClass);
}

// The offset counts from the start of the object, header included, so a pointer from
// oxbind_object_unbox must not be passed here. `value` needs room for the whole field: the value
// itself for inline kinds, one pointer for references.
void oxbind_field_get_value(OxbindObject* object, FieldInfo* field, void* value)
{
    std::memcpy(value, reinterpret_cast<char*>(object) + field->offset, FieldBytes(field));
}

// For a reference field `value` is the address of a variable holding the reference, not the
// reference itself, since the pointer's bytes are what gets copied.
void oxbind_field_set_value(OxbindObject* object, FieldInfo* field, const void* value)
{
    std::memcpy(reinterpret_cast<char*>(object) + field->offset, value, FieldBytes(field));
}

void oxbind_field_static_get_value(FieldInfo* field, void* value)
{
    // A field without static storage leaves `value` untouched and reports nothing, so the caller
    // should give it a starting value.
    if (field->staticAddress != nullptr)
        std::memcpy(value, field->staticAddress, FieldBytes(field));
}

void oxbind_field_static_set_value(FieldInfo* field, const void* value)
{
    if (field->staticAddress != nullptr)
        std::memcpy(field->staticAddress, value, FieldBytes(field));
}

int oxbind_type_get_type(OxbindType* type) { return type->elementType; }
bool oxbind_type_is_byref(OxbindType* type) { return type->byref; }

// Goes down one level only: an array of int arrays gives the int array class, and a type that is
// not an array gives its own class.
TypeInfo* oxbind_type_get_class_or_element_class(OxbindType* type)
{
    return type->klass->kind == ClassKind::Array ? type->klass->elementClass : type->klass;
}

// A type by reference gets a trailing ampersand, so "Game.Point" becomes "Game.Point&". The caller
// frees the result.
char* oxbind_type_get_name(OxbindType* type)
{
    return Duplicate(type->klass->fullName + (type->byref ? "&" : ""));
}

OxbindObject* oxbind_type_get_object(OxbindType* type)
{
    return TypeObjectOf(type);
}

// --- Objects ------------------------------------------------------------------------------------

TypeInfo* oxbind_object_get_class(OxbindObject* object) { return AsObject(object)->GetClass(); }

// Hands back the same pointer when the test holds; null stands both for a null object and for one
// of another type.
OxbindObject* oxbind_object_isinst(OxbindObject* object, TypeInfo* klass)
{
    return object != nullptr && IsInstance(AsObject(object), klass) ? object : nullptr;
}

OxbindObject* oxbind_value_box(TypeInfo* klass, const void* value) { return BoxValue(klass, value); }
// Gives the address just past the header, inside the object and not a copy, so writing through it
// changes the boxed value. The object's type is not checked.
void* oxbind_object_unbox(OxbindObject* object) { return reinterpret_cast<char*>(object) + kObjectHeaderSize; }
int32_t oxbind_object_header_size() { return kObjectHeaderSize; }

// --- Strings ------------------------------------------------------------------------------------

OxbindString* oxbind_string_new(const char* utf8) { return NewStringUtf8(utf8, std::strlen(utf8)); }
// The form to use when the text may be null; oxbind_string_new measures its argument with strlen
// and needs a real string.
OxbindString* oxbind_string_new_wrapper(const char* utf8) { return utf8 != nullptr ? oxbind_string_new(utf8) : nullptr; }
// The length is in bytes, not characters, so text with accents needs more than one per letter.
OxbindString* oxbind_string_new_len(const char* utf8, uint32_t byteCount) { return NewStringUtf8(utf8, byteCount); }
OxbindString* oxbind_string_new_utf16(const char16_t* units, int32_t count) { return NewStringUtf16(units, count); }
int32_t oxbind_string_length(OxbindString* string) { return string->get_Length(); }
// Points at the string's own characters with const cast away, so a write would change the string
// for everyone who holds it.
char16_t* oxbind_string_chars(OxbindString* string) { return const_cast<char16_t*>(string->Chars()); }

char* oxbind_string_to_utf8(OxbindString* string)
{
    // ToUTF8's result ends with this statement, so the bytes are copied to memory the caller keeps
    // and later frees.
    return Duplicate(string->ToUTF8());
}

// --- Arrays -------------------------------------------------------------------------------------

OxbindArray* oxbind_array_new(TypeInfo* elementClass, uintptr_t length)
{
    // Array lengths are signed 32-bit. A length of 0x80000000 would turn negative in the cast
    // below, so anything above 0x7fffffff is reported as a failed allocation.
    if (length > 0x7fffffffu)
        throw std::bad_alloc();
    return NewArray(elementClass, static_cast<int32_t>(length));
}

TypeInfo* oxbind_array_class_get(TypeInfo* elementClass, uint32_t rank)
{
    // Only one-dimensional arrays exist here; any other rank, 0 included, gives null.
    return rank == 1 ? ArrayClassOf(elementClass) : nullptr;
}

uintptr_t oxbind_array_length(OxbindArray* array) { return static_cast<uintptr_t>(array->get_Length()); }
// Takes the array's class, whereas oxbind_class_array_element_size takes the element's class.
int32_t oxbind_array_element_size(TypeInfo* arrayClass) { return arrayClass->elementClass->arrayElementSize; }

// Plain address arithmetic with no bounds check: `index` must be below the array's length and
// `size` must be the array's element size. With size 4, index 3 lies 12 bytes past the first
// element.
char* oxbind_array_addr_with_size(OxbindArray* array, int32_t size, uintptr_t index)
{
    return reinterpret_cast<char*>(array) + kArrayElementsOffset + static_cast<uintptr_t>(size) * index;
}

int32_t oxbind_array_elements_offset() { return kArrayElementsOffset; }

// --- Collection ---------------------------------------------------------------------------------

void oxbind_gc_collect(int)
{
    RequireAttachedThread(); // the collector must be able to stop and scan the calling thread
    GC_gcollect();
}
// Generation 0 is the only one, which is why oxbind_gc_collect ignores its argument.
int oxbind_gc_max_generation() { return 0; }
int64_t oxbind_gc_get_heap_size() { return static_cast<int64_t>(GC_get_heap_size()); }
// Counts everything allocated since the start, including memory already reclaimed, so unlike the
// heap size it does not fall after a collection.
int64_t oxbind_gc_get_total_allocated_bytes() { return static_cast<int64_t>(GC_get_total_bytes()); }
int oxbind_gc_invoke_finalizers() { return InvokeFinalizers(); }
