// The sweep: the event queue, the dictionary of active edges and the plane sweep that builds the
// arrangement of the contours and the winding number of every region.

#include <algorithm>
#include <cmath>

#include "External/libtess2/libtess2/Internal/tessinternal.h"

namespace
{
[[noreturn]] void Fail()
{
    throw TessFailure();
}

// ---- Edge dictionary: a sorted doubly linked list with a head node (key null) ----

using DictLeq = bool (*)(TESStesselator* frame, void* key1, void* key2);

} // namespace

struct Dict
{
    DictNode head;
    TESStesselator* frame;
    BucketAlloc* nodePool;
    DictLeq leq;
};

namespace
{
Dict* dictNewDict(TESSalloc* alloc, TESStesselator* frame, DictLeq leq)
{
    Dict* dict = static_cast<Dict*>(alloc->allocate(alloc->context, sizeof(Dict)));
    if (dict == nullptr)
        return nullptr;
    dict->head.key = nullptr;
    dict->head.next = &dict->head;
    dict->head.prev = &dict->head;
    dict->frame = frame;
    dict->leq = leq;
    if (alloc->dictBucketSize < 16)
        alloc->dictBucketSize = 16;
    if (alloc->dictBucketSize > 4096)
        alloc->dictBucketSize = 4096;
    dict->nodePool = createBucketAlloc(alloc, "Dict", sizeof(DictNode), unsigned(alloc->dictBucketSize));
    if (dict->nodePool == nullptr)
    {
        alloc->release(alloc->context, dict);
        return nullptr;
    }
    return dict;
}

void dictDeleteDict(TESSalloc* alloc, Dict* dict)
{
    deleteBucketAlloc(dict->nodePool);
    alloc->release(alloc->context, dict);
}

DictNode* dictInsertBefore(Dict* dict, DictNode* node, void* key)
{
    do
    {
        node = node->prev;
    } while (node->key != nullptr && !dict->leq(dict->frame, node->key, key));
    DictNode* newNode = static_cast<DictNode*>(bucketAlloc(dict->nodePool));
    if (newNode == nullptr)
        return nullptr;
    newNode->key = key;
    newNode->next = node->next;
    node->next->prev = newNode;
    newNode->prev = node;
    node->next = newNode;
    return newNode;
}

void dictDelete(Dict* dict, DictNode* node)
{
    node->next->prev = node->prev;
    node->prev->next = node->next;
    bucketFree(dict->nodePool, node);
}

DictNode* dictSearch(Dict* dict, void* key)
{
    DictNode* node = &dict->head;
    do
    {
        node = node->next;
    } while (node->key != nullptr && !dict->leq(dict->frame, key, node->key));
    return node;
}

// ---- Event queue: a sorted array for the initial vertices, a heap for vertices made later ----

constexpr int32_t kInvalidHandle = 0x0FFFFFFF;

struct PQnode
{
    int32_t handle;
};
struct PQhandleElem
{
    TESSvertex* key;
    int32_t node;
};

struct PriorityQHeap
{
    PQnode* nodes;
    PQhandleElem* handles;
    int32_t size, max;
    int32_t freeList;
    bool initialized;
};

} // namespace

struct PriorityQ
{
    PriorityQHeap heap;
    TESSvertex** keys;
    TESSvertex*** order;
    int32_t size, max;
    bool initialized;
};

