#include <malloc.h>

#include "app/entry_point.h"

namespace {

// SIFT's scale space of a large photograph is a few hundred megabytes of
// buffers of 5 to 25 MB each. Once glibc has freed one such buffer it raises
// its mmap threshold above that size, and from then on keeps freed buffers
// in its heaps instead of returning them; the scale spaces of later images
// then add up (577 MiB for one pair of 1.4-megapixel photographs). A fixed
// threshold returns every large buffer at once, for a page fault per page
// when the next one is built. Free memory at the top of a heap is kept up
// to the same size: FLANN allocates and frees a search heap of a megabyte or
// two per query, which a lower limit would hand back and fault in again each
// time (a tenth of a large photograph's search).
constexpr int largeBufferBytes = 4 << 20;

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, largeBufferBytes);
  mallopt(M_TRIM_THRESHOLD, largeBufferBytes);
#endif
  return runMatchjudge(argc, argv);
}
