// Pools and the half-edge mesh: its editing operations, the triangulation of monotone faces,
// convex merging and the boundary marking.

#include <cstddef>

#include "External/libtess2/libtess2/Internal/tessinternal.h"

// ---- Pools ----

struct Bucket
{
    // The items follow this header directly in the same allocation, so one release frees a whole
    // bucket.
    Bucket* next;
};

struct BucketAlloc
{
    void* freelist;
    Bucket* buckets;
    unsigned int itemSize;
    unsigned int bucketSize;
    const char* name;
    TESSalloc* alloc;
};

// Needs a bucketSize of at least 1, because the threading loop steps back once before it tests. On
// failure the pool is unchanged.
static bool CreateBucket(BucketAlloc* ba)
{
    const size_t size = sizeof(Bucket) + size_t(ba->itemSize) * ba->bucketSize;
    Bucket* bucket = static_cast<Bucket*>(ba->alloc->allocate(ba->alloc->context, unsigned(size)));
    if (bucket == nullptr)
        return false;
    bucket->next = ba->buckets;
    ba->buckets = bucket;
    // Thread the new items onto the free list, first item first.
    void* freelist = ba->freelist;
    unsigned char* head = reinterpret_cast<unsigned char*>(bucket) + sizeof(Bucket);
    unsigned char* it = head + size_t(ba->itemSize) * ba->bucketSize;
    do
    {
        it -= ba->itemSize;
        *reinterpret_cast<void**>(it) = freelist;
        freelist = it;
    } while (it != head);
    ba->freelist = it;
    return true;
}

BucketAlloc* createBucketAlloc(TESSalloc* alloc, const char* name, unsigned int itemSize, unsigned int bucketSize)
{
    BucketAlloc* ba = static_cast<BucketAlloc*>(alloc->allocate(alloc->context, sizeof(BucketAlloc)));
    if (ba == nullptr)
        return nullptr;
    // A free item holds the link to the next one.
    if (itemSize < sizeof(void*))
        itemSize = sizeof(void*);
    // Rounded up so that every item can hold an aligned link: with 8-byte pointers, 20 becomes 24.
    itemSize = unsigned((itemSize + alignof(void*) - 1) / alignof(void*) * alignof(void*));
    ba->name = name;
    ba->itemSize = itemSize;
    ba->bucketSize = bucketSize;
    ba->freelist = nullptr;
    ba->buckets = nullptr;
    ba->alloc = alloc;
    if (!CreateBucket(ba))
    {
        alloc->release(alloc->context, ba);
        return nullptr;
    }
    return ba;
}

// The item comes back uninitialised, its first word still the old link. Null means that a new
// bucket could not be had.
void* bucketAlloc(BucketAlloc* ba)
{
    // A bucket is added while the free list still holds its last item, so it never runs dry.
    if (ba->freelist == nullptr || *static_cast<void**>(ba->freelist) == nullptr)
        if (!CreateBucket(ba))
            return nullptr;
    void* it = ba->freelist;
    ba->freelist = *static_cast<void**>(ba->freelist);
    return it;
}

// Overwrites the start of the item with the link, so its fields must be read before this call. The
// item last freed is the first to be reused.
void bucketFree(BucketAlloc* ba, void* ptr)
{
    *static_cast<void**>(ptr) = ba->freelist;
    ba->freelist = ptr;
}

// Accepts null, which lets tessMeshDeleteMesh clean up a mesh whose pools were only partly
// created.
void deleteBucketAlloc(BucketAlloc* ba)
{
    if (ba == nullptr)
        return;
    TESSalloc* alloc = ba->alloc;
    Bucket* bucket = ba->buckets;
    while (bucket != nullptr)
    {
        Bucket* next = bucket->next;
        alloc->release(alloc->context, bucket);
        bucket = next;
    }
    alloc->release(alloc->context, ba);
}

// ---- Geometry in the sweep plane ----

// The t distance of v above the line u-w, scaled (u <= v <= w in event order).
float EdgeEval(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    const float gapL = v->s - u->s;
    const float gapR = w->s - v->s;
    if (gapL + gapR > 0)
    {
        // Interpolates from the nearer end to keep rounding small. For u (0,0), v (1,3), w (4,4)
        // this gives 3 + (0 - 4) * 1/4 = 2, as the line has t = 1 at s = 1.
        if (gapL < gapR)
            return (v->t - u->t) + (u->t - w->t) * (gapL / (gapL + gapR));
        return (v->t - w->t) + (w->t - u->t) * (gapR / (gapL + gapR));
    }
    return 0; // vertical line
}

