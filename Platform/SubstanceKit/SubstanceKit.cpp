/*
 * Links graph packages into one binary block and renders repeatable test patterns from it through
 * a C interface. On the linker side, packages are pushed, outputs created and selected, inputs
 * optionally fixed, and the link serialised into a buffer that the linker handle owns. On the
 * runtime side, that block is parsed into a separate handle, whose inputs can then be changed and
 * whose outputs described and rendered. Pixel values come from a simple formula over source,
 * channel, position and an input-dependent seed, so the same state gives the same bytes. Two
 * process-wide atomic counters track objects still open and links made.
 */
#include "Platform/SubstanceKit/SubstanceKit.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Raised by each Init call and lowered by each matching Release, so it returns to zero when
// everything has been released.
std::atomic<int> gOpenObjects{0};
std::atomic<int> gLinks{0};

// Sizes are held as powers of two, so the largest side is 1 << 12, or 4096 pixels.
const unsigned kMaxLog2Size = 12;

// The graph field is an index into the owning handle's graph list, not a UID. A non-zero constant
// hides the input from the runtime's input list, but its value still counts.
struct Input
{
    uint32_t uid = 0, graph = 0, type = 0, constant = 0;
    float value[4] = {};
    std::string name;
};

// Each of the four channels names a source UID and one channel, 0 to 3, of that source. The graph
// index is filled in at link time.
struct Output
{
    uint32_t uid = 0, graph = 0, format = 0, mipmaps = 0;
    uint32_t source[4] = {}, channel[4] = {};
};

// The name and output list are used while linking; a runtime handle fills in just the two sizes.
struct Graph
{
    std::string name;
    uint32_t log2Width = 0, log2Height = 0;
    std::vector<uint32_t> outputs;
};

