#pragma once
// Atomic operations on 32-bit counters. Every operation is a full barrier: nothing before it in
// program order may be seen after it, nothing after it before it.

inline int AtomicAdd(volatile int* value, int amount)
{
    return __atomic_add_fetch(value, amount, __ATOMIC_SEQ_CST);
}

inline int AtomicIncrement(volatile int* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

inline int AtomicDecrement(volatile int* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

// Stores newValue when *value equals expected; answers whether it did.
inline bool AtomicCompareExchange(volatile int* value, int newValue, int expected)
{
    return __atomic_compare_exchange_n(value, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

inline int AtomicExchange(volatile int* value, int newValue)
{
    return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}

// Plain reads and writes of a value that other threads change with the operations above.
inline int AtomicLoad(const volatile int* value)
{
    return __atomic_load_n(value, __ATOMIC_SEQ_CST);
}

inline void AtomicStore(volatile int* value, int newValue)
{
    __atomic_store_n(value, newValue, __ATOMIC_SEQ_CST);
}

inline void FullMemoryBarrier()
{
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}
