/* The Vorbis decoder of Debian's libstb-dev, compiled here from the installed
   header (which carries its implementation); nothing of it is kept in the tree.
   Its malloc and free are routed through the heap of the decoder that calls it. */
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <malloc.h>
#else
#include <alloca.h>
#endif

#include "engine/decode/vorbis_heap.h"

/* Each block starts with this header; the union keeps what follows aligned. */
typedef union Block {
  struct {
    union Block* prev;
    union Block* next;
    MelodeckVorbisHeap* heap;
    size_t size;
  } link;
  max_align_t align;
} Block;

static _Thread_local MelodeckVorbisHeap* current_heap;

MelodeckVorbisHeap* MelodeckVorbisHeapEnter(MelodeckVorbisHeap* heap) {
  MelodeckVorbisHeap* previous = current_heap;
  current_heap = heap;
  return previous;
}

void MelodeckVorbisHeapLeave(MelodeckVorbisHeap* previous) { current_heap = previous; }

static void* HeapAllocate(size_t size) {
  MelodeckVorbisHeap* heap = current_heap;
  if (size > SIZE_MAX - sizeof(Block)) return NULL;
  if (heap && (size > heap->limit || heap->bytes > heap->limit - size)) return NULL;
  Block* block = (Block*)malloc(sizeof(Block) + size);
  if (!block) return NULL;
  block->link.heap = heap;
  block->link.size = size;
  block->link.prev = NULL;
  block->link.next = NULL;
  if (heap) {
    block->link.next = (Block*)heap->blocks;
    if (block->link.next) block->link.next->link.prev = block;
    heap->blocks = block;
    heap->bytes += size;
  }
  return block + 1;
}

static void HeapFree(void* pointer) {
  if (!pointer) return;
  Block* block = (Block*)pointer - 1;
  MelodeckVorbisHeap* heap = block->link.heap;
  if (heap) {
    if (block->link.prev) block->link.prev->link.next = block->link.next;
    else heap->blocks = block->link.next;
    if (block->link.next) block->link.next->link.prev = block->link.prev;
    heap->bytes -= block->link.size;
  }
  free(block);
}

void MelodeckVorbisHeapRelease(MelodeckVorbisHeap* heap) {
  while (heap->blocks) HeapFree((Block*)heap->blocks + 1);
}

#define malloc(size) HeapAllocate(size)
#define free(pointer) HeapFree(pointer)
#include <stb_vorbis.h>
#undef malloc
#undef free

int MelodeckVorbisSplitsChannels(const stb_vorbis* f) {
  for (int i = 0; i < f->mapping_count; ++i)
    if (f->mapping[i].submaps > 1) return 1;
  return 0;
}