// Bounds-checked little-endian reader over outside bytes.
class Reader
{
public:
    // Null data is treated as empty, so the first read fails cleanly instead of touching the
    // pointer.
    Reader(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(data ? size : 0) {}
    bool U32(uint32_t& out)
    {
        // The position never passes the size, so this subtraction cannot wrap. Comparing the
        // remainder, instead of adding to the position, also avoids overflow.
        if (m_Size - m_Pos < 4)
            return Fail();
        // memcpy is used because the data may not be aligned for a 32-bit read.
        std::memcpy(&out, m_Data + m_Pos, 4);
        m_Pos += 4;
        return true;
    }
    bool F32(float& out)
    {
        uint32_t bits;
        if (!U32(bits))
            return false;
        std::memcpy(&out, &bits, 4);
        return true;
    }
    bool String(std::string& out)
    {
        uint32_t length;
        // The length is checked against the remaining bytes before the string is built, so a false
        // length cannot cause a huge allocation.
        if (!U32(length) || length > m_Size - m_Pos)
            return Fail();
        out.assign(reinterpret_cast<const char*>(m_Data + m_Pos), length);
        m_Pos += length;
        return true;
    }
    bool Magic(const char* magic)
    {
        if (m_Size - m_Pos < 4 || std::memcmp(m_Data + m_Pos, magic, 4) != 0)
            return Fail();
        m_Pos += 4;
        return true;
    }
    // A count whose elements take at least minBytes each must fit the rest of the data.
    bool Count(uint32_t& out, size_t minBytes)
    {
        // Stops a forged count from driving a large resize. With 40 bytes left and elements of at
        // least 20 bytes, a count of 2 passes and 3 fails. The callers' minimum must equal the
        // smallest encoding of one element, or valid data would be refused.
        return U32(out) && (out == 0 || (m_Size - m_Pos) / minBytes >= out) ? true : Fail();
    }
    // True when nothing failed and no bytes are left over, so trailing data makes a package
    // invalid.
    bool AtEnd() const { return m_Ok && m_Pos == m_Size; }

private:
    bool Fail()
    {
        m_Ok = false;
        return false;
    }
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
    bool m_Ok = true;
};

// Appends raw 32-bit values and length-prefixed strings, the same encoding that Reader takes
// apart.
class Writer
{
public:
    void U32(uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void String(const std::string& s)
    {
        U32(uint32_t(s.size()));
        Raw(s.data(), s.size());
    }
    void Raw(const void* p, size_t n) { bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }
    std::vector<uint8_t> bytes;
};

bool ReadGraphHeader(Reader& r, Graph& graph)
{
    // The sizes are capped here because they are later used as shift counts.
    return r.String(graph.name) && r.U32(graph.log2Width) && r.U32(graph.log2Height) && graph.log2Width <= kMaxLog2Size &&
           graph.log2Height <= kMaxLog2Size;
}

uint32_t Seed(const std::vector<Input>& inputs, uint32_t graph)
{
    uint32_t seed = 0;
    for (const Input& input : inputs)
        if (input.graph == graph)
            for (float v : input.value)
                seed += uint32_t(int32_t(v * 16.0f));
    return seed;
}

// "$outputsize" (log2 width, log2 height) overrides the graph's size.
void OutputSize(const std::vector<Graph>& graphs, const std::vector<Input>& inputs, uint32_t graph, uint32_t& w, uint32_t& h)
{
    uint32_t lw = graphs[graph].log2Width, lh = graphs[graph].log2Height;
    // Constant inputs are searched as well, so a size fixed at link time still applies. Values 9
    // and 10 give 512 x 1024, and if several inputs carry the name the last one wins.
    for (const Input& input : inputs)
        if (input.graph == graph && input.name == "$outputsize")
        {
            lw = uint32_t(std::clamp(int(input.value[0]), 0, int(kMaxLog2Size)));
            lh = uint32_t(std::clamp(int(input.value[1]), 0, int(kMaxLog2Size)));
        }
    w = 1u << lw;
    h = 1u << lh;
}

// Counts levels down to 1 x 1, holding the shorter side at 1: 8 x 2, 4 x 1, 2 x 1 and 1 x 1 make
// four.
unsigned FullChain(unsigned w, unsigned h)
{
    unsigned levels = 1;
    while (w > 1 || h > 1)
    {
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
        ++levels;
    }
    return levels;
}
} // namespace

struct SubstanceLinkerContext
{
    SubstanceLinkerCallbackUIDCollision callback = nullptr;
};

struct SubstanceLinkerHandle
{
    // Borrowed: releasing the handle leaves the context alone, and pushing a package reads the
    // callback through it.
    SubstanceLinkerContext* context = nullptr;
    std::vector<Graph> graphs;
    std::vector<Input> inputs;
    std::vector<uint32_t> graphOutputs; // every graph output UID, with its graph below
    // Runs parallel to graphOutputs: the entry at one position is the graph index of the UID at
    // the same position.
    std::vector<uint32_t> graphOutputGraph;
    std::vector<Output> created;
    std::set<uint32_t> selected; // source UIDs
    // Every UID taken so far, whether it belongs to a graph output, an input or a created output;
    // they share one number space.
    std::set<uint32_t> used;
    uint32_t nextUID = 0x10000;
    // Backs the pointer handed out by the link call, so it must live as long as the caller uses
    // that pointer.
    std::vector<uint8_t> linked;

    // Skips numbers that packages already use and reserves the one it returns. If 0x10000 is
    // taken, the result is 0x10001 and the search resumes at 0x10002.
    uint32_t Fresh()
    {
        while (used.count(nextUID))
            ++nextUID;
        used.insert(nextUID);
        return nextUID++;
    }
};

// Holds no state; it exists so that callers have an object to pass and release.
struct SubstanceContext
{
};

struct SubstanceHandle
{
    std::vector<Graph> graphs;
    std::vector<Input> inputs; // live inputs first come in link order; constants stay hidden
    // Positions in the inputs list of those that are not constant. Callers' input indices go
    // through this list, so index 0 may be the third stored input if the first two are constant.
    std::vector<uint32_t> live;
    std::vector<Output> outputs;
};

extern "C" {
int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned int apiVersion, int)
{
    // Just this one interface version is accepted.
    if (!context || apiVersion != 0x00010001)
        return Substance_Error_BadArgument;
    *context = new SubstanceLinkerContext();
    ++gOpenObjects;
    return 0;
}

// The callback may be null, which turns collision reports off. It is looked up at each push, so a
// change affects later packages even for handles that already exist.
int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, int kind, SubstanceLinkerCallbackUIDCollision callback)
{
    if (!context || kind != Substance_Linker_Callback_UIDCollision)
        return Substance_Error_BadArgument;
    context->callback = callback;
    return 0;
}

