/*
 * Carries procedural materials from linking to uploaded textures through queues shared by the main
 * thread and one worker. A material without a handle enters the loading queue; the worker links
 * it, renders its outputs and passes the entry on for integration, where Update uploads the
 * buffers. Values set without a rebuild wait in the input queue. Each queue has its own mutex and
 * a count that can be read without it. The input mutex of ProceduralMaterial is taken before the
 * others and retaken on the same thread, so it has to be recursive.
 */
#include "Runtime/Graphics/SubstanceSystem.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

// Bounds the entries integrated by one Update. The count is tested after an entry is handled, so
// even 0 lets one through per call.
int SubstanceSystem::s_maximumSubstancePerFrame = 40;

namespace
{
SubstanceSystem* gSubstanceSystem = nullptr;

void SleepFor(double seconds)
{
    Thread::Sleep(seconds);
}

// An entry owns its output buffers until they are freed here. Clearing the map leaves no stale
// pointers, so a second call does nothing.
void FreeOutputs(SubstanceQueueEntry& entry)
{
    for (auto& output : entry.outputs)
        if (output.second.buffer)
            QUARN_FREE(kMemSubstance, output.second.buffer);
    entry.outputs.clear();
}

// Removes every entry of the material; returns how many went.
int RemoveEntries(std::list<SubstanceQueueEntry*>& queue, ProceduralMaterial* material)
{
    // The caller holds the queue's mutex and refreshes the queue's count afterwards.
    int removed = 0;
    for (auto it = queue.begin(); it != queue.end();)
    {
        if ((*it)->material == material)
        {
            FreeOutputs(**it);
            delete *it;
            it = queue.erase(it);
            ++removed;
        }
        else
            ++it;
    }
    return removed;
}
} // namespace

// Dereferences without a check, so CreateSubstanceSystem must have run; GetSubstanceSystemPtr
// gives null before that.
SubstanceSystem& GetSubstanceSystem()
{
    return *gSubstanceSystem;
}

SubstanceSystem* GetSubstanceSystemPtr()
{
    return gSubstanceSystem;
}

// Can be repeated: the instance is made once, and a later call with startWorker true adds the
// worker to a system created without one.
void CreateSubstanceSystem(bool startWorker)
{
    if (gSubstanceSystem == nullptr)
        gSubstanceSystem = new SubstanceSystem();
    if (startWorker)
        gSubstanceSystem->StartWorker();
}

void DestroySubstanceSystem()
{
    delete gSubstanceSystem;
    gSubstanceSystem = nullptr;
}

SubstanceSystem::SubstanceSystem() : m_Sleep(&SleepFor)
{
    substanceContextInit(&m_Context);
}

SubstanceSystem::~SubstanceSystem()
{
    // The worker has to be gone before the queues are emptied, since no lock is taken below. The
    // loading queue holds bare material pointers, which the system does not own, so it needs no
    // freeing.
    StopWorker();
    for (auto* queue : {&m_InputQueue, &m_GenerationQueue, &m_IntegrationQueue})
    {
        for (SubstanceQueueEntry* entry : *queue)
        {
            FreeOutputs(*entry);
            delete entry;
        }
        queue->clear();
    }
    if (m_Context)
        substanceContextRelease(m_Context);
}

// ---- Worker ------------------------------------------------------------------------------------

void SubstanceSystem::StartWorker()
{
    if (m_Worker)
        return;
    m_StopWorker = false;
    m_Worker = new Thread();
    m_Worker->SetName("SubstanceWorker");
    m_Worker->Run(&SubstanceSystem::WorkerEntry, this);
}

void SubstanceSystem::StopWorker()
{
    if (m_Worker == nullptr)
        return;
    // Set before the signal, so the woken worker sees it and leaves its loop. A generation already
    // running is finished first, because ProcessWork looks at the flag only between entries.
    m_StopWorker = true;
    m_WakeSemaphore.Signal();
    m_Worker->WaitForExit();
    delete m_Worker;
    m_Worker = nullptr;
}

