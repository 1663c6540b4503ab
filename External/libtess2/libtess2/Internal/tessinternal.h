#pragma once
// Internal records of the tessellator: pools, the half-edge mesh, the edge dictionary, the event
// queue and the tessellator itself.

#include <cstdint>

#include "External/libtess2/libtess2/tesselator.h"

// Thrown from deep inside a tessellation when memory runs out; tessTesselate catches it.
struct TessFailure
{
};

// ---- Pools of fixed-size items ----
struct BucketAlloc;
BucketAlloc* createBucketAlloc(TESSalloc* alloc, const char* name, unsigned int itemSize, unsigned int bucketSize);
void* bucketAlloc(BucketAlloc* ba);
void bucketFree(BucketAlloc* ba, void* ptr);
void deleteBucketAlloc(BucketAlloc* ba);

// ---- Half-edge mesh ----
struct TESSvertex;
struct TESSface;
struct TESShalfEdge;
struct ActiveRegion;

struct TESSvertex
{
    TESSvertex* next;
    TESSvertex* prev;
    TESShalfEdge* edge; // one half-edge leaving this vertex
    float position[3];
    float s, t; // projected onto the sweep plane
    int32_t queueHandle;
    int32_t outIndex;
    int32_t inputIndex;
};

struct TESSface
{
    TESSface* next;
    TESSface* prev;
    TESShalfEdge* edge; // one half-edge with this face on its left
    TESSface* scratch;
    int32_t outIndex;
    uint8_t visited;
    uint8_t filled;
};

struct TESShalfEdge
{
    TESShalfEdge* next; // edge list; the twin's `next` is the previous pair
    TESShalfEdge* sym;
    TESShalfEdge* onext; // next ccw around the origin
    TESShalfEdge* lnext; // next ccw around the left face
    TESSvertex* org;
    TESSface* lface;
    ActiveRegion* region;
    int32_t winding;
};

inline TESSface*& Rface(TESShalfEdge* e) { return e->sym->lface; }
inline TESSvertex*& Dst(TESShalfEdge* e) { return e->sym->org; }
inline TESShalfEdge* Oprev(TESShalfEdge* e) { return e->sym->lnext; }
inline TESShalfEdge* Lprev(TESShalfEdge* e) { return e->onext->sym; }
inline TESShalfEdge* Dprev(TESShalfEdge* e) { return e->lnext->sym; }
inline TESShalfEdge* Rprev(TESShalfEdge* e) { return e->sym->onext; }
inline TESShalfEdge* Dnext(TESShalfEdge* e) { return Rprev(e)->sym; }
inline TESShalfEdge* Rnext(TESShalfEdge* e) { return Oprev(e)->sym; }

// A twin pair; the first half always lies below the second in memory.
struct TESSedgePair
{
    TESShalfEdge e;
    TESShalfEdge eSym;
};

struct TESSmesh
{
    TESSvertex vHead;
    TESSface fHead;
    TESSedgePair eHead;
    BucketAlloc* edgePool;
    BucketAlloc* vertexPool;
    BucketAlloc* facePool;
};

inline bool VertEq(const TESSvertex* u, const TESSvertex* v) { return u->s == v->s && u->t == v->t; }
inline bool VertLeq(const TESSvertex* u, const TESSvertex* v)
{
    return u->s < v->s || (u->s == v->s && u->t <= v->t);
}
inline bool TransLeq(const TESSvertex* u, const TESSvertex* v)
{
    return u->t < v->t || (u->t == v->t && u->s <= v->s);
}
inline bool EdgeGoesLeft(TESShalfEdge* e) { return VertLeq(Dst(e), e->org); }
inline bool EdgeGoesRight(TESShalfEdge* e) { return VertLeq(e->org, Dst(e)); }
float EdgeEval(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w);
float EdgeSign(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w);
bool VertCCW(const TESSvertex* u, const TESSvertex* v, const TESSvertex* w);

TESSmesh* tessMeshNewMesh(TESSalloc* alloc);
void tessMeshDeleteMesh(TESSalloc* alloc, TESSmesh* mesh);
TESShalfEdge* tessMeshMakeEdge(TESSmesh* mesh);
int tessMeshSplice(TESSmesh* mesh, TESShalfEdge* eOrg, TESShalfEdge* eDst);
int tessMeshDelete(TESSmesh* mesh, TESShalfEdge* eDel);
TESShalfEdge* tessMeshAddEdgeVertex(TESSmesh* mesh, TESShalfEdge* eOrg);
TESShalfEdge* tessMeshSplitEdge(TESSmesh* mesh, TESShalfEdge* eOrg);
TESShalfEdge* tessMeshConnect(TESSmesh* mesh, TESShalfEdge* eOrg, TESShalfEdge* eDst);
int tessMeshTessellateMonoRegion(TESSmesh* mesh, TESSface* face);
int tessMeshTessellateInterior(TESSmesh* mesh);
int tessMeshMergeConvexFaces(TESSmesh* mesh, int maxVertsPerFace);
int tessMeshSetWindingNumber(TESSmesh* mesh, int value, bool keepOnlyBoundary);

// ---- Sweep structures ----
struct DictNode
{
    void* key;
    DictNode* next;
    DictNode* prev;
};

struct Dict;
struct PriorityQ;

struct ActiveRegion
{
    TESShalfEdge* upperEdge;
    DictNode* dictNode;
    int32_t regionWinding;
    int32_t filled;
    int32_t isSentinel;
    int32_t needsCheck;
    int32_t tempUpperEdge;
};

struct TESStesselator
{
    TESSmesh* mesh;
    int32_t allocFailed;
    float normal[3];
    float sAxis[3];
    float tAxis[3];
    float boundsMin[2];
    float boundsMax[2];
    int32_t fillRule;
    Dict* edgeDict;
    PriorityQ* eventQueue;
    TESSvertex* currentEvent;
    BucketAlloc* regionPool;
    int32_t nextInputIndex;
    float* outVertices;
    int32_t* outVertexIndices;
    int32_t outVertexCount;
    int32_t* outElements;
    int32_t outElementCount;
    TESSalloc allocator;
};

// Builds the arrangement of the mesh's contours and marks every face filled or not; each filled
// face is monotone. Throws TessFailure when memory runs out; the caller frees the sweep state.
void tessComputeInterior(TESStesselator* tess);
// Frees the dictionary and the event queue of an interrupted sweep.
void tessDiscardSweep(TESStesselator* tess);