// The sign of EdgeEval, cheaper.
float EdgeSign(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    // EdgeEval's value times gapL + gapR, without the division: the points of the example there
    // give -1 * 1 + 3 * 3 = 8, which is 2 * 4.
    const float gapL = v->s - u->s;
    const float gapR = w->s - v->s;
    if (gapL + gapR > 0)
        return (v->t - w->t) * gapL + (v->t - u->t) * gapR;
    return 0;
}

bool VertCCW(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w)
{
    return (u->s * (v->t - w->t) + v->s * (w->t - u->t) + w->s * (u->t - v->t)) >= 0;
}

// ---- Mesh primitives ----

static TESShalfEdge* MakeEdge(TESSmesh* mesh, TESShalfEdge* eNext)
{
    TESSedgePair* pair = static_cast<TESSedgePair*>(bucketAlloc(mesh->edgePool));
    if (pair == nullptr)
        return nullptr;
    // The new edge stands on its own: each half is alone in its origin ring and the two form one
    // face loop. Vertices and faces stay null until the caller sets them.
    TESShalfEdge* e = &pair->e;
    TESShalfEdge* eSym = &pair->eSym;
    // Insert before eNext's pair; the previous pair is reached through sym->next.
    if (eNext->sym < eNext)
        eNext = eNext->sym;
    // First halves are chained forward and second halves backward, so ePrev is the previous pair's
    // second half and ePrev->sym the first half that must now lead to e.
    TESShalfEdge* ePrev = eNext->sym->next;
    eSym->next = ePrev;
    ePrev->sym->next = e;
    e->next = eNext;
    eNext->sym->next = eSym;

    e->sym = eSym;
    e->onext = e;
    e->lnext = eSym;
    e->org = nullptr;
    e->lface = nullptr;
    e->winding = 0;
    e->region = nullptr;

    eSym->sym = e;
    eSym->onext = eSym;
    eSym->lnext = e;
    eSym->org = nullptr;
    eSym->lface = nullptr;
    eSym->winding = 0;
    eSym->region = nullptr;
    return e;
}

// Exchanges a->onext and b->onext, fixing the lnext links to match.
static void Splice(TESShalfEdge* a, TESShalfEdge* b)
{
    // Two origin rings become one, or one ring becomes two, and the left-face loops change in the
    // same way; a second call with the same arguments undoes the first. Only links change, so
    // callers have to repair org, lface and the edge fields of vertices and faces.
    TESShalfEdge* aOnext = a->onext;
    TESShalfEdge* bOnext = b->onext;
    aOnext->sym->lnext = b;
    bOnext->sym->lnext = a;
    a->onext = bOnext;
    b->onext = aOnext;
}

// Inserts vNew before vNext and claims the whole origin ring of eOrig, so the ring must already
// have its final shape.
static void MakeVertex(TESSvertex* vNew, TESShalfEdge* eOrig, TESSvertex* vNext)
{
    TESSvertex* vPrev = vNext->prev;
    vNew->prev = vPrev;
    vPrev->next = vNew;
    vNew->next = vNext;
    vNext->prev = vNew;
    vNew->edge = eOrig;
    vNew->position[0] = vNew->position[1] = vNew->position[2] = 0;
    vNew->s = vNew->t = 0;
    vNew->queueHandle = 0;
    vNew->outIndex = kTessUndef;
    vNew->inputIndex = kTessUndef;
    TESShalfEdge* e = eOrig;
    do
    {
        e->org = vNew;
        e = e->onext;
    } while (e != eOrig);
}

static void MakeFace(TESSface* fNew, TESShalfEdge* eOrig, TESSface* fNext)
{
    TESSface* fPrev = fNext->prev;
    fNew->prev = fPrev;
    fPrev->next = fNew;
    fNew->next = fNext;
    fNext->prev = fNew;
    fNew->edge = eOrig;
    fNew->scratch = nullptr;
    fNew->outIndex = kTessUndef;
    fNew->visited = 0;
    // A face split in two keeps its filled state in both halves.
    fNew->filled = fNext->filled;
    TESShalfEdge* e = eOrig;
    do
    {
        e->lface = fNew;
        e = e->lnext;
    } while (e != eOrig);
}

