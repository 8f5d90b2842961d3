/*
 * Queues a heap trim on the global thread pool with glibc; does nothing elsewhere.
 */
#include "core/utils/memory_trim.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryTrim {

void returnFreedMemory() {
#if defined(__GLIBC__)
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

} // namespace MemoryTrim
