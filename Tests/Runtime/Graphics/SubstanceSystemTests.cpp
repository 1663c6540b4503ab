/*
 * Moves procedural materials through the queues of the shared substance system and checks what
 * each step leaves behind. Requests enter a queue, ProcessWork or the worker thread does the
 * generating, and the test's own thread drives Update and WaitFinished before it reads queue
 * sizes, input values or recorded device uploads. The m_Sleep hook decides how a wait gets
 * anywhere: without a worker it has to run ProcessWork itself, with one it just gives up some
 * time. The system and the file-level recorders outlive a single test, so SetUp resets them, and a
 * test picks its own hook after that and before it waits.
 */
#include <gtest/gtest.h>

#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/Graphics/ProceduralTestSupport.h"
#include "Tests/Support/ManualClock.h"

namespace
{
int gSleeps = 0;
// Points at a local variable of the running test, so SetUp has to clear it before the next test
// can sleep through WorkWhileSleeping.
float* gProgressSeen = nullptr;
std::vector<float> gProgressValues;

// Does no work, so it suits tests in which a wait should return without sleeping; gSleeps then
// tells whether it did.
void CountSleep(double)
{
    ++gSleeps;
}

// The worker's part, run where the wait sleeps.
void WorkWhileSleeping(double)
{
    ++gSleeps;
    // Sampled before the work runs, so each recorded value is the one that stood when the wait
    // went to sleep.
    if (gProgressSeen)
        gProgressValues.push_back(*gProgressSeen);
    GetSubstanceSystem().ProcessWork();
}

// The wait's own sleep, for runs with the worker thread.
void ShortSleep(double)
{
    // Ignores the time asked for and pauses briefly, so that the worker thread can run between two
    // checks of the wait.
    Thread::Sleep(0.0005);
}
} // namespace

class SubstanceSystemTest : public ProceduralFixture
{
protected:
    void SetUp() override
    {
        ProceduralFixture::SetUp();
        gSleeps = 0;
        gProgressSeen = nullptr;
        gProgressValues.clear();
        System().m_Sleep = &CountSleep;
    }
    static SubstanceSystem& System() { return GetSubstanceSystem(); }
    // Packing is what gives the material its kit handle. Tests that need input values to be queued
    // start from here, because a material without a handle takes them directly.
    ProceduralMaterial* LinkedBricks()
    {
        ProceduralMaterial* bricks = NewBricks();
        Pack({bricks});
        EXPECT_NE(bricks->GetSubstanceHandle(), nullptr);
        return bricks;
    }
    // The entry is not deleted in these tests: the caller hands it to QueueIntegration and does
    // not touch it again.
    static SubstanceQueueEntry* Entry(ProceduralMaterial* material)
    {
        SubstanceQueueEntry* entry = new SubstanceQueueEntry();
        entry->material = material;
        return entry;
    }
    // The level-0 texels of the last upload of the texture.
    std::vector<uint8_t> LastUpload(ProceduralTexture* texture, int* width = nullptr, uint32_t* flags = nullptr)
    {
        std::vector<TextureUploadRecord> uploads = m_Device.UploadsTo(texture->GetTextureID());
        EXPECT_FALSE(uploads.empty());
        // EXPECT_FALSE does not stop the function, and ASSERT macros cannot be used where a value
        // is returned, so this return keeps back() off an empty vector. The out parameters then
        // keep the caller's values.
        if (uploads.empty())
            return {};
        if (width)
            *width = uploads.back().width;
        if (flags)
            *flags = uploads.back().flags;
        return uploads.back().bytes;
    }
};

TEST_F(SubstanceSystemTest, OneUpdateIntegratesAtMostFortyOneEntries)
{
    ProceduralMaterial* bricks = NewBricks();
    // All 45 entries name the same material and still count one by one. The first update takes 41
    // and leaves 4, and the second takes those 4.
    for (int i = 0; i < 45; ++i)
        System().QueueIntegration(Entry(bricks));
    System().Update(false);
    EXPECT_EQ(System().GetIntegrationQueueSize(), 4);
    System().Update(false);
    EXPECT_EQ(System().GetIntegrationQueueSize(), 0);
}