static void KillEdge(TESSmesh* mesh, TESShalfEdge* eDel)
{
    // The pool handed out the address of the pair, which is that of its first half, so that half
    // must be the one given back.
    if (eDel->sym < eDel)
        eDel = eDel->sym;
    TESShalfEdge* eNext = eDel->next;
    TESShalfEdge* ePrev = eDel->sym->next;
    eNext->sym->next = ePrev;
    ePrev->sym->next = eNext;
    bucketFree(mesh->edgePool, eDel);
}

// Walks the ring from vDel->edge, so it has to run while that ring is intact, before any Splice;
// KillFace has the same rule for the lnext loop. newOrg is null when the last edge there is being
// deleted too.
static void KillVertex(TESSmesh* mesh, TESSvertex* vDel, TESSvertex* newOrg)
{
    TESShalfEdge* eStart = vDel->edge;
    TESShalfEdge* e = eStart;
    do
    {
        e->org = newOrg;
        e = e->onext;
    } while (e != eStart);
    TESSvertex* vPrev = vDel->prev;
    TESSvertex* vNext = vDel->next;
    vNext->prev = vPrev;
    vPrev->next = vNext;
    bucketFree(mesh->vertexPool, vDel);
}

static void KillFace(TESSmesh* mesh, TESSface* fDel, TESSface* newLface)
{
    TESShalfEdge* eStart = fDel->edge;
    TESShalfEdge* e = eStart;
    do
    {
        e->lface = newLface;
        e = e->lnext;
    } while (e != eStart);
    TESSface* fPrev = fDel->prev;
    TESSface* fNext = fDel->next;
    fNext->prev = fPrev;
    fPrev->next = fNext;
    bucketFree(mesh->facePool, fDel);
}

// ---- Mesh operations: every allocation happens before the mesh is touched, so a failure
// leaves it as it was ----

TESShalfEdge* tessMeshMakeEdge(TESSmesh* mesh)
{
    TESSvertex* v1 = static_cast<TESSvertex*>(bucketAlloc(mesh->vertexPool));
    TESSvertex* v2 = static_cast<TESSvertex*>(bucketAlloc(mesh->vertexPool));
    TESSface* f = static_cast<TESSface*>(bucketAlloc(mesh->facePool));
    TESShalfEdge* e = nullptr;
    if (v1 != nullptr && v2 != nullptr && f != nullptr)
        e = MakeEdge(mesh, &mesh->eHead.e);
    if (e == nullptr)
    {
        if (v1 != nullptr)
            bucketFree(mesh->vertexPool, v1);
        if (v2 != nullptr)
            bucketFree(mesh->vertexPool, v2);
        if (f != nullptr)
            bucketFree(mesh->facePool, f);
        return nullptr;
    }
    MakeVertex(v1, e, &mesh->vHead);
    MakeVertex(v2, e->sym, &mesh->vHead);
    MakeFace(f, e, &mesh->fHead);
    return e;
}

// Different origins are merged into eOrg's vertex and a shared one is split; faces follow the same
// rule independently. Two loose edges end up sharing one vertex and one face, and repeating the
// call separates them again with a new vertex and a new face.
int tessMeshSplice(TESSmesh* mesh, TESShalfEdge* eOrg, TESShalfEdge* eDst)
{
    if (eOrg == eDst)
        return 1;
    const bool joiningVertices = eDst->org != eOrg->org;
    const bool joiningLoops = eDst->lface != eOrg->lface;
    TESSvertex* newVertex = nullptr;
    TESSface* newFace = nullptr;
    if (!joiningVertices && (newVertex = static_cast<TESSvertex*>(bucketAlloc(mesh->vertexPool))) == nullptr)
        return 0;
    if (!joiningLoops && (newFace = static_cast<TESSface*>(bucketAlloc(mesh->facePool))) == nullptr)
    {
        if (newVertex != nullptr)
            bucketFree(mesh->vertexPool, newVertex);
        return 0;
    }
    if (joiningVertices)
        KillVertex(mesh, eDst->org, eOrg->org);
    if (joiningLoops)
        KillFace(mesh, eDst->lface, eOrg->lface);
    Splice(eDst, eOrg);
    if (!joiningVertices)
    {
        // Splitting one vertex into two: the new one takes eDst's ring.
        MakeVertex(newVertex, eDst, eOrg->org);
        eOrg->org->edge = eOrg;
    }
    if (!joiningLoops)
    {
        MakeFace(newFace, eDst, eOrg->lface);
        eOrg->lface->edge = eOrg;
    }
    return 1;
}