void* SubstanceSystem::WorkerEntry(void* self)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(self);
    for (;;)
    {
        // Signalled by Update and StopWorker, not by the queue operations, so newly queued work
        // waits for the next Update unless a pass is still running.
        system.m_WakeSemaphore.WaitForSignal();
        if (system.m_StopWorker)
            break;
        // Cleared before the work, so a post during it wakes another pass.
        system.m_WakePending.store(0);
        system.ProcessWork();
    }
    return nullptr;
}

// Links first, so materials that get a handle in this pass are also generated in it.
void SubstanceSystem::ProcessWork()
{
    LinkLoadingQueue();
    while (!m_StopWorker && GenerateNextEntry())
    {
    }
}

void SubstanceSystem::LinkLoadingQueue()
{
    Mutex::AutoLock inputLock(ProceduralMaterial::GetInputMutex());
    // Destruction waits on this lock while the taken materials are linked and queued.
    Mutex::AutoLock processingLock(m_ProcessingMutex);
    std::vector<ProceduralMaterial*> materials;
    {
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        materials = m_LoadingQueue;
    }
    if (materials.empty())
        return;
    ProceduralMaterial::PackSubstances(materials);
    // Off the loading queue only once queued for generation, so waiting loads never see a gap.
    for (ProceduralMaterial* material : materials)
    {
        {
            Mutex::AutoLock lock(m_WorkerMaterialMutex);
            m_WorkerMaterial = material;
        }
        // A material that got no handle from linking has nothing to generate and simply drops off
        // the loading queue below.
        if (material->GetSubstanceHandle())
            QueueSubstance(material);
    }
    {
        Mutex::AutoLock lock(m_WorkerMaterialMutex);
        m_WorkerMaterial = nullptr;
    }
    Mutex::AutoLock lock(m_LoadingQueueMutex);
    for (ProceduralMaterial* material : materials)
    {
        auto it = std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material);
        if (it != m_LoadingQueue.end())
            m_LoadingQueue.erase(it);
    }
    m_LoadingCount = int(m_LoadingQueue.size());
}

bool SubstanceSystem::GenerateNextEntry()
{
    // Held through the whole generation, so a value queued by another thread waits until the
    // render is over and cannot change the inputs halfway.
    Mutex::AutoLock inputLock(ProceduralMaterial::GetInputMutex());
    SubstanceQueueEntry* entry = nullptr;
    {
        // Taken off the queue and made current in one step: destruction finds it in one or the other.
        Mutex::AutoLock lock(m_GenerationQueueMutex);
        if (m_GenerationQueue.empty())
            return false;
        Mutex::AutoLock current(m_CurrentEntryMutex);
        entry = m_GenerationQueue.front();
        m_GenerationQueue.pop_front();
        m_GenerationCount = int(m_GenerationQueue.size());
        m_CurrentEntry = entry;
        m_HasCurrentEntry = true;
    }
    // Runs outside the queue and current-entry locks, so AreIntegratingQueuesEmpty and the wait in
    // NotifySubstanceDestruction can look at the state meanwhile.
    GenerateEntry(*entry);
    // The entry joins the integration queue before it stops being current, both under this lock,
    // so a waiter does not see it vanish in between. It is passed on even when nothing was
    // rendered; Update then just deletes it.
    Mutex::AutoLock current(m_CurrentEntryMutex);
    Mutex::AutoLock lock(m_IntegrationQueueMutex);
    m_IntegrationQueue.push_back(entry);
    m_IntegrationCount = int(m_IntegrationQueue.size());
    m_CurrentEntry = nullptr;
    m_HasCurrentEntry = false;
    return true;
}