int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (!handle || !context)
        return Substance_Error_BadArgument;
    *handle = new SubstanceLinkerHandle();
    (*handle)->context = context;
    ++gOpenObjects;
    return 0;
}

// Adds a package's graphs, outputs and inputs to the link, renaming UIDs that are already taken.
// Malformed data is refused before the handle changes, so a failed push leaves earlier packages
// intact.
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const char* data, size_t size)
{
    if (!handle)
        return Substance_Error_BadArgument;
    // Parse the whole package before anything joins the link.
    Reader r(data, size);
    uint32_t graphCount;
    // A graph takes at least 20 bytes: an empty name's length, two sizes and two counts, each of 4
    // bytes.
    if (!r.Magic("QSBP") || !r.Count(graphCount, 20))
        return Substance_Error_BadData;
    std::vector<Graph> graphs(graphCount);
    std::vector<Input> inputs;
    for (uint32_t g = 0; g < graphCount; ++g)
    {
        uint32_t outputCount, inputCount;
        if (!ReadGraphHeader(r, graphs[g]) || !r.Count(outputCount, 4))
            return Substance_Error_BadData;
        graphs[g].outputs.resize(outputCount);
        for (uint32_t& uid : graphs[g].outputs)
            if (!r.U32(uid))
                return Substance_Error_BadData;
        // An input takes at least 28 bytes: UID, type and name length at 4 each, and four floats.
        if (!r.Count(inputCount, 28))
            return Substance_Error_BadData;
        for (uint32_t i = 0; i < inputCount; ++i)
        {
            Input input;
            input.graph = g;
            if (!r.U32(input.uid) || !r.U32(input.type) || !r.String(input.name) || !r.F32(input.value[0]) ||
                !r.F32(input.value[1]) || !r.F32(input.value[2]) || !r.F32(input.value[3]))
                return Substance_Error_BadData;
            inputs.push_back(input);
        }
    }
    if (!r.AtEnd())
        return Substance_Error_BadData;

    // Graph indices in a package start at 0 and are shifted past those already held. After a
    // package with two graphs, graph 0 of the next becomes graph 2.
    const uint32_t graphBase = uint32_t(handle->graphs.size());
    SubstanceLinkerCallbackUIDCollision callback = handle->context->callback;
    for (uint32_t g = 0; g < graphCount; ++g)
    {
        // Outputs claim their UIDs before any input does, so when an output and an input of one
        // package clash, the input is renamed. The loop works by reference, so the graph stored
        // afterwards carries the new UIDs.
        for (uint32_t& uid : graphs[g].outputs)
        {
            if (handle->used.count(uid))
            {
                const uint32_t previous = uid;
                uid = handle->Fresh();
                // The callback is how the caller learns the new UID. It runs before that UID joins
                // graphOutputs, so selecting it from inside the callback would report an unknown
                // UID.
                if (callback)
                    callback(handle, Substance_Linker_UIDCollision_Output, previous, uid);
            }
            else
                handle->used.insert(uid);
            handle->graphOutputs.push_back(uid);
            handle->graphOutputGraph.push_back(graphBase + g);
        }
        handle->graphs.push_back(graphs[g]);
    }
    for (Input& input : inputs)
    {
        if (handle->used.count(input.uid))
        {
            const uint32_t previous = input.uid;
            input.uid = handle->Fresh();
            if (callback)
                callback(handle, Substance_Linker_UIDCollision_Input, previous, input.uid);
        }
        else
            handle->used.insert(input.uid);
        input.graph += graphBase;
        handle->inputs.push_back(input);
    }
    return 0;
}

