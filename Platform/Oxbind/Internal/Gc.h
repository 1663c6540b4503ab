// The collector's interface, with thread support. Only the run time's own sources include it:
// everything else reaches the collector through the run time.
#pragma once

#ifndef GC_THREADS
#define GC_THREADS 1
#endif
#ifndef GC_NO_THREAD_REDIRECTS
#define GC_NO_THREAD_REDIRECTS 1
#endif
#include <gc/gc.h>
#include <gc/gc_mark.h>