// Stores the entry's values in the material, sends the marked inputs to the kit, then renders the
// output matching each texture into a buffer owned by the entry. With no handle or a broken
// material the outputs stay empty, but the values have been stored by then.
void SubstanceSystem::GenerateEntry(SubstanceQueueEntry& entry)
{
    ProceduralMaterial& material = *entry.material;
    for (auto& input : entry.inputs)
        material.Callback_SetSubstanceInput(input.first, input.second);
    entry.inputs.clear();
    SubstanceHandle* handle = material.GetSubstanceHandle();
    if (handle == nullptr || (material.GetSubstanceFlags() & ProceduralMaterial::kFlagBroken))
        return;
    for (SubstanceInput& input : material.GetSubstanceInputs())
    {
        // For example, flags 0x18 (resend and clamp) pass this test against 0xA; clearing below
        // leaves 0x10, so the input is skipped next time unless it is marked again.
        if ((input.flags & (kSubstanceInputChanged | kSubstanceInputResend)) == 0)
            continue;
        // An index of 0xFFFFFFFF or a type without numeric components sends nothing here, though
        // the marks are still cleared.
        if (input.internalIndex != 0xFFFFFFFFu && SubstanceComponentCount(input.internalType) > 0)
            substanceHandleSetInputFloat(handle, input.internalIndex, input.value.scalar);
        input.flags &= ~uint32_t(kSubstanceInputChanged | kSubstanceInputResend);
    }
    unsigned count = 0;
    substanceHandleGetOutputCount(handle, &count);
    for (ProceduralTexture* texture : material.GetTexturePointers())
    {
        if (texture == nullptr)
            continue;
        for (unsigned index = 0; index < count; ++index)
        {
            SubstanceOutputDesc desc;
            if (substanceHandleGetOutputDesc(handle, index, &desc) != 0 || desc.outputId != texture->GetSubstanceShuffledUID())
                continue;
            SubstanceTexture_ output{};
            // Null is allowed back, so a failed allocation or render costs only this texture its
            // new image and the loop goes on to the next one.
            output.buffer = malloc_internal(substanceOutputByteSize(&desc), 32, kMemSubstance, kAllowNullResult, __FILE__, __LINE__);
            if (output.buffer == nullptr || substanceHandleRenderOutput(handle, index, &output) != 0)
            {
                if (output.buffer)
                    QUARN_FREE(kMemSubstance, output.buffer);
                break;
            }
            // A texture listed twice is rendered twice; the earlier buffer is freed before its
            // slot is overwritten, or it would leak.
            auto previous = entry.outputs.find(texture);
            if (previous != entry.outputs.end())
                QUARN_FREE(kMemSubstance, previous->second.buffer);
            entry.outputs[texture] = output;
            break;
        }
    }
}

// ---- Queries -----------------------------------------------------------------------------------

bool SubstanceSystem::AreQueuesEmpty() const
{
    // Reads the counts without locks, so the answer is a cheap snapshot that may be out of date at
    // once. Update uses it to decide whether to wake the worker.
    return m_LoadingCount.load() == 0 && m_InputCount.load() == 0 && m_GenerationCount.load() == 0 &&
           !m_HasCurrentEntry.load() && m_IntegrationCount.load() == 0;
}

// Takes the locks and considers only materials of the system's current load generation, so work
// from other loads does not hold up WaitFinished. Stages are checked in the order entries move
// through them: one that moves on after its queue was checked is met at a later check.
bool SubstanceSystem::AreIntegratingQueuesEmpty()
{
    auto current = [this](ProceduralMaterial* m) { return m && m->GetLoadGeneration() == m_LoadGeneration; };
    auto anyIn = [&](std::list<SubstanceQueueEntry*>& queue, Mutex& mutex) {
        Mutex::AutoLock lock(mutex);
        return std::any_of(queue.begin(), queue.end(), [&](SubstanceQueueEntry* e) { return current(e->material); });
    };
    {
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        if (std::any_of(m_LoadingQueue.begin(), m_LoadingQueue.end(), current))
            return false;
    }
    if (anyIn(m_InputQueue, m_InputQueueMutex) || anyIn(m_GenerationQueue, m_GenerationQueueMutex))
        return false;
    {
        Mutex::AutoLock lock(m_CurrentEntryMutex);
        if (m_CurrentEntry && current(m_CurrentEntry->material))
            return false;
    }
    return !anyIn(m_IntegrationQueue, m_IntegrationQueueMutex);
}

bool SubstanceSystem::IsAnimated(ProceduralMaterial* material)
{
    Mutex::AutoLock lock(m_AnimatedMaterialsMutex);
    return std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material) != m_AnimatedMaterials.end();
}

// The caller holds the queue's mutex for as long as it uses the returned entry.
SubstanceQueueEntry* SubstanceSystem::FindEntry(std::list<SubstanceQueueEntry*>& queue, ProceduralMaterial* material)
{
    for (SubstanceQueueEntry* entry : queue)
        if (entry->material == material)
            return entry;
    return nullptr;
}

