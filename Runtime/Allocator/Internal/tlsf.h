// Two-level segregated-fit heap over memory the caller provides.
//
// The control structure sits at the start of the memory handed to tlsf_create; the rest is one pool.
// Block sizes are multiples of the pointer size (a free block holds two free-list links), 32
// second-level classes per first-level class, requests of 2^30 bytes or more fail. Not thread-safe:
// the owning allocator locks around it.
#pragma once

#include <cstddef>

typedef void* tlsf_t;

// Sizes of the layout, for callers that size pools and tests that check the limits.
size_t tlsf_block_size_min();        // smallest block the heap hands out
size_t tlsf_block_size_max();        // requests must stay below this
size_t tlsf_alloc_overhead();        // bytes a used block spends in front of the caller's memory
size_t tlsf_pool_size_min();         // smallest memory tlsf_create accepts
size_t tlsf_pool_size_max();         // largest memory tlsf_create accepts

// Makes a heap over [mem, mem + bytes). mem must be aligned to the pointer size. Prints the accepted
// range to the console and returns null when bytes is outside it.
tlsf_t tlsf_create(void* mem, size_t bytes);
void tlsf_destroy(tlsf_t tlsf);

void* tlsf_malloc(tlsf_t tlsf, size_t bytes);
void tlsf_free(tlsf_t tlsf, void* ptr);
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t bytes);
size_t tlsf_block_size(const void* ptr);

// Returns the number of broken invariants found (0 for a sound heap).
int tlsf_check_heap(tlsf_t tlsf);

typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);
// Visits every block of the pool in address order; returns the number of broken block links.
int tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);