TEST_F(SubstanceSystemTest, StoppingDropsTheGenerationQueueAndSkipsAnimation)
{
    EnsureTestTimeManager();
    SetTestClock(1.0, 10);
    ProceduralMaterial* bricks = LinkedBricks();
    bricks->GetSubstanceInputs().push_back(Input("$time", 30, 0, 0));
    bricks->EnableSubstanceFlag(ProceduralMaterial::kFlagAnimated, true);
    System().NotifySubstanceCreation(bricks);
    bricks->RebuildTextures();
    // Confirms that there is something to drop; otherwise the empty queue after the stopping
    // update would prove nothing.
    ASSERT_EQ(System().GetGenerationQueueSize(), 1);

    // The clock already reads 1.0, so an animation time still at 0 shows that the stopping update
    // skipped the animation step.
    System().Update(true);
    EXPECT_EQ(System().GetGenerationQueueSize(), 0);
    EXPECT_EQ(bricks->GetAnimationTime(), 0.0f);

    // The queue is empty at this point, so the one entry found afterwards was made by this update.
    // It carries the clock's 1.0 as its "$time" input.
    System().Update(false);
    EXPECT_EQ(bricks->GetAnimationTime(), 1.0f);
    ASSERT_EQ(System().GetGenerationQueueSize(), 1);
    EXPECT_EQ(System().GetGenerationQueue().front()->inputs.at("$time").scalar[0], 1.0f);

    // A clone of an animated material is not animated by the system.
    ProceduralMaterial* clone = bricks->Clone();
    EXPECT_FALSE(System().IsAnimated(clone));
    EXPECT_TRUE(System().IsAnimated(bricks));
}

TEST_F(SubstanceSystemTest, InputValuesWaitInTheQueuedEntryOrReachTheMaterial)
{
    ProceduralMaterial* bricks = LinkedBricks();
    // The rebuild puts an entry in the generation queue first, and the values set next go into
    // that entry. Of the two "mortar" values the later one, 2, remains; "nothing" leaves no trace;
    // and the material itself still reads 0.5.
    bricks->RebuildTextures();
    bricks->SetSubstanceVector("mortar", Vector4f(1, 0, 0, 0));
    bricks->SetSubstanceVector("mortar", Vector4f(2, 0, 0, 0));
    bricks->SetSubstanceVector("nothing", Vector4f(3, 0, 0, 0));
    ASSERT_EQ(System().GetGenerationQueueSize(), 1);
    const SubstanceQueueEntry& entry = *System().GetGenerationQueue().front();
    EXPECT_EQ(entry.inputs.size(), 1u);
    EXPECT_EQ(entry.inputs.at("mortar").scalar[0], 2.0f);
    EXPECT_EQ(bricks->FindSubstanceInput("mortar")->value.scalar[0], 0.5f);

    // Without a kit handle the value is applied at once.
    ProceduralMaterial* unlinked = NewMoss();
    unlinked->SetSubstanceVector("$randomseed", Vector4f(6, 0, 0, 0));
    EXPECT_EQ(unlinked->FindSubstanceInput("$randomseed")->value.scalar[0], 6.0f);

    // Without a rebuild the value is kept by the material for its next generation, not dropped.
    ProceduralMaterial* other = LinkedBricks();
    // Cleared so that the changed flag checked at the end can only come from applying the queued
    // value.
    other->FindSubstanceInput("mortar")->flags = 0;
    other->SetSubstanceVector("mortar", Vector4f(0.75f, 0, 0, 0));
    EXPECT_EQ(System().GetInputQueueSize(), 1);
    System().Update(false);
    EXPECT_EQ(System().GetInputQueueSize(), 0);
    EXPECT_EQ(other->FindSubstanceInput("mortar")->value.scalar[0], 0.75f);
    EXPECT_EQ(other->FindSubstanceInput("mortar")->flags, uint32_t(kSubstanceInputChanged));
}