// Broken materials, and materials whose destruction has begun, stay out of every queue.
bool SubstanceSystem::Refuses(ProceduralMaterial* material) const
{
    // Callers hold the input mutex, under which the destruction flag is set, so a material cannot
    // be marked between this test and its queuing.
    return (material->GetSubstanceFlags() &
            (ProceduralMaterial::kFlagBroken | ProceduralMaterial::kFlagDestructionNotified)) != 0;
}

// ---- Main thread -------------------------------------------------------------------------------

void SubstanceSystem::WaitFinished(LoadProgress* progress)
{
    // While this is set, Update skips the animation step.
    m_WaitingForCompletion = true;
    int n = m_LoadingCount.load();
    if (progress)
        progress->totalItems += float(n);
    while (!AreIntegratingQueuesEmpty())
    {
        // On another thread the loop only waits, and relies on Update being called elsewhere to
        // empty the integration queue.
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        if (progress)
        {
            // The drop since the last pass counts as processed. Going from 4 loading materials to
            // 1 adds 3; with a total of 4 and a share of 0.5 the reported value is 3 * 0.5 / 4 =
            // 0.375. A total of 0 reports 1 instead of dividing.
            const int size = m_LoadingCount.load();
            progress->processedItems = std::min(progress->processedItems + float(n - size), progress->totalItems);
            if (progress->progress)
                *progress->progress = progress->totalItems == 0.0f ? 1.0f
                                                                   : progress->processedItems * progress->share / progress->totalItems;
            n = size;
        }
        m_Sleep(0.001);
    }
    m_WaitingForCompletion = false;
}

void SubstanceSystem::Update(bool stopping)
{
    if (!AreQueuesEmpty())
    {
        int expected = 0;
        // Succeeds only from 0 to 1, so repeated Updates add no further signals until the worker
        // has cleared the flag.
        if (m_WakePending.compare_exchange_strong(expected, 1))
            m_WakeSemaphore.Signal();
    }
    {
        // Values set without a rebuild wait in the material's inputs for its next generation.
        Mutex::AutoLock inputLock(ProceduralMaterial::GetInputMutex());
        std::list<SubstanceQueueEntry*> pending;
        {
            Mutex::AutoLock lock(m_InputQueueMutex);
            // Taking the whole list at once keeps this mutex held only briefly. The queue has one
            // entry per material at most, so draining from the back does not change which value
            // wins.
            pending.swap(m_InputQueue);
            m_InputCount = 0;
        }
        while (!pending.empty())
        {
            SubstanceQueueEntry* entry = pending.back();
            pending.pop_back();
            for (auto& input : entry->inputs)
                entry->material->Callback_SetSubstanceInput(input.first, input.second);
            delete entry;
        }
    }
    if (!m_WaitingForCompletion && !stopping)
    {
        const float time = GetTimeManagerPtr() ? float(GetTimeManager().GetCurTime()) : 0.0f;
        Mutex::AutoLock inputLock(ProceduralMaterial::GetInputMutex());
        Mutex::AutoLock lock(m_AnimatedMaterialsMutex);
        for (size_t i = 0; i < m_AnimatedMaterials.size(); ++i)
            m_AnimatedMaterials[i]->UpdateAnimation(time);
    }
    int n = s_maximumSubstancePerFrame;
    for (;;)
    {
        SubstanceQueueEntry* entry = nullptr;
        {
            // Covers just the removal, so the worker can add finished entries during the uploads.
            Mutex::AutoLock lock(m_IntegrationQueueMutex);
            if (m_IntegrationQueue.empty())
                break;
            entry = m_IntegrationQueue.front();
            m_IntegrationQueue.pop_front();
            m_IntegrationCount = int(m_IntegrationQueue.size());
        }
        for (auto& output : entry->outputs)
            output.first->UploadSubstanceTexture(output.second);
        // The buffers go right after the upload, so UploadSubstanceTexture must not keep a pointer
        // to them.
        FreeOutputs(*entry);
        delete entry;
        if (n == 0)
            break;
        --n;
    }
    if (stopping)
    {
        Mutex::AutoLock lock(m_GenerationQueueMutex);
        // Entries still waiting here have not been through GenerateEntry and hold no output
        // buffers, so deleting them is enough.
        for (SubstanceQueueEntry* entry : m_GenerationQueue)
            delete entry;
        m_GenerationQueue.clear();
        m_GenerationCount = 0;
    }
}