namespace
{
bool Leq(const TESSvertex* x, const TESSvertex* y) { return VertLeq(x, y); }

void FloatDown(PriorityQHeap* pq, int32_t curr)
{
    PQnode* n = pq->nodes;
    PQhandleElem* h = pq->handles;
    const int32_t hCurr = n[curr].handle;
    for (;;)
    {
        int32_t child = curr << 1;
        if (child < pq->size && Leq(h[n[child + 1].handle].key, h[n[child].handle].key))
            ++child;
        if (child > pq->size || Leq(h[hCurr].key, h[n[child].handle].key))
        {
            n[curr].handle = hCurr;
            h[hCurr].node = curr;
            break;
        }
        const int32_t hChild = n[child].handle;
        n[curr].handle = hChild;
        h[hChild].node = curr;
        curr = child;
    }
}

void FloatUp(PriorityQHeap* pq, int32_t curr)
{
    PQnode* n = pq->nodes;
    PQhandleElem* h = pq->handles;
    const int32_t hCurr = n[curr].handle;
    for (;;)
    {
        const int32_t parent = curr >> 1;
        const int32_t hParent = n[parent].handle;
        if (parent == 0 || Leq(h[hParent].key, h[hCurr].key))
        {
            n[curr].handle = hCurr;
            h[hCurr].node = curr;
            break;
        }
        n[curr].handle = hParent;
        h[hParent].node = curr;
        curr = parent;
    }
}

TESSvertex* HeapMinimum(const PriorityQHeap* pq) { return pq->handles[pq->nodes[1].handle].key; }

int32_t HeapInsert(TESSalloc* alloc, PriorityQHeap* pq, TESSvertex* keyNew)
{
    const int32_t curr = pq->size + 1;
    if (curr * 2 > pq->max)
    {
        if (alloc->reallocate == nullptr)
            return kInvalidHandle;
        const int32_t newMax = pq->max << 1;
        PQnode* nodes = static_cast<PQnode*>(
            alloc->reallocate(alloc->context, pq->nodes, unsigned((newMax + 1) * sizeof(PQnode))));
        if (nodes == nullptr)
            return kInvalidHandle;
        pq->nodes = nodes;
        PQhandleElem* handles = static_cast<PQhandleElem*>(
            alloc->reallocate(alloc->context, pq->handles, unsigned((newMax + 1) * sizeof(PQhandleElem))));
        if (handles == nullptr)
            return kInvalidHandle;
        pq->handles = handles;
        pq->max = newMax;
    }
    pq->size = curr;
    int32_t freeHandle;
    if (pq->freeList == 0)
        freeHandle = curr;
    else
    {
        freeHandle = pq->freeList;
        pq->freeList = pq->handles[freeHandle].node;
    }
    pq->nodes[curr].handle = freeHandle;
    pq->handles[freeHandle].node = curr;
    pq->handles[freeHandle].key = keyNew;
    if (pq->initialized)
        FloatUp(pq, curr);
    return freeHandle;
}

TESSvertex* HeapExtractMin(PriorityQHeap* pq)
{
    PQnode* n = pq->nodes;
    PQhandleElem* h = pq->handles;
    const int32_t hMin = n[1].handle;
    TESSvertex* min = h[hMin].key;
    if (pq->size > 0)
    {
        n[1].handle = n[pq->size].handle;
        h[n[1].handle].node = 1;
        h[hMin].key = nullptr;
        h[hMin].node = pq->freeList;
        pq->freeList = hMin;
        if (--pq->size > 0)
            FloatDown(pq, 1);
    }
    return min;
}

void HeapDelete(PriorityQHeap* pq, int32_t hCurr)
{
    PQnode* n = pq->nodes;
    PQhandleElem* h = pq->handles;
    const int32_t curr = h[hCurr].node;
    n[curr].handle = n[pq->size].handle;
    h[n[curr].handle].node = curr;
    if (curr <= --pq->size)
    {
        if (curr <= 1 || Leq(h[n[curr >> 1].handle].key, h[n[curr].handle].key))
            FloatDown(pq, curr);
        else
            FloatUp(pq, curr);
    }
    h[hCurr].key = nullptr;
    h[hCurr].node = pq->freeList;
    pq->freeList = hCurr;
}

void pqDeletePriorityQ(TESSalloc* alloc, PriorityQ* pq)
{
    if (pq->heap.handles != nullptr)
        alloc->release(alloc->context, pq->heap.handles);
    if (pq->heap.nodes != nullptr)
        alloc->release(alloc->context, pq->heap.nodes);
    if (pq->order != nullptr)
        alloc->release(alloc->context, pq->order);
    if (pq->keys != nullptr)
        alloc->release(alloc->context, pq->keys);
    alloc->release(alloc->context, pq);
}

PriorityQ* pqNewPriorityQ(TESSalloc* alloc, int32_t size)
{
    PriorityQ* pq = static_cast<PriorityQ*>(alloc->allocate(alloc->context, sizeof(PriorityQ)));
    if (pq == nullptr)
        return nullptr;
    pq->heap.nodes = nullptr;
    pq->heap.handles = nullptr;
    pq->heap.size = 0;
    pq->heap.max = size;
    pq->heap.freeList = 0;
    pq->heap.initialized = false;
    pq->keys = nullptr;
    pq->order = nullptr;
    pq->size = 0;
    pq->max = size;
    pq->initialized = false;
    pq->heap.nodes = static_cast<PQnode*>(alloc->allocate(alloc->context, unsigned((size + 1) * sizeof(PQnode))));
    if (pq->heap.nodes != nullptr)
        pq->heap.handles =
            static_cast<PQhandleElem*>(alloc->allocate(alloc->context, unsigned((size + 1) * sizeof(PQhandleElem))));
    if (pq->heap.handles != nullptr)
        pq->keys = static_cast<TESSvertex**>(alloc->allocate(alloc->context, unsigned(size * sizeof(TESSvertex*))));
    if (pq->keys == nullptr)
    {
        pqDeletePriorityQ(alloc, pq);
        return nullptr;
    }
    pq->heap.nodes[1].handle = 1; // so that Minimum() returns null when empty
    pq->heap.handles[1].key = nullptr;
    return pq;
}

// Sorts the initial keys into descending order once: randomised quicksort with a fixed seed,
// insertion sort for short ranges.
bool pqInit(TESSalloc* alloc, PriorityQ* pq)
{
    pq->order =
        static_cast<TESSvertex***>(alloc->allocate(alloc->context, unsigned((pq->size + 1) * sizeof(TESSvertex**))));
    if (pq->order == nullptr)
        return false;
    struct Range
    {
        TESSvertex*** p;
        TESSvertex*** r;
    };
    Range stack[64];
    Range* top = stack;
    TESSvertex*** p = pq->order;
    TESSvertex*** r = p + pq->size - 1;
    TESSvertex** piv = pq->keys;
    for (TESSvertex*** i = p; i <= r; ++piv, ++i)
        *i = piv;
    uint32_t seed = 2016473283u;
    auto lessThan = [](TESSvertex** x, TESSvertex** y) { return !Leq(*y, *x); };
    auto greaterThan = [](TESSvertex** x, TESSvertex** y) { return !Leq(*x, *y); };
    top->p = p;
    top->r = r;
    ++top;
    while (--top >= stack)
    {
        p = top->p;
        r = top->r;
        while (r - p + 1 > 10)
        {
            seed = seed * 1539415821u + 1u;
            TESSvertex*** i = p + seed % uint32_t(r - p + 1);
            TESSvertex** pivot = *i;
            *i = *p;
            *p = pivot;
            i = p - 1;
            TESSvertex*** j = r + 1;
            do
            {
                do
                {
                    ++i;
                } while (greaterThan(*i, pivot));
                do
                {
                    --j;
                } while (lessThan(*j, pivot));
                std::swap(*i, *j);
            } while (i < j);
            std::swap(*i, *j); // undo the last swap
            // Keep the larger part for later, go on with the smaller one.
            if (i - p < r - j)
            {
                top->p = j + 1;
                top->r = r;
                ++top;
                r = i - 1;
            }
            else
            {
                top->p = p;
                top->r = i - 1;
                ++top;
                p = j + 1;
            }
        }
        for (TESSvertex*** i = p + 1; i <= r; ++i)
        {
            TESSvertex** pivot = *i;
            TESSvertex*** j = i;
            for (; j > p && lessThan(*(j - 1), pivot); --j)
                *j = *(j - 1);
            *j = pivot;
        }
    }
    pq->max = pq->size;
    pq->initialized = true;
    pq->heap.initialized = true;
    return true;
}

int32_t pqInsert(TESSalloc* alloc, PriorityQ* pq, TESSvertex* keyNew)
{
    if (pq->initialized)
        return HeapInsert(alloc, &pq->heap, keyNew);
    const int32_t curr = pq->size;
    if (curr >= pq->max)
        return kInvalidHandle; // the queue was sized for every initial vertex
    pq->size++;
    pq->keys[curr] = keyNew;
    return -(curr + 1);
}

TESSvertex* pqExtractMin(PriorityQ* pq)
{
    if (pq->size == 0)
        return HeapExtractMin(&pq->heap);
    TESSvertex* sortMin = *(pq->order[pq->size - 1]);
    if (pq->heap.size != 0)
    {
        TESSvertex* heapMin = HeapMinimum(&pq->heap);
        if (Leq(heapMin, sortMin))
            return HeapExtractMin(&pq->heap);
    }
    do
    {
        --pq->size;
    } while (pq->size > 0 && *(pq->order[pq->size - 1]) == nullptr);
    return sortMin;
}

TESSvertex* pqMinimum(PriorityQ* pq)
{
    if (pq->size == 0)
        return HeapMinimum(&pq->heap);
    TESSvertex* sortMin = *(pq->order[pq->size - 1]);
    if (pq->heap.size != 0)
    {
        TESSvertex* heapMin = HeapMinimum(&pq->heap);
        if (Leq(heapMin, sortMin))
            return heapMin;
    }
    return sortMin;
}

void pqDelete(PriorityQ* pq, int32_t curr)
{
    if (curr >= 0)
    {
        HeapDelete(&pq->heap, curr);
        return;
    }
    curr = -(curr + 1);
    pq->keys[curr] = nullptr;
    while (pq->size > 0 && *(pq->order[pq->size - 1]) == nullptr)
        --pq->size;
}

// ---- Geometry for crossings ----

float TransEval(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    const float gapL = v->t - u->t;
    const float gapR = w->t - v->t;
    if (gapL + gapR > 0)
    {
        if (gapL < gapR)
            return (v->s - u->s) + (u->s - w->s) * (gapL / (gapL + gapR));
        return (v->s - w->s) + (w->s - u->s) * (gapR / (gapL + gapR));
    }
    return 0;
}

float TransSign(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    const float gapL = v->t - u->t;
    const float gapR = w->t - v->t;
    if (gapL + gapR > 0)
        return (v->s - w->s) * gapL + (v->s - u->s) * gapR;
    return 0;
}

// x + (y - x) * a / (a + b) with non-negative weights; the midpoint when both are zero.
float Interpolate(float a, float x, float b, float y)
{
    a = a < 0 ? 0 : a;
    b = b < 0 ? 0 : b;
    if (a <= b)
    {
        if (b == 0)
            return x / 2 + y / 2;
        return x + (y - x) * (a / (a + b));
    }
    return y + (x - y) * (b / (a + b));
}

using VertexOrder = bool (*)(const TESSvertex*, const TESSvertex*);
using VertexMeasure = float (*)(const TESSvertex*, const TESSvertex*, const TESSvertex*);

// One coordinate of the crossing of o1-d1 and o2-d2, with the edges ordered along that coordinate
// by `leq` and measured across it by `eval` and `sign`.
float IntersectCoordinate(const TESSvertex* o1, const TESSvertex* d1, const TESSvertex* o2, const TESSvertex* d2,
                          VertexOrder leq, VertexMeasure eval, VertexMeasure sign, float TESSvertex::*coord)
{
    if (!leq(o1, d1))
        std::swap(o1, d1);
    if (!leq(o2, d2))
        std::swap(o2, d2);
    if (!leq(o1, o2))
    {
        std::swap(o1, o2);
        std::swap(d1, d2);
    }
    if (!leq(o2, d1))
        return (o2->*coord + d1->*coord) / 2; // no overlap
    float z1, z2;
    const TESSvertex* far;
    if (leq(d1, d2))
    {
        z1 = eval(o1, o2, d1);
        z2 = eval(o2, d1, d2);
        far = d1;
    }
    else
    {
        z1 = sign(o1, o2, d1);
        z2 = -sign(o1, d2, d1);
        far = d2;
    }
    if (z1 + z2 < 0)
    {
        z1 = -z1;
        z2 = -z2;
    }
    return Interpolate(z1, o2->*coord, z2, far->*coord);
}

// The crossing of o1-d1 and o2-d2, each coordinate interpolated separately.
void EdgeIntersect(const TESSvertex* o1, const TESSvertex* d1, const TESSvertex* o2, const TESSvertex* d2,
                   TESSvertex* v)
{
    v->s = IntersectCoordinate(o1, d1, o2, d2, &VertLeq, &EdgeEval, &EdgeSign, &TESSvertex::s);
    v->t = IntersectCoordinate(o1, d1, o2, d2, &TransLeq, &TransEval, &TransSign, &TESSvertex::t);
}

// ---- The sweep ----

ActiveRegion* RegionBelow(ActiveRegion* r) { return static_cast<ActiveRegion*>(r->dictNode->prev->key); }
ActiveRegion* RegionAbove(ActiveRegion* r) { return static_cast<ActiveRegion*>(r->dictNode->next->key); }

void AddWinding(TESShalfEdge* eDst, TESShalfEdge* eSrc)
{
    eDst->winding += eSrc->winding;
    eDst->sym->winding += eSrc->sym->winding;
}

// Orders two active regions by where their upper edges cross the sweep line at the current event.
bool EdgeLeq(TESStesselator* tess, void* key1, void* key2)
{
    const ActiveRegion* reg1 = static_cast<const ActiveRegion*>(key1);
    const ActiveRegion* reg2 = static_cast<const ActiveRegion*>(key2);
    TESSvertex* event = tess->currentEvent;
    TESShalfEdge* e1 = reg1->upperEdge;
    TESShalfEdge* e2 = reg2->upperEdge;
    if (Dst(e1) == event)
    {
        if (Dst(e2) == event)
        {
            // Both edges end at the event: sort by slope.
            if (VertLeq(e1->org, e2->org))
                return EdgeSign(Dst(e2), e1->org, e2->org) <= 0;
            return EdgeSign(Dst(e1), e2->org, e1->org) >= 0;
        }
        return EdgeSign(Dst(e2), event, e2->org) <= 0;
    }
    if (Dst(e2) == event)
        return EdgeSign(Dst(e1), event, e1->org) >= 0;
    const float t1 = EdgeEval(Dst(e1), event, e1->org);
    const float t2 = EdgeEval(Dst(e2), event, e2->org);
    return t1 >= t2;
}

void DeleteRegion(TESStesselator* tess, ActiveRegion* reg)
{
    reg->upperEdge->region = nullptr;
    dictDelete(tess->edgeDict, reg->dictNode);
    bucketFree(tess->regionPool, reg);
}

// Replaces a temporary upper edge by a real one.
void FixUpperEdge(TESStesselator* tess, ActiveRegion* reg, TESShalfEdge* newEdge)
{
    if (!tessMeshDelete(tess->mesh, reg->upperEdge))
        Fail();
    reg->tempUpperEdge = 0;
    reg->upperEdge = newEdge;
    newEdge->region = reg;
}

ActiveRegion* TopLeftRegion(TESStesselator* tess, ActiveRegion* reg)
{
    TESSvertex* org = reg->upperEdge->org;
    // Find the region above the uppermost edge with the same origin.
    do
    {
        reg = RegionAbove(reg);
    } while (reg->upperEdge->org == org);
    // A temporary edge above must be replaced by a real one to the left-going edges.
    if (reg->tempUpperEdge)
    {
        TESShalfEdge* e = tessMeshConnect(tess->mesh, RegionBelow(reg)->upperEdge->sym, reg->upperEdge->lnext);
        if (e == nullptr)
            Fail();
        FixUpperEdge(tess, reg, e);
        reg = RegionAbove(reg);
    }
    return reg;
}

ActiveRegion* TopRightRegion(ActiveRegion* reg)
{
    TESSvertex* dst = Dst(reg->upperEdge);
    do
    {
        reg = RegionAbove(reg);
    } while (Dst(reg->upperEdge) == dst);
    return reg;
}

ActiveRegion* AddRegionBelow(TESStesselator* tess, ActiveRegion* regAbove, TESShalfEdge* eNewUp)
{
    ActiveRegion* regNew = static_cast<ActiveRegion*>(bucketAlloc(tess->regionPool));
    if (regNew == nullptr)
        Fail();
    regNew->upperEdge = eNewUp;
    regNew->dictNode = dictInsertBefore(tess->edgeDict, regAbove->dictNode, regNew);
    if (regNew->dictNode == nullptr)
    {
        bucketFree(tess->regionPool, regNew);
        Fail();
    }
    regNew->regionWinding = 0;
    regNew->filled = 0;
    regNew->tempUpperEdge = 0;
    regNew->isSentinel = 0;
    regNew->needsCheck = 0;
    eNewUp->region = regNew;
    return regNew;
}

bool IsWindingInside(const TESStesselator* tess, int n)
{
    switch (tess->fillRule)
    {
    case kTessWindingOdd: return (n & 1) != 0;
    case kTessWindingNonZero: return n != 0;
    case kTessWindingPositive: return n > 0;
    case kTessWindingNegative: return n < 0;
    case kTessWindingAbsGeqTwo: return n >= 2 || n <= -2;
    default: return false;
    }
}

void ComputeWinding(TESStesselator* tess, ActiveRegion* reg)
{
    reg->regionWinding = RegionAbove(reg)->regionWinding + reg->upperEdge->winding;
    reg->filled = IsWindingInside(tess, reg->regionWinding);
}

// The region is closed: its face takes the region's filled state.
void FinishRegion(TESStesselator* tess, ActiveRegion* reg)
{
    TESShalfEdge* e = reg->upperEdge;
    TESSface* f = e->lface;
    f->filled = uint8_t(reg->filled);
    f->edge = e; // optimisation for the monotone triangulation
    DeleteRegion(tess, reg);
}

// Closes the regions from regFirst down to regLast (or until the edges no longer share an origin)
// and returns the lowest left-going edge.
TESShalfEdge* FinishLeftRegions(TESStesselator* tess, ActiveRegion* regFirst, ActiveRegion* regLast)
{
    ActiveRegion* regPrev = regFirst;
    TESShalfEdge* ePrev = regFirst->upperEdge;
    while (regPrev != regLast)
    {
        regPrev->tempUpperEdge = 0; // placement was OK
        ActiveRegion* reg = RegionBelow(regPrev);
        TESShalfEdge* e = reg->upperEdge;
        if (e->org != ePrev->org)
        {
            if (!reg->tempUpperEdge)
            {
                // Not a left-going edge of the event: stop here.
                FinishRegion(tess, regPrev);
                break;
            }
            // A temporary edge: replace it by a real edge to the event.
            e = tessMeshConnect(tess->mesh, Lprev(ePrev), e->sym);
            if (e == nullptr)
                Fail();
            FixUpperEdge(tess, reg, e);
        }
        // Relink the edges so the mesh order matches the dictionary order.
        if (ePrev->onext != e)
        {
            if (!tessMeshSplice(tess->mesh, Oprev(e), e))
                Fail();
            if (!tessMeshSplice(tess->mesh, ePrev, e))
                Fail();
        }
        FinishRegion(tess, regPrev);
        ePrev = reg->upperEdge;
        regPrev = reg;
    }
    return ePrev;
}

void WalkDirtyRegions(TESStesselator* tess, ActiveRegion* regUp);
bool CheckForRightSplice(TESStesselator* tess, ActiveRegion* regUp);

// Adds the right-going edges eFirst..eLast (ccw around their origin) below regUp and sets the
// winding numbers of the regions between them.
void AddRightEdges(TESStesselator* tess, ActiveRegion* regUp, TESShalfEdge* eFirst, TESShalfEdge* eLast,
                   TESShalfEdge* eTopLeft, bool cleanUp)
{
    TESShalfEdge* e = eFirst;
    do
    {
        AddRegionBelow(tess, regUp, e->sym);
        e = e->onext;
    } while (e != eLast);

    if (eTopLeft == nullptr)
        eTopLeft = Rprev(RegionBelow(regUp)->upperEdge);
    ActiveRegion* regPrev = regUp;
    TESShalfEdge* ePrev = eTopLeft;
    bool firstTime = true;
    ActiveRegion* reg;
    for (;;)
    {
        reg = RegionBelow(regPrev);
        e = reg->upperEdge->sym;
        if (e->org != ePrev->org)
            break;
        if (e->onext != ePrev)
        {
            // Unlink e and relink it below ePrev.
            if (!tessMeshSplice(tess->mesh, Oprev(e), e))
                Fail();
            if (!tessMeshSplice(tess->mesh, Oprev(ePrev), e))
                Fail();
        }
        reg->regionWinding = regPrev->regionWinding - e->winding;
        reg->filled = IsWindingInside(tess, reg->regionWinding);
        regPrev->needsCheck = 1;
        if (!firstTime && CheckForRightSplice(tess, regPrev))
        {
            AddWinding(e, ePrev);
            DeleteRegion(tess, regPrev);
            if (!tessMeshDelete(tess->mesh, ePrev))
                Fail();
        }
        firstTime = false;
        regPrev = reg;
        ePrev = e;
    }
    regPrev->needsCheck = 1;
    if (cleanUp)
        WalkDirtyRegions(tess, regPrev);
}

void SpliceMergeVertices(TESStesselator* tess, TESShalfEdge* e1, TESShalfEdge* e2)
{
    if (!tessMeshSplice(tess->mesh, e1, e2))
        Fail();
}

// Adds to isect the position of org-dst, weighted by the distance to the other end.
void VertexWeights(TESSvertex* isect, const TESSvertex* org, const TESSvertex* dst)
{
    const float t1 = std::fabs(org->s - isect->s) + std::fabs(org->t - isect->t);
    const float t2 = std::fabs(dst->s - isect->s) + std::fabs(dst->t - isect->t);
    const float sum = t1 + t2;
    const float w0 = sum > 0 ? 0.5F * t2 / sum : 0.25F;
    const float w1 = sum > 0 ? 0.5F * t1 / sum : 0.25F;
    for (int i = 0; i < 3; ++i)
        isect->position[i] += w0 * org->position[i] + w1 * dst->position[i];
}

void GetIntersectData(TESSvertex* isect, const TESSvertex* orgUp, const TESSvertex* dstUp, const TESSvertex* orgLo,
                      const TESSvertex* dstLo)
{
    isect->position[0] = isect->position[1] = isect->position[2] = 0;
    isect->inputIndex = kTessUndef;
    VertexWeights(isect, orgUp, dstUp);
    VertexWeights(isect, orgLo, dstLo);
}

// Checks the order of the upper and lower edges' origins and splices one into the other edge when
// it lies on the wrong side. True when something changed.
bool CheckForRightSplice(TESStesselator* tess, ActiveRegion* regUp)
{
    ActiveRegion* regLo = RegionBelow(regUp);
    TESShalfEdge* eUp = regUp->upperEdge;
    TESShalfEdge* eLo = regLo->upperEdge;
    if (VertLeq(eUp->org, eLo->org))
    {
        if (EdgeSign(Dst(eLo), eUp->org, eLo->org) > 0)
            return false;
        if (!VertEq(eUp->org, eLo->org))
        {
            // Splice eUp->org into eLo.
            if (tessMeshSplitEdge(tess->mesh, eLo->sym) == nullptr)
                Fail();
            if (!tessMeshSplice(tess->mesh, eUp, Oprev(eLo)))
                Fail();
            regUp->needsCheck = regLo->needsCheck = 1;
        }
        else if (eUp->org != eLo->org)
        {
            // Merge the two vertices, discarding eUp->org.
            pqDelete(tess->eventQueue, eUp->org->queueHandle);
            SpliceMergeVertices(tess, Oprev(eLo), eUp);
        }
    }
    else
    {
        if (EdgeSign(Dst(eUp), eLo->org, eUp->org) < 0)
            return false;
        // eLo->org lies above eUp: splice it into eUp.
        RegionAbove(regUp)->needsCheck = regUp->needsCheck = 1;
        if (tessMeshSplitEdge(tess->mesh, eUp->sym) == nullptr)
            Fail();
        if (!tessMeshSplice(tess->mesh, Oprev(eLo), eUp))
            Fail();
    }
    return true;
}

// The same for the destinations (left ends).
bool CheckForLeftSplice(TESStesselator* tess, ActiveRegion* regUp)
{
    ActiveRegion* regLo = RegionBelow(regUp);
    TESShalfEdge* eUp = regUp->upperEdge;
    TESShalfEdge* eLo = regLo->upperEdge;
    if (VertLeq(Dst(eUp), Dst(eLo)))
    {
        if (EdgeSign(Dst(eUp), Dst(eLo), eUp->org) < 0)
            return false;
        // eLo->dst lies above eUp: splice it into eUp.
        RegionAbove(regUp)->needsCheck = regUp->needsCheck = 1;
        TESShalfEdge* e = tessMeshSplitEdge(tess->mesh, eUp);
        if (e == nullptr)
            Fail();
        if (!tessMeshSplice(tess->mesh, eLo->sym, e))
            Fail();
        e->lface->filled = uint8_t(regUp->filled);
    }
    else
    {
        if (EdgeSign(Dst(eLo), Dst(eUp), eLo->org) > 0)
            return false;
        // eUp->dst lies below eLo: splice it into eLo.
        regUp->needsCheck = regLo->needsCheck = 1;
        TESShalfEdge* e = tessMeshSplitEdge(tess->mesh, eLo);
        if (e == nullptr)
            Fail();
        if (!tessMeshSplice(tess->mesh, eUp->lnext, eLo->sym))
            Fail();
        Rface(e)->filled = uint8_t(regUp->filled);
    }
    return true;
}

// Sets a vertex made by splitting an edge at the event to the event's place.
void MoveToEvent(TESSvertex* v, const TESSvertex* event)
{
    v->s = event->s;
    v->t = event->t;
    v->position[0] = event->position[0];
    v->position[1] = event->position[1];
    v->position[2] = event->position[2];
}

// Checks whether the upper and lower edges of regUp cross and, when they do, splits both at the
// crossing. True when WalkDirtyRegions ran recursively.
bool CheckForIntersect(TESStesselator* tess, ActiveRegion* regUp)
{
    ActiveRegion* regLo = RegionBelow(regUp);
    TESShalfEdge* eUp = regUp->upperEdge;
    TESShalfEdge* eLo = regLo->upperEdge;
    TESSvertex* orgUp = eUp->org;
    TESSvertex* orgLo = eLo->org;
    TESSvertex* dstUp = Dst(eUp);
    TESSvertex* dstLo = Dst(eLo);
    TESSvertex* event = tess->currentEvent;

    if (orgUp == orgLo)
        return false; // right ends are the same
    const float tMinUp = std::min(orgUp->t, dstUp->t);
    const float tMaxLo = std::max(orgLo->t, dstLo->t);
    if (tMinUp > tMaxLo)
        return false; // t ranges do not overlap
    if (VertLeq(orgUp, orgLo))
    {
        if (EdgeSign(dstLo, orgUp, orgLo) > 0)
            return false;
    }
    else if (EdgeSign(dstUp, orgLo, orgUp) < 0)
        return false;

    // The edges cross, at least marginally.
    TESSvertex isect{};
    EdgeIntersect(dstUp, orgUp, dstLo, orgLo, &isect);
    if (VertLeq(&isect, event))
    {
        // Left of the sweep line: move it onto the event.
        isect.s = event->s;
        isect.t = event->t;
    }
    // Not right of the rightmost origin either.
    TESSvertex* orgMin = VertLeq(orgUp, orgLo) ? orgUp : orgLo;
    if (VertLeq(orgMin, &isect))
    {
        isect.s = orgMin->s;
        isect.t = orgMin->t;
    }
    if (VertEq(&isect, orgUp) || VertEq(&isect, orgLo))
    {
        // The crossing is one of the right ends.
        (void)CheckForRightSplice(tess, regUp);
        return false;
    }

    if ((!VertEq(dstUp, event) && EdgeSign(dstUp, event, &isect) >= 0) ||
        (!VertEq(dstLo, event) && EdgeSign(dstLo, event, &isect) <= 0))
    {
        // A new edge would pass on the wrong side of the event, or through it.
        if (dstLo == event)
        {
            // Splice dstLo into eUp and process the new regions.
            if (tessMeshSplitEdge(tess->mesh, eUp->sym) == nullptr)
                Fail();
            if (!tessMeshSplice(tess->mesh, eLo->sym, eUp))
                Fail();
            regUp = TopLeftRegion(tess, regUp);
            eUp = RegionBelow(regUp)->upperEdge;
            FinishLeftRegions(tess, RegionBelow(regUp), regLo);
            AddRightEdges(tess, regUp, Oprev(eUp), eUp, eUp, true);
            return true;
        }
        if (dstUp == event)
        {
            // Splice dstUp into eLo and process the new regions.
            if (tessMeshSplitEdge(tess->mesh, eLo->sym) == nullptr)
                Fail();
            if (!tessMeshSplice(tess->mesh, eUp->lnext, Oprev(eLo)))
                Fail();
            regLo = regUp;
            regUp = TopRightRegion(regUp);
            TESShalfEdge* e = Rprev(RegionBelow(regUp)->upperEdge);
            regLo->upperEdge = Oprev(eLo);
            eLo = FinishLeftRegions(tess, regLo, nullptr);
            AddRightEdges(tess, regUp, eLo->onext, Rprev(eUp), e, true);
            return true;
        }
        // Split the edge that passes on the wrong side at the event; ConnectRightVertex splices it.
        if (EdgeSign(dstUp, event, &isect) >= 0)
        {
            RegionAbove(regUp)->needsCheck = regUp->needsCheck = 1;
            if (tessMeshSplitEdge(tess->mesh, eUp->sym) == nullptr)
                Fail();
            MoveToEvent(eUp->org, event);
        }
        if (EdgeSign(dstLo, event, &isect) <= 0)
        {
            regUp->needsCheck = regLo->needsCheck = 1;
            if (tessMeshSplitEdge(tess->mesh, eLo->sym) == nullptr)
                Fail();
            MoveToEvent(eLo->org, event);
        }
        return false;
    }

    // The general case: split both edges and join them at a new vertex.
    if (tessMeshSplitEdge(tess->mesh, eUp->sym) == nullptr)
        Fail();
    if (tessMeshSplitEdge(tess->mesh, eLo->sym) == nullptr)
        Fail();
    if (!tessMeshSplice(tess->mesh, Oprev(eLo), eUp))
        Fail();
    eUp->org->s = isect.s;
    eUp->org->t = isect.t;
    eUp->org->queueHandle = pqInsert(&tess->allocator, tess->eventQueue, eUp->org);
    if (eUp->org->queueHandle == kInvalidHandle)
        Fail();
    GetIntersectData(eUp->org, orgUp, dstUp, orgLo, dstLo);
    RegionAbove(regUp)->needsCheck = regUp->needsCheck = regLo->needsCheck = 1;
    return false;
}

// Re-examines every region marked for checking, from the bottom up, restoring the dictionary's
// invariants (order at both ends, no crossings, no two-edge loops).
void WalkDirtyRegions(TESStesselator* tess, ActiveRegion* regUp)
{
    ActiveRegion* regLo = RegionBelow(regUp);
    for (;;)
    {
        // Find the lowest region to check.
        while (regLo->needsCheck)
        {
            regUp = regLo;
            regLo = RegionBelow(regLo);
        }
        if (!regUp->needsCheck)
        {
            regLo = regUp;
            regUp = RegionAbove(regUp);
            if (regUp == nullptr || !regUp->needsCheck)
                return;
        }
        regUp->needsCheck = 0;
        TESShalfEdge* eUp = regUp->upperEdge;
        TESShalfEdge* eLo = regLo->upperEdge;
        if (Dst(eUp) != Dst(eLo))
        {
            // Check the order at the left ends.
            if (CheckForLeftSplice(tess, regUp))
            {
                // A temporary edge is no longer needed once a real one shares its vertex.
                if (regLo->tempUpperEdge)
                {
                    DeleteRegion(tess, regLo);
                    if (!tessMeshDelete(tess->mesh, eLo))
                        Fail();
                    regLo = RegionBelow(regUp);
                    eLo = regLo->upperEdge;
                }
                else if (regUp->tempUpperEdge)
                {
                    DeleteRegion(tess, regUp);
                    if (!tessMeshDelete(tess->mesh, eUp))
                        Fail();
                    regUp = RegionAbove(regLo);
                    eUp = regUp->upperEdge;
                }
            }
        }
        if (eUp->org != eLo->org)
        {
            if (Dst(eUp) != Dst(eLo) && !regUp->tempUpperEdge && !regLo->tempUpperEdge &&
                (Dst(eUp) == tess->currentEvent || Dst(eLo) == tess->currentEvent))
            {
                // The crossing test may use the event as the crossing; it needs the event between
                // the two edges and neither edge temporary.
                if (CheckForIntersect(tess, regUp))
                    return; // WalkDirtyRegions ran recursively
            }
            else
                (void)CheckForRightSplice(tess, regUp);
        }
        if (eUp->org == eLo->org && Dst(eUp) == Dst(eLo))
        {
            // A loop of two edges: delete one.
            AddWinding(eLo, eUp);
            DeleteRegion(tess, regUp);
            if (!tessMeshDelete(tess->mesh, eUp))
                Fail();
            regUp = RegionAbove(regLo);
        }
    }
}

void SweepEvent(TESStesselator* tess, TESSvertex* vEvent);

// The event has no left-going edges after all: connect it to the closer right end of the edges
// around it, adding a temporary edge when needed.
void ConnectRightVertex(TESStesselator* tess, ActiveRegion* regUp, TESShalfEdge* eBottomLeft)
{
    TESShalfEdge* eTopLeft = eBottomLeft->onext;
    ActiveRegion* regLo = RegionBelow(regUp);
    TESShalfEdge* eUp = regUp->upperEdge;
    TESShalfEdge* eLo = regLo->upperEdge;
    bool degenerate = false;
    if (Dst(eUp) != Dst(eLo))
        (void)CheckForIntersect(tess, regUp);

    // The upper or lower edge may now pass through the event.
    if (VertEq(eUp->org, tess->currentEvent))
    {
        if (!tessMeshSplice(tess->mesh, Oprev(eTopLeft), eUp))
            Fail();
        regUp = TopLeftRegion(tess, regUp);
        eTopLeft = RegionBelow(regUp)->upperEdge;
        FinishLeftRegions(tess, RegionBelow(regUp), regLo);
        degenerate = true;
    }
    if (VertEq(eLo->org, tess->currentEvent))
    {
        if (!tessMeshSplice(tess->mesh, eBottomLeft, Oprev(eLo)))
            Fail();
        eBottomLeft = FinishLeftRegions(tess, regLo, nullptr);
        degenerate = true;
    }
    if (degenerate)
    {
        AddRightEdges(tess, regUp, eBottomLeft->onext, eTopLeft, eTopLeft, true);
        return;
    }

    // A temporary edge to the closer of eLo->org and eUp->org.
    TESShalfEdge* eNew = VertLeq(eLo->org, eUp->org) ? Oprev(eLo) : eUp;
    eNew = tessMeshConnect(tess->mesh, Lprev(eBottomLeft), eNew);
    if (eNew == nullptr)
        Fail();
    // No clean-up yet, or eNew could vanish before it is marked temporary.
    AddRightEdges(tess, regUp, eNew, eNew->onext, eNew->onext, false);
    eNew->sym->region->tempUpperEdge = 1;
    WalkDirtyRegions(tess, regUp);
}

// The event lies on the upper edge of its region.
void ConnectLeftDegenerate(TESStesselator* tess, ActiveRegion* regUp, TESSvertex* vEvent)
{
    TESShalfEdge* e = regUp->upperEdge;
    if (VertEq(e->org, vEvent))
    {
        // An unprocessed vertex at the same place: merge them.
        SpliceMergeVertices(tess, e, vEvent->edge);
        return;
    }
    if (!VertEq(Dst(e), vEvent))
    {
        // Split e at the event.
        if (tessMeshSplitEdge(tess->mesh, e->sym) == nullptr)
            Fail();
        if (regUp->tempUpperEdge)
        {
            // Drop the unused part of the temporary edge.
            if (!tessMeshDelete(tess->mesh, e->onext))
                Fail();
            regUp->tempUpperEdge = 0;
        }
        if (!tessMeshSplice(tess->mesh, vEvent->edge, e))
            Fail();
        SweepEvent(tess, vEvent);
        return;
    }
    // The event coincides with e->dst, already processed: splice in the right-going edges.
    regUp = TopRightRegion(regUp);
    ActiveRegion* reg = RegionBelow(regUp);
    TESShalfEdge* eTopRight = reg->upperEdge->sym;
    TESShalfEdge* eTopLeft = eTopRight->onext;
    TESShalfEdge* eLast = eTopLeft;
    if (reg->tempUpperEdge)
    {
        DeleteRegion(tess, reg);
        if (!tessMeshDelete(tess->mesh, eTopRight))
            Fail();
        eTopRight = Oprev(eTopLeft);
    }
    if (!tessMeshSplice(tess->mesh, vEvent->edge, eTopRight))
        Fail();
    if (!EdgeGoesLeft(eTopLeft))
        eTopLeft = nullptr; // no left-going edges
    AddRightEdges(tess, regUp, eTopRight->onext, eLast, eTopLeft, true);
}

// An event with only right-going edges: find its region and connect it when the region is filled.
void ConnectLeftVertex(TESStesselator* tess, TESSvertex* vEvent)
{
    ActiveRegion tmp{};
    tmp.upperEdge = vEvent->edge->sym;
    ActiveRegion* regUp = static_cast<ActiveRegion*>(dictSearch(tess->edgeDict, &tmp)->key);
    if (regUp == nullptr)
        return;
    ActiveRegion* regLo = RegionBelow(regUp);
    if (regLo == nullptr)
        return; // flat input
    TESShalfEdge* eUp = regUp->upperEdge;
    TESShalfEdge* eLo = regLo->upperEdge;

    if (EdgeSign(Dst(eUp), vEvent, eUp->org) == 0)
    {
        ConnectLeftDegenerate(tess, regUp, vEvent);
        return;
    }
    // Connect to the closer of eLo->dst and eUp->dst.
    ActiveRegion* reg = VertLeq(Dst(eLo), Dst(eUp)) ? regUp : regLo;
    if (regUp->filled || reg->tempUpperEdge)
    {
        TESShalfEdge* eNew;
        if (reg == regUp)
        {
            eNew = tessMeshConnect(tess->mesh, vEvent->edge->sym, eUp->lnext);
            if (eNew == nullptr)
                Fail();
        }
        else
        {
            TESShalfEdge* temp = tessMeshConnect(tess->mesh, Dnext(eLo), vEvent->edge);
            if (temp == nullptr)
                Fail();
            eNew = temp->sym;
        }
        if (reg->tempUpperEdge)
            FixUpperEdge(tess, reg, eNew);
        else
            ComputeWinding(tess, AddRegionBelow(tess, regUp, eNew));
        SweepEvent(tess, vEvent);
    }
    else
    {
        // Outside the filled area the vertex needs no connection.
        AddRightEdges(tess, regUp, vEvent->edge, vEvent->edge, nullptr, true);
    }
}

void SweepEvent(TESStesselator* tess, TESSvertex* vEvent)
{
    tess->currentEvent = vEvent;
    // Is the event the right end of an edge already in the dictionary?
    TESShalfEdge* e = vEvent->edge;
    while (e->region == nullptr)
    {
        e = e->onext;
        if (e == vEvent->edge)
        {
            // All edges go right.
            ConnectLeftVertex(tess, vEvent);
            return;
        }
    }
    // Close the regions between the left-going edges, then add the right-going edges.
    ActiveRegion* regUp = TopLeftRegion(tess, e->region);
    ActiveRegion* reg = RegionBelow(regUp);
    TESShalfEdge* eTopLeft = reg->upperEdge;
    TESShalfEdge* eBottomLeft = FinishLeftRegions(tess, reg, nullptr);
    if (eBottomLeft->onext == eTopLeft)
        ConnectRightVertex(tess, regUp, eBottomLeft);
    else
        AddRightEdges(tess, regUp, eBottomLeft->onext, eTopLeft, eTopLeft, true);
}

void AddSentinel(TESStesselator* tess, float smin, float smax, float t)
{
    TESShalfEdge* e = tessMeshMakeEdge(tess->mesh);
    if (e == nullptr)
        Fail();
    e->org->s = smax;
    e->org->t = t;
    Dst(e)->s = smin;
    Dst(e)->t = t;
    tess->currentEvent = Dst(e);
    ActiveRegion* reg = static_cast<ActiveRegion*>(bucketAlloc(tess->regionPool));
    if (reg == nullptr)
        Fail();
    reg->upperEdge = e;
    reg->regionWinding = 0;
    reg->filled = 0;
    reg->tempUpperEdge = 0;
    reg->isSentinel = 1;
    reg->needsCheck = 0;
    reg->dictNode = dictInsertBefore(tess->edgeDict, &tess->edgeDict->head, reg);
    if (reg->dictNode == nullptr)
    {
        bucketFree(tess->regionPool, reg);
        Fail();
    }
}

void InitEdgeDict(TESStesselator* tess)
{
    tess->edgeDict = dictNewDict(&tess->allocator, tess, &EdgeLeq);
    if (tess->edgeDict == nullptr)
        Fail();
    const float w = tess->boundsMax[0] - tess->boundsMin[0];
    const float h = tess->boundsMax[1] - tess->boundsMin[1];
    const float smin = tess->boundsMin[0] - w;
    const float smax = tess->boundsMax[0] + w;
    const float tmin = tess->boundsMin[1] - h;
    const float tmax = tess->boundsMax[1] + h;
    AddSentinel(tess, smin, smax, tmin);
    AddSentinel(tess, smin, smax, tmax);
}

void DoneEdgeDict(TESStesselator* tess)
{
    // Only the sentinels and at most one temporary edge remain.
    ActiveRegion* reg;
    while ((reg = static_cast<ActiveRegion*>(tess->edgeDict->head.next->key)) != nullptr)
        DeleteRegion(tess, reg);
    dictDeleteDict(&tess->allocator, tess->edgeDict);
    tess->edgeDict = nullptr;
}

void RemoveDegenerateEdges(TESStesselator* tess)
{
    TESShalfEdge* eHead = &tess->mesh->eHead.e;
    TESShalfEdge* eNext;
    for (TESShalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        eNext = e->next;
        TESShalfEdge* eLnext = e->lnext;
        if (VertEq(e->org, Dst(e)) && e->lnext->lnext != e)
        {
            // A zero-length edge in a contour of three or more edges.
            SpliceMergeVertices(tess, eLnext, e);
            if (!tessMeshDelete(tess->mesh, e))
                Fail();
            e = eLnext;
            eLnext = e->lnext;
        }
        if (eLnext->lnext == e)
        {
            // A contour of one or two edges.
            if (eLnext != e)
            {
                if (eLnext == eNext || eLnext == eNext->sym)
                    eNext = eNext->next;
                if (!tessMeshDelete(tess->mesh, eLnext))
                    Fail();
            }
            if (e == eNext || e == eNext->sym)
                eNext = eNext->next;
            if (!tessMeshDelete(tess->mesh, e))
                Fail();
        }
    }
}

void InitPriorityQ(TESStesselator* tess)
{
    TESSvertex* vHead = &tess->mesh->vHead;
    int32_t vertexCount = 0;
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
        vertexCount++;
    vertexCount += std::max(8, int(tess->allocator.extraVertexCount));
    tess->eventQueue = pqNewPriorityQ(&tess->allocator, vertexCount);
    if (tess->eventQueue == nullptr)
        Fail();
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
    {
        v->queueHandle = pqInsert(&tess->allocator, tess->eventQueue, v);
        if (v->queueHandle == kInvalidHandle)
            Fail();
    }
    if (!pqInit(&tess->allocator, tess->eventQueue))
        Fail();
}

void RemoveDegenerateFaces(TESStesselator* tess)
{
    TESSface* fNext;
    for (TESSface* f = tess->mesh->fHead.next; f != &tess->mesh->fHead; f = fNext)
    {
        fNext = f->next;
        TESShalfEdge* e = f->edge;
        if (e->lnext->lnext == e)
        {
            // A face of two edges.
            AddWinding(e->onext, e);
            if (!tessMeshDelete(tess->mesh, e))
                Fail();
        }
    }
}
} // namespace