// Defines an output whose four channels are picked from graph outputs. The source UIDs are not
// checked here; whether the output is kept is decided when linking.
int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* handle, unsigned int* newUID, int format, int mipmaps, int,
                                      const void* block)
{
    if (!handle || !newUID || !block || mipmaps < 0)
        return Substance_Error_BadArgument;
    if (format != Substance_PF_RGBA)
        return Substance_Error_Unsupported;
    Output output;
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    for (int c = 0; c < 4; ++c)
    {
        // The block holds four records of 16 bytes, one per channel: the source UID first, then
        // the channel number. The remaining 8 bytes of a record are not read.
        std::memcpy(&output.source[c], bytes + c * 16, 4);
        std::memcpy(&output.channel[c], bytes + c * 16 + 4, 4);
        if (output.channel[c] > 3)
            return Substance_Error_BadArgument;
    }
    output.format = uint32_t(format);
    output.mipmaps = uint32_t(mipmaps);
    // The UID is drawn after all checks, so a refused call uses up no number.
    output.uid = handle->Fresh();
    handle->created.push_back(output);
    *newUID = output.uid;
    return 0;
}

// Fixes an input to a value at link time. The UID must be the one in force after any collision
// renaming, and calling it again replaces the value.
int substanceLinkerConstifyInput(SubstanceLinkerHandle* handle, unsigned int inputUID, const int value[4])
{
    if (!handle || !value)
        return Substance_Error_BadArgument;
    for (Input& input : handle->inputs)
        if (input.uid == inputUID)
        {
            input.constant = 1;
            for (int c = 0; c < 4; ++c)
                input.value[c] = float(value[c]);
            return 0;
        }
    return Substance_Error_UnknownUID;
}

// Mode 1 adds one graph output to the selection and mode 2 clears it, ignoring the UID. Selecting
// the same output twice has no further effect, since the selection is a set.
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, unsigned int uid)
{
    if (!handle)
        return Substance_Error_BadArgument;
    if (mode == 2)
    {
        handle->selected.clear();
        return 0;
    }
    if (mode != 1)
        return Substance_Error_BadArgument;
    if (std::find(handle->graphOutputs.begin(), handle->graphOutputs.end(), uid) == handle->graphOutputs.end())
        return Substance_Error_UnknownUID;
    handle->selected.insert(uid);
    return 0;
}

// Writes graphs, kept outputs and inputs in the exact field order that substanceHandleInit reads;
// the two must change together. The handle's lists are not altered, so more can be pushed or
// selected and the link repeated.
int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const unsigned char** data, size_t* size)
{
    if (!handle || !data || !size)
        return Substance_Error_BadArgument;
    if (handle->selected.empty())
        return Substance_Error_NothingSelected;
    Writer w;
    w.Raw("QSBL", 4);
    w.U32(uint32_t(handle->graphs.size()));
    for (const Graph& g : handle->graphs)
    {
        w.U32(g.log2Width);
        w.U32(g.log2Height);
    }
    // An output is kept when its red source is selected, and belongs to that source's graph.
    std::vector<Output> kept;
    for (const Output& o : handle->created)
        if (handle->selected.count(o.source[0]))
        {
            // The search finds an entry, because only UIDs present in graphOutputs can be selected
            // and none are removed from it.
            auto it = std::find(handle->graphOutputs.begin(), handle->graphOutputs.end(), o.source[0]);
            kept.push_back(o);
            kept.back().graph = handle->graphOutputGraph[size_t(it - handle->graphOutputs.begin())];
        }
    w.U32(uint32_t(kept.size()));
    for (const Output& o : kept)
    {
        w.U32(o.uid);
        w.U32(o.graph);
        w.U32(o.format);
        w.U32(o.mipmaps);
        for (int c = 0; c < 4; ++c)
        {
            w.U32(o.source[c]);
            w.U32(o.channel[c]);
        }
    }
    w.U32(uint32_t(handle->inputs.size()));
    // Constants are written too, since the runtime needs their values for the seed and the output
    // size.
    for (const Input& input : handle->inputs)
    {
        w.U32(input.uid);
        w.U32(input.graph);
        w.U32(input.type);
        w.U32(input.constant);
        for (float v : input.value)
            w.F32(v);
        w.String(input.name);
    }
    // Replaces the buffer of an earlier link, so pointers from that call must no longer be used.
    handle->linked = std::move(w.bytes);
    *data = handle->linked.data();
    *size = handle->linked.size();
    ++gLinks;
    return 0;
}

// Also frees the linked data, so the caller must have copied or loaded it by then.
int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    if (!handle)
        return Substance_Error_BadArgument;
    delete handle;
    --gOpenObjects;
    return 0;
}