// Puts a value where the next generation will find it, without asking for a rebuild. It goes
// straight into the material while that has no handle or is still loading, otherwise into an
// entry. Setting a name twice before it is consumed keeps the last value.
void SubstanceSystem::QueueInput(ProceduralMaterial* material, std::string name, SubstanceValue& value)
{
    Mutex::AutoLock inputLock(ProceduralMaterial::GetInputMutex());
    if (Refuses(material))
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        material->Callback_SetSubstanceInput(name, value);
        return;
    }
    {
        Mutex::AutoLock lock(m_GenerationQueueMutex);
        // Looked at first because an entry here is already due to be rendered and can carry the
        // value along.
        if (SubstanceQueueEntry* entry = FindEntry(m_GenerationQueue, material))
        {
            entry->inputs[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock lock(m_InputQueueMutex);
        if (SubstanceQueueEntry* entry = FindEntry(m_InputQueue, material))
        {
            entry->inputs[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) != m_LoadingQueue.end())
        {
            material->Callback_SetSubstanceInput(name, value);
            return;
        }
    }
    SubstanceQueueEntry* entry = new SubstanceQueueEntry();
    entry->material = material;
    entry->inputs[name] = value;
    Mutex::AutoLock lock(m_InputQueueMutex);
    m_InputQueue.push_back(entry);
    m_InputCount = int(m_InputQueue.size());
}

// Keeps one waiting generation entry per material, so repeated requests before a render collapse
// into one.
void SubstanceSystem::QueueSubstance(ProceduralMaterial* material)
{
    Mutex::AutoLock inputLock(ProceduralMaterial::GetInputMutex());
    if (Refuses(material))
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        // The flag depends on the world playing and on the loading behaviour; loading is queued in
        // either case.
        if (IsWorldPlaying() && (material->GetLoadingBehavior() == 0 || material->GetLoadingBehavior() == 5))
            material->EnableSubstanceFlag(ProceduralMaterial::kFlagGenerateRequested, true);
        QueueLoading(material);
        return;
    }
    {
        Mutex::AutoLock lock(m_GenerationQueueMutex);
        if (FindEntry(m_GenerationQueue, material))
            return;
    }
    {
        Mutex::AutoLock lock(m_InputQueueMutex);
        if (SubstanceQueueEntry* entry = FindEntry(m_InputQueue, material))
        {
            // The pending entry itself moves, values included, and remove only unlinks its
            // pointer. The input queue's lock is taken before the generation queue's; nesting them
            // the other way round elsewhere could deadlock.
            Mutex::AutoLock generationLock(m_GenerationQueueMutex);
            m_GenerationQueue.push_back(entry);
            m_InputQueue.remove(entry);
            m_InputCount = int(m_InputQueue.size());
            m_GenerationCount = int(m_GenerationQueue.size());
            return;
        }
    }
    SubstanceQueueEntry* entry = new SubstanceQueueEntry();
    entry->material = material;
    Mutex::AutoLock lock(m_GenerationQueueMutex);
    m_GenerationQueue.push_back(entry);
    m_GenerationCount = int(m_GenerationQueue.size());
}

void SubstanceSystem::QueueLoading(ProceduralMaterial* material)
{
    Mutex::AutoLock inputLock(ProceduralMaterial::GetInputMutex());
    if (Refuses(material) || material->GetSubstanceHandle() != nullptr)
        return;
    {
        Mutex::AutoLock lock(m_InputQueueMutex);
        if (SubstanceQueueEntry* entry = FindEntry(m_InputQueue, material))
        {
            // The loading queue carries no values, so pending ones are stored in the material
            // before their entry is dropped.
            for (auto& input : entry->inputs)
                material->Callback_SetSubstanceInput(input.first, input.second);
            m_InputQueue.remove(entry);
            m_InputCount = int(m_InputQueue.size());
            delete entry;
        }
    }
    Mutex::AutoLock lock(m_LoadingQueueMutex);
    if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) == m_LoadingQueue.end())
        m_LoadingQueue.push_back(material);
    m_LoadingCount = int(m_LoadingQueue.size());
}

