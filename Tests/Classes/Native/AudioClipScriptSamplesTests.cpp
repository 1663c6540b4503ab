// Clips whose samples come from script: the reader and position delegates run on a mixer thread of
// the test's own, attached to the run time for each call, and what they give reaches the output.

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Tests/Classes/Native/MediaBindingsFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"

namespace ScriptSampleTests
{
// The script side of a generated clip: fills each block with (left, right) and records each call.
class Generator : public System::Object
{
    OXBIND_CLASS(Generator, System::Object)
public:
    void Read(Oxbind::Ref<Oxbind::Array<float>> data)
    {
        ++reads;
        length = data->get_Length();
        attached = GetScriptingThreadAttachCount();
        thread = std::this_thread::get_id();
        if (fail)
            Oxbind::ThrowNew<System::InvalidOperationException>(System::String::New("reader broke"));
        for (int32_t i = 0; i + 1 < length; i += 2)
        {
            (*data)[i] = left;
            (*data)[i + 1] = right;
        }
    }
    void Moved(int32_t position)
    {
        if (moves < 8)
            positions[moves] = position;
        ++moves;
        moveThread = std::this_thread::get_id();
    }

    std::atomic<int> reads{0};
    int32_t length = 0;
    int attached = 0;
    std::thread::id thread;
    bool fail = false;
    float left = 0.25f, right = -0.5f;
    int32_t positions[8] = {};
    int moves = 0;
    std::thread::id moveThread;
};
} // namespace ScriptSampleTests

OXBIND_DEFINE_CLASS(ScriptSampleTests, Generator)
void ScriptSampleTests::Generator::Bind(Oxbind::ClassBuilder<Generator>& c)
{
    c.Method("Read", &Generator::Read);
    c.Method("Moved", &Generator::Moved);
}

namespace
{
using ScriptSampleTests::Generator;

class ScriptSamples : public MediaBindingsTest
{
protected:
    // The length of the shared script sample array: the mixer buffer times the larger channel count.
    unsigned SharedArrayLength() const
    {
        unsigned length = 0;
        int buffers = 0, rate = 0, outputChannels = 0, inputChannels = 0;
        m_Audio->GetFMODSystem()->getDSPBufferSize(&length, &buffers);
        m_Audio->GetFMODSystem()->getSoftwareFormat(&rate, &outputChannels, &inputChannels);
        return length * unsigned(std::max(outputChannels, inputChannels));
    }
    // Frames of one read of a stereo stream: blocks the size of the shared array.
    unsigned BlockFrames() const { return SharedArrayLength() / 2; }

    // A looping stereo stream of `frames` frames, played by a 2D source.
    void PlayUserStream(unsigned frames, bool withHandlers)
    {
        m_Clip = &Own(*static_cast<AudioClip*>(Object::Produce(ClassID_AudioClip, 0, kMemBaseObject, kObjectCreateLocked)));
        ASSERT_TRUE(m_Clip->CreateUserSound(frames, 2, 48000, false, true));
        m_Script = Script<QuarnEngine::AudioClip>(m_Clip);
        Oxbind::Ref<Generator> generator = Oxbind::New<Generator>();
        m_Keep = Oxbind::Handle<Generator>(generator);
        m_Generator = static_cast<Generator*>(generator.GetObject());
        if (withHandlers)
        {
            m_Script->m_PCMReaderCallback = Oxbind::NewDelegate<QuarnEngine::AudioClip::PCMReaderCallback>(generator, &Generator::Read);
            m_Script->m_PCMSetPositionCallback =
                Oxbind::NewDelegate<QuarnEngine::AudioClip::PCMSetPositionCallback>(generator, &Generator::Moved);
        }
        Quarn::GameObject& gameObject = Own(NewObject("Source"));
        AudioSource& source = AddComponentOfClass<AudioSource>(gameObject, ClassID_AudioSource);
        source.SetAudioClip(m_Clip);
        source.SetLoop(true);
        source.Play();
        m_Audio->Update();
    }