// Joins the two faces beside eDel into its right face, or splits the face when it lies on both
// sides. The left face is the one destroyed, which matters to callers that hold a face pointer.
int tessMeshDelete(TESSmesh* mesh, TESShalfEdge* eDel)
{
    TESShalfEdge* eDelSym = eDel->sym;
    const bool joiningLoops = eDel->lface != Rface(eDel);
    TESSface* newFace = nullptr;
    // With eDel alone at its origin the loop only gets shorter, so no face is needed.
    if (!joiningLoops && eDel->onext != eDel)
    {
        newFace = static_cast<TESSface*>(bucketAlloc(mesh->facePool));
        if (newFace == nullptr)
            return 0;
    }
    if (joiningLoops)
        KillFace(mesh, eDel->lface, Rface(eDel));
    if (eDel->onext == eDel)
        KillVertex(mesh, eDel->org, nullptr);
    else
    {
        // Make sure the face and origin do not point at eDel.
        Rface(eDel)->edge = Oprev(eDel);
        eDel->org->edge = eDel->onext;
        Splice(eDel, Oprev(eDel));
        if (!joiningLoops)
            MakeFace(newFace, eDel, eDel->lface);
    }
    // The edge is detached at its origin by now. If its other end is free as well, it is a loop on
    // its own, so its vertex and face go with it; a face made just above for a dangling edge ends
    // here.
    if (eDelSym->onext == eDelSym)
    {
        KillVertex(mesh, eDelSym->org, nullptr);
        KillFace(mesh, eDelSym->lface, nullptr);
    }
    else
    {
        eDel->lface->edge = Oprev(eDelSym);
        eDelSym->org->edge = eDelSym->onext;
        Splice(eDelSym, Oprev(eDelSym));
    }
    KillEdge(mesh, eDel);
    return 1;
}

TESShalfEdge* tessMeshAddEdgeVertex(TESSmesh* mesh, TESShalfEdge* eOrg)
{
    TESSvertex* newVertex = static_cast<TESSvertex*>(bucketAlloc(mesh->vertexPool));
    if (newVertex == nullptr)
        return nullptr;
    TESShalfEdge* eNew = MakeEdge(mesh, eOrg);
    if (eNew == nullptr)
    {
        bucketFree(mesh->vertexPool, newVertex);
        return nullptr;
    }
    TESShalfEdge* eNewSym = eNew->sym;
    Splice(eNew, eOrg->lnext);
    eNew->org = Dst(eOrg);
    MakeVertex(newVertex, eNewSym, eNew->org);
    eNew->lface = eNewSym->lface = eOrg->lface;
    return eNew;
}

// Splitting a to b at n leaves eOrg as a to n and returns n to b, with both windings copied so
// that the two pieces count the same. The new vertex has position 0 until the caller sets it.
TESShalfEdge* tessMeshSplitEdge(TESSmesh* mesh, TESShalfEdge* eOrg)
{
    TESShalfEdge* tempHalfEdge = tessMeshAddEdgeVertex(mesh, eOrg);
    if (tempHalfEdge == nullptr)
        return nullptr;
    TESShalfEdge* eNew = tempHalfEdge->sym;
    // Disconnect eOrg from its destination and connect it to the new vertex.
    Splice(eOrg->sym, Oprev(eOrg->sym));
    Splice(eOrg->sym, eNew);
    Dst(eOrg) = eNew->org;
    // The old destination may have pointed at eOrg->sym, which has just left its ring.
    Dst(eNew)->edge = eNew->sym;
    Rface(eNew) = Rface(eOrg);
    eNew->winding = eOrg->winding;
    eNew->sym->winding = eOrg->sym->winding;
    return eNew;
}

// Adds an edge from the end of eOrg to the start of eDst. If both were on one face, the loop from
// eDst through eOrg, closed by eNew, becomes the new face and the twin stays with the old one;
// otherwise the two faces become one.
TESShalfEdge* tessMeshConnect(TESSmesh* mesh, TESShalfEdge* eOrg, TESShalfEdge* eDst)
{
    const bool joiningLoops = eDst->lface != eOrg->lface;
    TESSface* newFace = nullptr;
    if (!joiningLoops && (newFace = static_cast<TESSface*>(bucketAlloc(mesh->facePool))) == nullptr)
        return nullptr;
    TESShalfEdge* eNew = MakeEdge(mesh, eOrg);
    if (eNew == nullptr)
    {
        if (newFace != nullptr)
            bucketFree(mesh->facePool, newFace);
        return nullptr;
    }
    TESShalfEdge* eNewSym = eNew->sym;
    if (joiningLoops)
        KillFace(mesh, eDst->lface, eOrg->lface);
    Splice(eNew, eOrg->lnext);
    Splice(eNewSym, eDst);
    eNew->org = Dst(eOrg);
    eNewSym->org = eDst->org;
    eNew->lface = eNewSym->lface = eOrg->lface;
    // Make sure the old face points to a valid half-edge.
    eOrg->lface->edge = eNewSym;
    if (!joiningLoops)
        MakeFace(newFace, eNew, eOrg->lface);
    return eNew;
}