void tessDiscardSweep(TESStesselator* tess)
{
    if (tess->edgeDict != nullptr)
    {
        dictDeleteDict(&tess->allocator, tess->edgeDict);
        tess->edgeDict = nullptr;
    }
    if (tess->eventQueue != nullptr)
    {
        pqDeletePriorityQ(&tess->allocator, tess->eventQueue);
        tess->eventQueue = nullptr;
    }
}

void tessComputeInterior(TESStesselator* tess)
{
    RemoveDegenerateEdges(tess);
    InitPriorityQ(tess);
    InitEdgeDict(tess);
    TESSvertex* v;
    while ((v = pqExtractMin(tess->eventQueue)) != nullptr)
    {
        // Merge every vertex at exactly the same place first.
        for (;;)
        {
            TESSvertex* vNext = pqMinimum(tess->eventQueue);
            if (vNext == nullptr || !VertEq(vNext, v))
                break;
            vNext = pqExtractMin(tess->eventQueue);
            SpliceMergeVertices(tess, v->edge, vNext->edge);
        }
        SweepEvent(tess, v);
    }
    DoneEdgeDict(tess);
    pqDeletePriorityQ(&tess->allocator, tess->eventQueue);
    tess->eventQueue = nullptr;
    RemoveDegenerateFaces(tess);
}
