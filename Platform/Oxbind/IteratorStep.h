// The common step of an iterator coroutine's enumerator inline, for the engine's coroutine steps (the
// rest of the step: oxbind_iterator_finish_move_next in OxbindApi.h).
#pragma once

#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/OxbindApi.h"

// Resumes the body of the enumerator (oxbind_object_is_iterator) and answers true where it stopped at
// a yield of null with nothing thrown. After false, oxbind_iterator_finish_move_next completes MoveNext.
inline bool oxbind_iterator_move_next_to_null(OxbindObject* iterator)
{
    return static_cast<Oxbind::CoroutineIterator*>(static_cast<System::Object*>(iterator))->AdvanceToNull();
}
