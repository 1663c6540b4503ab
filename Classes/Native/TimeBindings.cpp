// QuarnEngine.Time (the time manager's frame values and scale), QuarnEngine.Random (the script random
// generator, which lives here) and QuarnEngine.PlayerPrefs (integers and strings by key).
#include <ctime>

#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/ScriptingRandom.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
// The seed is the wall clock in whole seconds, cut to 32 bits, so two runs started within the same
// second draw the same sequence until something reseeds the generator.
ScriptingRand MakeSeededRand()
{
    ScriptingRand rand;
    rand.SetSeed(static_cast<uint32_t>(std::time(nullptr)));
    return rand;
}
// One generator serves the bindings below and everyone who calls GetScriptingRand, so a draw or a
// reseed by one shifts what the others get next.
ScriptingRand gScriptingRand = MakeSeededRand();
} // namespace

ScriptingRand& GetScriptingRand()
{
    return gScriptingRand;
}

// The low 23 bits, scaled by 2^-23, give f from 0 to just under 1. The weight f belongs to min, so
// f = 0 returns max exactly: with min 0 and max 10, f = 0.25 gives 7.5.
float RangedRandom(ScriptingRand& rand, float min, float max)
{
    const float f = static_cast<float>(rand.Get() & 0x007FFFFFu) * 1.1920930e-07f;
    const float a = f * min;
    const float b = (1.0f - f) * max;
    return a + b;
}

// The first bound can come up and the second cannot, in either order: 3 and 7 give 3 to 6, while 7
// and 3 give 7 down to 4. Equal bounds return min without a draw, so the sequence does not
// advance.
int32_t RangedRandom(ScriptingRand& rand, int32_t min, int32_t max)
{
    if (min < max)
    {
        // Unsigned arithmetic keeps wide spans from overflowing: from -2147483648 to 2147483647
        // the range is 4294967295, which no int32_t can hold.
        const uint32_t range = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + rand.Get() % range);
    }
    if (min > max)
    {
        const uint32_t range = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
        return static_cast<int32_t>(static_cast<uint32_t>(min) - rand.Get() % range);
    }
    return min;
}

namespace
{
float Time_Get_Custom_PropTime()
{
    // A float near 16384 seconds moves in steps of about 0.002, so long sessions read coarser
    // times.
    return static_cast<float>(GetTimeManager().GetCurTime());
}

float Time_Get_Custom_PropDeltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float Time_Get_Custom_PropUnscaledTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledTime());
}

float Time_Get_Custom_PropUnscaledDeltaTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledDeltaTime());
}

// 0 to 100; the time manager logs anything else and keeps the old scale.
void Time_Set_Custom_PropTimeScale(float scale)
{
    GetTimeManager().SetTimeScale(scale);
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    return static_cast<float>(GetTimeManager().GetRealtime());
}

float Random_CUSTOM_Range(float min, float max)
{
    return RangedRandom(gScriptingRand, min, max);
}

int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    return RangedRandom(gScriptingRand, min, max);
}

bool PlayerPrefs_CUSTOM_TrySetInt(ICallString key, int value)
{
    return PlayerPrefs::SetInt(key.AsUTF8(), value);
}

bool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value)
{
    return PlayerPrefs::SetString(key.AsUTF8(), value.AsUTF8());
}

int PlayerPrefs_CUSTOM_GetInt(ICallString key, int defaultValue)
{
    return PlayerPrefs::GetInt(key.AsUTF8(), defaultValue);
}

// Never null: a new string of the UTF-8 bytes, zeros included.
ScriptingString* PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue)
{
    const std::string value = PlayerPrefs::GetString(key.AsUTF8(), defaultValue.AsUTF8());
    return scripting_string_new(value.data(), static_cast<unsigned>(value.size()));
}
} // namespace

QUARN_ICALLS_TIME(QUARN_DEFINE_ICALL_REGISTRAR)