TESSmesh* tessMeshNewMesh(TESSalloc* alloc)
{
    TESSmesh* mesh = static_cast<TESSmesh*>(alloc->allocate(alloc->context, sizeof(TESSmesh)));
    if (mesh == nullptr)
        return nullptr;
    // Works by reference, so the sizes in the caller's allocator are changed too: 0 becomes 16 and
    // 5000 becomes 4096.
    auto clampBucket = [](int32_t& size) {
        if (size < 16)
            size = 16;
        if (size > 4096)
            size = 4096;
    };
    clampBucket(alloc->edgeBucketSize);
    clampBucket(alloc->vertexBucketSize);
    clampBucket(alloc->faceBucketSize);

    TESSvertex* v = &mesh->vHead;
    TESSface* f = &mesh->fHead;
    TESShalfEdge* e = &mesh->eHead.e;
    TESShalfEdge* eSym = &mesh->eHead.eSym;
    v->next = v->prev = v;
    v->edge = nullptr;
    f->next = f->prev = f;
    f->edge = nullptr;
    f->scratch = nullptr;
    f->visited = 0;
    f->filled = 0;
    e->next = e;
    e->sym = eSym;
    e->onext = e->lnext = nullptr;
    e->org = nullptr;
    e->lface = nullptr;
    e->winding = 0;
    e->region = nullptr;
    eSym->next = eSym;
    eSym->sym = e;
    eSym->onext = eSym->lnext = nullptr;
    eSym->org = nullptr;
    eSym->lface = nullptr;
    eSym->winding = 0;
    eSym->region = nullptr;

    mesh->edgePool = createBucketAlloc(alloc, "Mesh Edges", sizeof(TESSedgePair), unsigned(alloc->edgeBucketSize));
    mesh->vertexPool = createBucketAlloc(alloc, "Mesh Vertices", sizeof(TESSvertex), unsigned(alloc->vertexBucketSize));
    mesh->facePool = createBucketAlloc(alloc, "Mesh Faces", sizeof(TESSface), unsigned(alloc->faceBucketSize));
    // Checked after all three attempts, so each pool pointer is set, null or not, when
    // tessMeshDeleteMesh reads it.
    if (mesh->edgePool == nullptr || mesh->vertexPool == nullptr || mesh->facePool == nullptr)
    {
        tessMeshDeleteMesh(alloc, mesh);
        return nullptr;
    }
    return mesh;
}

void tessMeshDeleteMesh(TESSalloc* alloc, TESSmesh* mesh)
{
    deleteBucketAlloc(mesh->edgePool);
    deleteBucketAlloc(mesh->vertexPool);
    deleteBucketAlloc(mesh->facePool);
    alloc->release(alloc->context, mesh);
}

// ---- Triangulation and merging ----

