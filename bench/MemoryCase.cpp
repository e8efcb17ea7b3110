// memory: the peak resident memory of a fresh process that opens a 100,000-record file,
// finds the next record number and runs the text search — our engine with the record model,
// and SQLite with its LIKE scan — measured per process; ours must stay within 64 MB (the
// growth case measures the same at every size). Both children print what they found, which
// must agree.
#include "Cases.h"
#include "Fresh.h"

namespace bench {

void memoryCase(Context& context) {
  const Medians medians = peakMemoryFresh(context, recordFiles(context, context.amount(100000)));
  context.results.add(memoryFigure("memory", medians));
}

}  // namespace bench