// The queue takes over the entry: Update or the material's destruction deletes it along with its
// buffers.
void SubstanceSystem::QueueIntegration(SubstanceQueueEntry* entry)
{
    Mutex::AutoLock lock(m_IntegrationQueueMutex);
    m_IntegrationQueue.push_back(entry);
    m_IntegrationCount = int(m_IntegrationQueue.size());
}

void SubstanceSystem::NotifySubstanceCreation(ProceduralMaterial* material)
{
    if ((material->GetSubstanceFlags() & ProceduralMaterial::kFlagAnimated) == 0)
        return;
    Mutex::AutoLock lock(m_AnimatedMaterialsMutex);
    if (std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material) == m_AnimatedMaterials.end())
        m_AnimatedMaterials.push_back(material);
}

// Takes the material out of the stages in the order work flows, so an entry that moves on
// meanwhile is caught by a later step. The material must stay alive until this returns; a repeated
// call returns at once.
void SubstanceSystem::NotifySubstanceDestruction(ProceduralMaterial* material)
{
    if (material->GetSubstanceFlags() & ProceduralMaterial::kFlagDestructionNotified)
        return;
    // Marked first: from here on no queue operation takes the material again.
    {
        Mutex::AutoLock inputLock(ProceduralMaterial::GetInputMutex());
        material->EnableSubstanceFlag(ProceduralMaterial::kFlagDestructionNotified, true);
    }
    {
        Mutex::AutoLock lock(m_AnimatedMaterialsMutex);
        auto it = std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material);
        if (it != m_AnimatedMaterials.end())
            m_AnimatedMaterials.erase(it);
    }
    {
        // The worker holds the processing mutex for all of its linking, so this blocks until that
        // is over, and the animated lock keeps Update's animation pass out for as long.
        Mutex::AutoLock animatedLock(m_AnimatedMaterialsMutex);
        Mutex::AutoLock processingLock(m_ProcessingMutex);
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        auto it = std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material);
        if (it != m_LoadingQueue.end())
            m_LoadingQueue.erase(it);
        m_LoadingCount = int(m_LoadingQueue.size());
    }
    {
        // Pending values would otherwise reach the destroyed material at the next Update.
        Mutex::AutoLock lock(m_InputQueueMutex);
        RemoveEntries(m_InputQueue, material);
        m_InputCount = int(m_InputQueue.size());
    }
    {
        Mutex::AutoLock lock(m_GenerationQueueMutex);
        RemoveEntries(m_GenerationQueue, material);
        m_GenerationCount = int(m_GenerationQueue.size());
    }
    {
        m_CurrentEntryMutex.Lock();
        // Compares the substance data, not the material pointer, so the generation of another
        // material with the same data is waited for too. The lock is released around the sleep
        // because the worker needs it to clear the current entry; holding it would hang both
        // threads.
        while (m_CurrentEntry && m_CurrentEntry->material->GetSubstanceData() == material->GetSubstanceData())
        {
            m_CurrentEntryMutex.Unlock();
            m_Sleep(0.001);
            m_CurrentEntryMutex.Lock();
        }
        m_CurrentEntryMutex.Unlock();
    }
    {
        // Has to follow the wait above, because an entry that was being generated ends up in this
        // queue.
        Mutex::AutoLock lock(m_IntegrationQueueMutex);
        RemoveEntries(m_IntegrationQueue, material);
        m_IntegrationCount = int(m_IntegrationQueue.size());
    }
    Mutex::AutoLock lock(m_WorkerMaterialMutex);
    if (m_WorkerMaterial == material)
        m_WorkerMaterial = nullptr;
}

// Entry outputs are keyed by texture pointer, so losing one texture takes its whole material out
// of the system and bars it from further queuing. A texture without an owner needs nothing.
void SubstanceSystem::NotifyTextureDestruction(ProceduralTexture* texture)
{
    if (ProceduralMaterial* owner = texture->GetOwner())
        NotifySubstanceDestruction(owner);
}