    // `frames` stereo frames mixed in 1,024-frame pulls on another thread, as the kit's mixer thread
    // would; the collector is held off meanwhile (it stops attached threads by signals, which the
    // thread sanitizer holds back while this thread waits in the join).
    std::vector<float> PullOnMixerThread(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        GC_disable();
        std::thread mixer([&] {
            for (unsigned at = 0; at < frames; at += 1024)
                m_Audio->GetFMODSystem()->mix(out.data() + size_t(at) * 2, std::min(1024u, frames - at));
        });
        mixer.join();
        GC_enable();
        return out;
    }

    AudioClip* m_Clip = nullptr;
    QuarnEngine::AudioClip* m_Script = nullptr;
    // The generator outlives the test: the handle keeps it from the collector.
    Oxbind::Handle<Generator> m_Keep;
    Generator* m_Generator = nullptr;
};

TEST_F(ScriptSamples, TheReaderFillsEachBlockOnTheAttachedMixerThread)
{
    const unsigned block = BlockFrames();
    ASSERT_GE(block, 1024u);
    // One block long: the second block is the first again.
    PlayUserStream(block, true);
    std::vector<float> out = PullOnMixerThread(block);
    EXPECT_EQ(m_Generator->reads.load(), 1);
    // n bytes give n / 4 floats: the shared array itself, reused.
    EXPECT_EQ(unsigned(m_Generator->length), SharedArrayLength());
    EXPECT_EQ(m_Generator->attached, 1);
    EXPECT_NE(m_Generator->thread, std::this_thread::get_id());
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], -0.5f);
    EXPECT_EQ(out[out.size() - 2], 0.25f);
    EXPECT_EQ(out[out.size() - 1], -0.5f);
    EXPECT_EQ(GetScriptingThreadAttachCount(), 0);

    // Looping moves the read position back to 0, on the mixer thread, and reads again (the
    // source's start may have set it once already).
    const int moves = m_Generator->moves;
    ASSERT_LT(moves, 7);
    m_Generator->left = 0.125f;
    out = PullOnMixerThread(1024);
    ASSERT_EQ(m_Generator->moves, moves + 1);
    EXPECT_EQ(m_Generator->positions[moves], 0);
    EXPECT_NE(m_Generator->moveThread, std::this_thread::get_id());
    EXPECT_EQ(m_Generator->reads.load(), 2);
    EXPECT_EQ(out[0], 0.125f);
}

TEST_F(ScriptSamples, AThrowingReaderLeavesTheBlockAsItWasLogsWithTheClipAndIsAskedAgain)
{
    const unsigned block = BlockFrames();
    PlayUserStream(48000, true);
    const std::vector<float> first = PullOnMixerThread(block);
    ASSERT_EQ(first[0], 0.25f);
    m_Generator->fail = true;
    m_Generator->left = 1.0f;
    LogCapture log;
    EXPECT_EQ(PullOnMixerThread(block), first);
    EXPECT_EQ(PullOnMixerThread(block), first);
    EXPECT_EQ(m_Generator->reads.load(), 3);
    ASSERT_EQ(log.EntryCount(), 2u);
    EXPECT_NE(log.Entries()[0].message.find("reader broke"), std::string::npos);
    EXPECT_EQ(log.Entries()[0].objectInstanceID, m_Clip->GetInstanceID());
    EXPECT_EQ(GetScriptingThreadAttachCount(), 0);

    m_Generator->fail = false;
    EXPECT_EQ(PullOnMixerThread(1024)[0], 1.0f);
}

TEST_F(ScriptSamples, AClipWithoutHandlersPlaysSilenceAndCallsNoScript)
{
    const unsigned block = BlockFrames();
    PlayUserStream(block, false);
    LogCapture log;
    // Three blocks: two loops back to the start.
    const std::vector<float> out = PullOnMixerThread(3 * block);
    EXPECT_EQ(out, std::vector<float>(out.size(), 0.0f));
    EXPECT_EQ(m_Generator->reads.load(), 0);
    EXPECT_EQ(m_Generator->moves, 0);
    EXPECT_EQ(log.EntryCount(), 0u);
}
} // namespace