// Handles made from this context still point to it, so no package may be pushed through them
// afterwards.
int substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    if (!context)
        return Substance_Error_BadArgument;
    delete context;
    --gOpenObjects;
    return 0;
}

int substanceContextInit(SubstanceContext** context)
{
    if (!context)
        return Substance_Error_BadArgument;
    *context = new SubstanceContext();
    ++gOpenObjects;
    return 0;
}

int substanceContextRelease(SubstanceContext* context)
{
    if (!context)
        return Substance_Error_BadArgument;
    delete context;
    --gOpenObjects;
    return 0;
}

// Parses into a local object and moves it to the heap at the end, so a failure allocates no handle
// and leaves the caller's pointer unchanged. Everything is copied out of the data, which can be
// freed once this returns.
int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size, void*)
{
    if (!handle || !context)
        return Substance_Error_BadArgument;
    SubstanceHandle h;
    Reader r(data, size);
    uint32_t graphCount, outputCount, inputCount;
    if (!r.Magic("QSBL") || !r.Count(graphCount, 8))
        return Substance_Error_BadData;
    h.graphs.resize(graphCount);
    for (Graph& g : h.graphs)
        if (!r.U32(g.log2Width) || !r.U32(g.log2Height) || g.log2Width > kMaxLog2Size || g.log2Height > kMaxLog2Size)
            return Substance_Error_BadData;
    // An output takes exactly 48 bytes: four 4-byte fields, then four pairs of source and channel
    // at 8 bytes each.
    if (!r.Count(outputCount, 48))
        return Substance_Error_BadData;
    h.outputs.resize(outputCount);
    for (Output& o : h.outputs)
    {
        // The graph index is checked here because OutputSize uses it to index the graph list
        // without a check of its own.
        if (!r.U32(o.uid) || !r.U32(o.graph) || !r.U32(o.format) || !r.U32(o.mipmaps) || o.graph >= graphCount)
            return Substance_Error_BadData;
        for (int c = 0; c < 4; ++c)
            if (!r.U32(o.source[c]) || !r.U32(o.channel[c]) || o.channel[c] > 3)
                return Substance_Error_BadData;
    }
    // An input takes at least 36 bytes: four 4-byte fields, four floats and the length of its
    // name.
    if (!r.Count(inputCount, 36))
        return Substance_Error_BadData;
    h.inputs.resize(inputCount);
    for (uint32_t i = 0; i < inputCount; ++i)
    {
        Input& input = h.inputs[i];
        if (!r.U32(input.uid) || !r.U32(input.graph) || !r.U32(input.type) || !r.U32(input.constant) ||
            input.graph >= graphCount)
            return Substance_Error_BadData;
        for (float& v : input.value)
            if (!r.F32(v))
                return Substance_Error_BadData;
        if (!r.String(input.name))
            return Substance_Error_BadData;
        if (!input.constant)
            h.live.push_back(i);
    }
    if (!r.AtEnd())
        return Substance_Error_BadData;
    *handle = new SubstanceHandle(std::move(h));
    ++gOpenObjects;
    return 0;
}

int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned int index, SubstanceInputDesc* desc)
{
    if (!handle || !desc)
        return Substance_Error_BadArgument;
    if (index >= handle->live.size())
        return Substance_Error_Index;
    const Input& input = handle->inputs[handle->live[index]];
    desc->inputId = input.uid;
    desc->inputType = input.type;
    // Points into the handle's own string, so it is valid until the handle is released.
    desc->identifier = input.name.c_str();
    // This is the current value: after substanceHandleSetInputFloat it shows what was set there.
    std::memcpy(desc->defaultValue, input.value, sizeof(desc->defaultValue));
    return 0;
}

int substanceHandleRelease(SubstanceHandle* handle)
{
    if (!handle)
        return Substance_Error_BadArgument;
    delete handle;
    --gOpenObjects;
    return 0;
}

int substanceHandleGetInputCount(SubstanceHandle* handle, unsigned int* count)
{
    if (!handle || !count)
        return Substance_Error_BadArgument;
    *count = unsigned(handle->live.size());
    return 0;
}