// Triangulates a face monotone in s: diagonals between the upper and lower chains, walking from
// the leftmost vertex to the rightmost.
int tessMeshTessellateMonoRegion(TESSmesh* mesh, TESSface* face)
{
    // Finds an edge going right, then follows the loop to the first one going left, which starts
    // at the rightmost vertex. lo then ends there, and both chains are walked leftwards. The face
    // needs at least three edges, and its vertices must not all coincide or the search would not
    // stop.
    TESShalfEdge* up = face->edge;
    for (; VertLeq(Dst(up), up->org); up = Lprev(up))
    {
    }
    for (; VertLeq(up->org, Dst(up)); up = up->lnext)
    {
    }
    TESShalfEdge* lo = Lprev(up);
    while (up->lnext != lo)
    {
        if (VertLeq(Dst(up), lo->org))
        {
            // up->Dst is on the left: make triangles from lo->Org.
            while (lo->lnext != up && (EdgeGoesLeft(lo->lnext) || EdgeSign(lo->org, Dst(lo), Dst(lo->lnext)) <= 0))
            {
                // lo, lo->lnext and the new diagonal make one triangle; the diagonal's twin stays
                // in the remaining face and replaces both edges. A corner at Dst(lo) that bends
                // inward fails the sign test and waits until lo has moved on.
                TESShalfEdge* temp = tessMeshConnect(mesh, lo->lnext, lo);
                if (temp == nullptr)
                    return 0;
                lo = temp->sym;
            }
            lo = Lprev(lo);
        }
        else
        {
            // lo->Org is on the left: make triangles from up->Dst.
            while (lo->lnext != up && (EdgeGoesRight(Lprev(up)) || EdgeSign(Dst(up), up->org, Lprev(up)->org) >= 0))
            {
                TESShalfEdge* temp = tessMeshConnect(mesh, up, Lprev(up));
                if (temp == nullptr)
                    return 0;
                up = temp->sym;
            }
            up = up->lnext;
        }
    }
    // The last fan from the rightmost vertex.
    while (lo->lnext->lnext != up)
    {
        // lo->org and Dst(up) are now the same leftmost vertex, and lo keeps that origin, so all
        // remaining diagonals meet there. Seven sides take 4 of them.
        TESShalfEdge* temp = tessMeshConnect(mesh, lo->lnext, lo);
        if (temp == nullptr)
            return 0;
        lo = temp->sym;
    }
    return 1;
}

// Pieces of a filled face stay filled because MakeFace copies the mark. A failure returns 0 with
// earlier faces already cut.
int tessMeshTessellateInterior(TESSmesh* mesh)
{
    TESSface* next;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = next)
    {
        // New faces are inserted before f, so `next` stays unvisited.
        next = f->next;
        if (f->filled && !tessMeshTessellateMonoRegion(mesh, f))
            return 0;
    }
    return 1;
}

static int CountFaceVerts(TESSface* f)
{
    TESShalfEdge* e = f->edge;
    int n = 0;
    do
    {
        n++;
        e = e->lnext;
    } while (e != f->edge);
    return n;
}

int tessMeshMergeConvexFaces(TESSmesh* mesh, int maxVertsPerFace)
{
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        if (!f->filled)
            continue;
        TESShalfEdge* eCur = f->edge;
        // The stop test uses a vertex because the starting edge itself may be deleted, while its
        // origin stays.
        TESSvertex* vStart = eCur->org;
        for (;;)
        {
            TESShalfEdge* eNext = eCur->lnext;
            TESShalfEdge* eSym = eCur->sym;
            // Never across an edge with the face on both sides (left by a zero-area contour):
            // deleting it would split the face, and the walk would never meet its start again.
            if (eSym->lface != nullptr && eSym->lface != f && eSym->lface->filled)
            {
                const int curNv = CountFaceVerts(f);
                const int symNv = CountFaceVerts(eSym->lface);
                // Both faces count the two ends of the shared edge, so two triangles merge into 3
                // + 3 - 2 = 4 vertices. The tests after it check the corners at those ends, the
                // only ones the merge changes.
                if (curNv + symNv - 2 <= maxVertsPerFace &&
                    VertCCW(Lprev(eCur)->org, eCur->org, eSym->lnext->lnext->org) &&
                    VertCCW(Lprev(eSym)->org, eSym->org, eCur->lnext->lnext->org))
                {
                    // Read before the edge is freed; it is the neighbour's first edge after the
                    // shared one, so the walk goes on to try the neighbour's own neighbours.
                    eNext = eSym->lnext;
                    // Deleting from the twin's side destroys the neighbour and keeps f, which the
                    // outer loop still needs for f->next.
                    if (!tessMeshDelete(mesh, eSym))
                        return 0;
                    eCur = nullptr;
                }
            }
            if (eCur != nullptr && eCur->lnext->org == vStart)
                break;
            eCur = eNext;
        }
    }
    return 1;
}

// An edge between a filled and an unfilled face gets value when the filled one is on its left,
// else -value. Only the first half of each pair is written; the twin keeps its winding.
int tessMeshSetWindingNumber(TESSmesh* mesh, int value, bool keepOnlyBoundary)
{
    TESShalfEdge* eNext;
    for (TESShalfEdge* e = mesh->eHead.e.next; e != &mesh->eHead.e; e = eNext)
    {
        // Taken first because tessMeshDelete may free e.
        eNext = e->next;
        if (Rface(e)->filled != e->lface->filled)
            e->winding = e->lface->filled ? value : -value;
        else if (!keepOnlyBoundary)
            e->winding = 0;
        else if (!tessMeshDelete(mesh, e))
            return 0;
    }
    return 1;
}
