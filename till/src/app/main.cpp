// The till application's entry: everything happens in run().
#include "app/run.h"
#include "platform/heap.h"

int main(int argc, char** argv) {
  // Before any thread has an arena: each print would otherwise fault in
  // again the raster and output pages that the heap has just handed back.
  tivra::platform::keep_freed_heap();
  return tivra::till::run(argc, argv);
}