// Takes effect at the next description or render, as neither keeps a cached result. Changing
// "$outputsize" can therefore change the buffer size a render needs.
int substanceHandleSetInputFloat(SubstanceHandle* handle, unsigned int index, const float value[4])
{
    if (!handle || !value)
        return Substance_Error_BadArgument;
    if (index >= handle->live.size())
        return Substance_Error_Index;
    std::memcpy(handle->inputs[handle->live[index]].value, value, sizeof(float) * 4);
    return 0;
}

int substanceHandleGetOutputCount(SubstanceHandle* handle, unsigned int* count)
{
    if (!handle || !count)
        return Substance_Error_BadArgument;
    *count = unsigned(handle->outputs.size());
    return 0;
}

// The size is worked out from the inputs as they stand at this call.
int substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned int index, SubstanceOutputDesc* desc)
{
    if (!handle || !desc)
        return Substance_Error_BadArgument;
    if (index >= handle->outputs.size())
        return Substance_Error_Index;
    const Output& o = handle->outputs[index];
    desc->outputId = o.uid;
    desc->format = o.format;
    OutputSize(handle->graphs, handle->inputs, o.graph, desc->width, desc->height);
    const unsigned full = FullChain(desc->width, desc->height);
    // A request for 0 levels means the full chain, and larger requests are cut to it. A 256 x 256
    // output has 9 levels, so asking for 20 gives 9.
    desc->mipmapCount = o.mipmaps == 0 ? full : std::min(o.mipmaps, full);
    return 0;
}

// Adds up tightly packed levels at 4 bytes a pixel: 4 x 4 with three levels takes 64 + 16 + 4 = 84
// bytes. It halves sizes just as the renderer does, so the two must stay in step.
size_t substanceOutputByteSize(const SubstanceOutputDesc* desc)
{
    size_t total = 0;
    unsigned w = desc->width, h = desc->height;
    for (unsigned level = 0; level < desc->mipmapCount; ++level)
    {
        total += size_t(w) * h * 4;
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    return total;
}

// Fills the caller's buffer with all levels, largest first, row by row and without padding. The
// buffer must hold substanceOutputByteSize bytes for the output's current description, so fetch
// that after the last input change.
int substanceHandleRenderOutput(SubstanceHandle* handle, unsigned int index, SubstanceTexture_* texture)
{
    SubstanceOutputDesc desc;
    if (!texture || !texture->buffer)
        return Substance_Error_BadArgument;
    // This call also rejects a null handle or a bad index, so the output lookup below needs no
    // check.
    if (int result = substanceHandleGetOutputDesc(handle, index, &desc))
        return result;
    const Output& o = handle->outputs[index];
    const uint32_t seed = Seed(handle->inputs, o.graph);
    uint8_t* out = static_cast<uint8_t*>(texture->buffer);
    unsigned w = desc.width, h = desc.height;
    for (unsigned level = 0; level < desc.mipmapCount; ++level)
    {
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                for (unsigned c = 0; c < 4; ++c)
                    *out++ = substancePatternValue(o.source[c], o.channel[c], x, y, seed);
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    // The narrowing loses nothing: a side is at most 4096 and a full chain at most 13 levels.
    texture->level0Width = uint16_t(desc.width);
    texture->level0Height = uint16_t(desc.height);
    texture->pixelFormat = uint8_t(o.format);
    texture->channelsOrder = 0;
    texture->mipmapCount = uint8_t(desc.mipmapCount);
    return 0;
}

// The sum is cut to its low 8 bits, so values wrap at 256. Source 1, channel 2, x 3, y 4 and seed
// 5 give 17 + 128 + 24 + 16 + 5 = 190. Along x the pattern repeats every 32 pixels, along y every
// 64.
uint8_t substancePatternValue(unsigned int sourceUID, unsigned int channel, unsigned int x, unsigned int y, uint32_t seed)
{
    return uint8_t(sourceUID * 17u + channel * 64u + x * 8u + y * 4u + seed);
}

int substanceKitOpenObjectCount()
{
    return gOpenObjects.load();
}

// Counts successful links over the life of the process; nothing resets it.
int substanceKitLinkCount()
{
    return gLinks.load();
}
}
