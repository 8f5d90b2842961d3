#pragma once

// Gives memory the program has freed back to the system. With glibc, memory freed by the
// threads a media pipeline starts stays in their allocation arenas until trimmed, so each lesson
// change left ~3.5 MiB resident for good; elsewhere the heap returns it on its own and this does
// nothing. The trim runs off the window's thread.
namespace MemoryTrim {
void returnFreedMemory();
}