TEST_F(SubstanceSystemTest, WaitFinishedWaitsOnlyForItsOwnLoad)
{
    ProceduralMaterial* older = NewBricks(1);
    // Queued before BeginLoadGeneration, so it belongs to an earlier load. The wait that follows
    // must return at once although this material is still in the loading queue.
    System().QueueLoading(older);
    ASSERT_EQ(System().GetLoadingQueueSize(), 1);
    System().BeginLoadGeneration();
    System().WaitFinished(nullptr);
    EXPECT_EQ(gSleeps, 0);

    // A material of this load waiting for generation adds nothing to the count: with a total of 0
    // the progress reads 1.0.
    System().m_Sleep = &WorkWhileSleeping;
    ProceduralMaterial* current = NewMoss();
    Pack({current});
    current->RebuildTextures();
    // Starts outside the range of progress values, so that a final 1.0 must have been written by
    // the wait.
    float value = -1.0f;
    LoadProgress progress;
    progress.progress = &value;
    gProgressSeen = &value;
    System().WaitFinished(&progress);
    EXPECT_GE(gSleeps, 1);
    ASSERT_FALSE(gProgressValues.empty());
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(progress.totalItems, 1.0f); // the older material still in the loading queue
    EXPECT_EQ(current->GetTexturePointers()[0]->GetUploadState(), 4);
}

TEST_F(SubstanceSystemTest, DestructionRemovesEveryEntryOnceAndKeepsTheMaterialOutOfTheQueues)
{
    ProceduralMaterial* bricks = LinkedBricks();
    System().QueueIntegration(Entry(bricks));
    // Two entries for one material: the removal has to go through the whole queue and not stop at
    // the first match.
    System().QueueIntegration(Entry(bricks));
    bricks->SetSubstanceVector("mortar", Vector4f(1, 0, 0, 0));
    ASSERT_EQ(System().GetInputQueueSize(), 1);

    System().NotifySubstanceDestruction(bricks);
    EXPECT_EQ(System().GetIntegrationQueueSize(), 0);
    EXPECT_EQ(System().GetInputQueueSize(), 0);
    EXPECT_TRUE(bricks->GetSubstanceFlags() & ProceduralMaterial::kFlagDestructionNotified);

    // Queued again after the notice: refused, so the second notice has nothing left to find.
    bricks->RebuildTextures();
    System().QueueLoading(bricks);
    EXPECT_EQ(System().GetGenerationQueueSize() + System().GetLoadingQueueSize(), 0);
    System().NotifySubstanceDestruction(bricks);
    // Destroyed before the update on purpose, so that a pointer left in a queue would be used
    // after its object is gone.
    DestroySingleObject(bricks);
    System().Update(false); // ASan: nothing refers to the destroyed material

    // A destroyed texture takes its owner out of the queues.
    ProceduralMaterial* moss = NewMoss();
    Pack({moss});
    moss->RebuildTextures();
    ASSERT_EQ(System().GetGenerationQueueSize(), 1);
    // Only the texture dies here. The material stays alive, which is why its flags can still be
    // read below.
    DestroySingleObject(moss->GetTexturePointers()[0]);
    EXPECT_EQ(System().GetGenerationQueueSize(), 0);
    EXPECT_TRUE(moss->GetSubstanceFlags() & ProceduralMaterial::kFlagDestructionNotified);
}

TEST_F(SubstanceSystemTest, TheWorkerGeneratesThePatternAndRegeneratesOnChange)
{
    System().m_Sleep = &ShortSleep;
    System().StartWorker();
    ProceduralMaterial* bricks = NewBricks(1);
    System().QueueSubstance(bricks); // no kit handle yet: queued for linking
    System().WaitFinished(nullptr);
    ProceduralTexture* albedo = bricks->GetTexturePointers()[0];
    ASSERT_EQ(albedo->GetUploadState(), 4);

    // Checks size, flags and each texel of the newest upload. The fourth byte of a texel is
    // expected to repeat channel 0, so in the first texel byte 3 equals byte 0. A failed ASSERT
    // leaves the lambda but not the test.
    auto expect = [&](uint32_t seed, int size, uint32_t expectedFlags) {
        int width = 0;
        uint32_t flags = 0;
        const std::vector<uint8_t> texels = LastUpload(albedo, &width, &flags);
        EXPECT_EQ(width, size);
        EXPECT_EQ(flags, expectedFlags);
        // Keeps the indexing below inside the buffer: a size of 4 needs 64 bytes, a size of 8
        // needs 256.
        ASSERT_GE(texels.size(), size_t(size * size * 4));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(texels[size_t((y * size + x) * 4 + c)], substancePatternValue(10, c == 3 ? 0 : c, x, y, seed))
                        << x << "," << y << "," << c;
    };
    // Seed: "$outputsize" (2, 2) gives 64, "mortar" 0.5 gives 8.
    expect(72, 4, 1);

    // "mortar" at 1.5 adds 24 where 0.5 added 8, so the seed becomes 64 + 24 = 88.
    bricks->SetSubstanceVector("mortar", Vector4f(1.5f, 0, 0, 0));
    bricks->RebuildTextures();
    System().WaitFinished(nullptr);
    expect(88, 4, 0); // same size: the device texture stays

    // The output size is a power of two: 2 gave 4 texels a side, 3 gives 8. Its share of the seed
    // grows from 64 to 96, and 96 + 24 = 120.
    bricks->SetSubstanceVector("$outputsize", Vector4f(3, 3, 0, 0));
    bricks->RebuildTextures();
    System().WaitFinished(nullptr);
    expect(120, 8, 1); // a new size recreates it
    System().StopWorker();
}

