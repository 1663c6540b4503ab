#pragma once

// Six slots of plain callbacks. A full array ignores further registrations.

class CallbackArray
{
public:
    typedef void (*FunctionType)();

    enum { kMaxCallbacks = 6 };

    constexpr CallbackArray() = default;

    // The first empty slot takes the function; the same function registered twice takes two slots.
    void Register(FunctionType function)
    {
        for (FunctionType& slot : m_Callbacks)
        {
            if (slot == nullptr)
            {
                slot = function;
                return;
            }
        }
    }

    // Clears every slot holding the function.
    void Unregister(FunctionType function)
    {
        for (FunctionType& slot : m_Callbacks)
            if (slot == function)
                slot = nullptr;
    }

    void Invoke() const
    {
        for (FunctionType slot : m_Callbacks)
            if (slot != nullptr)
                slot();
    }

    FunctionType GetCallback(int slot) const { return m_Callbacks[slot]; }

private:
    FunctionType m_Callbacks[kMaxCallbacks] = {};
};
