// Memory of the Vorbis library, owned per decoder. The library allocates with
// plain malloc and free; every block it takes while a heap is entered on the
// calling thread is linked into that heap, so that the decoder can bound what
// a stream may take (a damaged header can ask for gigabytes) and give back
// whatever the library forgot on a path that stopped half-way.
#ifndef MELODECK_ENGINE_DECODE_VORBIS_HEAP_H_
#define MELODECK_ENGINE_DECODE_VORBIS_HEAP_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct stb_vorbis;

typedef struct MelodeckVorbisHeap {
  void* blocks;  // the blocks held, doubly linked
  size_t bytes;  // their sizes added up
  size_t limit;  // an allocation that would pass this fails
} MelodeckVorbisHeap;

// Blocks the library allocates on this thread go to heap until the matching
// leave; scopes nest.
MelodeckVorbisHeap* MelodeckVorbisHeapEnter(MelodeckVorbisHeap* heap);
void MelodeckVorbisHeapLeave(MelodeckVorbisHeap* previous);
// Frees every block still held.
void MelodeckVorbisHeapRelease(MelodeckVorbisHeap* heap);

// Whether a mapping of the stream splits its channels over several submaps,
// as the reference encoder does for 5.1 (the LFE channel apart). The library
// gives wrong samples for such streams, so they are refused before any plays.
int MelodeckVorbisSplitsChannels(const struct stb_vorbis* vorbis);

#ifdef __cplusplus
}
#endif

#endif  // MELODECK_ENGINE_DECODE_VORBIS_HEAP_H_