TEST_F(SubstanceSystemTest, MaterialsChangeAndDieWhileTheWorkerGenerates)
{
    System().m_Sleep = &ShortSleep;
    System().StartWorker();
    std::vector<ProceduralMaterial*> alive;
    for (int round = 0; round < 30; ++round)
    {
        ProceduralMaterial* m = round % 3 == 0 ? NewMoss() : NewBricks(1);
        System().QueueSubstance(m);
        alive.push_back(m);
        // Every living material gets a new value and a rebuild in each round, so changes keep
        // arriving for materials the worker may be busy with.
        for (ProceduralMaterial* each : alive)
        {
            each->SetSubstanceVector("mortar", Vector4f(float(round % 5), 0, 0, 0));
            each->RebuildTextures();
        }
        System().Update(false);
        // True in rounds 3, 7, 11 and so on up to 27. Seven materials, the oldest each time, are
        // destroyed without waiting for the worker, and 23 of the 30 are left.
        if (round % 4 == 3)
        {
            DestroySingleObject(alive.front());
            alive.erase(alive.begin());
        }
    }
    System().WaitFinished(nullptr);
    for (ProceduralMaterial* m : alive)
        for (ProceduralTexture* t : m->GetTexturePointers())
            EXPECT_EQ(t->GetUploadState(), 4);
    // The worker stops before the remaining materials are destroyed, so the count of open kit
    // objects is read when no thread can change it.
    System().StopWorker();
    for (ProceduralMaterial* m : alive)
        DestroySingleObject(m);
    EXPECT_EQ(substanceKitOpenObjectCount(), m_BaseOpenObjects);
}

TEST_F(SubstanceSystemTest, TextureReloadsUnloadOrRegenerateProceduralTextures)
{
    System().m_Sleep = &WorkWhileSleeping;
    ProceduralMaterial* bricks = LinkedBricks();
    bricks->RebuildTextures();
    System().WaitFinished(nullptr);
    ProceduralTexture* albedo = bricks->GetTexturePointers()[0];
    ASSERT_EQ(albedo->GetUploadState(), 4);

    // Forgets the earlier uploads and deletions, so the counts below cover the reload alone.
    m_Device.Forget();
    Texture::ReloadAll(true, false, false);
    EXPECT_EQ(albedo->GetUploadState(), 0);
    EXPECT_EQ(std::count(m_Device.deleted.begin(), m_Device.deleted.end(), albedo->GetTextureID().m_ID), 1);
    // This kind of reload queues no generation, so the textures come back only through the
    // explicit rebuild below.
    EXPECT_EQ(System().GetGenerationQueueSize(), 0);

    bricks->RebuildTextures();
    System().WaitFinished(nullptr);
    m_Device.Forget();
    // There is no WaitFinished after this call, so the generation has to be complete when it
    // returns. With no worker running, the sleep hook installed at the top does that work.
    Texture::ReloadAll(true, true, false);
    // Invalidated and generated again: the device texture is made anew.
    EXPECT_EQ(albedo->GetUploadState(), 4);
    const std::vector<TextureUploadRecord> uploads = m_Device.UploadsTo(albedo->GetTextureID());
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].flags, 1u);
}
