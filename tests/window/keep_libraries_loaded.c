/* Preloaded into the engine by the end-to-end test, after the sanitizer runtime; never linked
 * into the engine. It keeps every library that is loaded at run time loaded to the end of the
 * process: a library that allocates into its own globals and is unloaded before exit (the GL
 * driver that SDL's renderer loads keeps its CPU topology that way) would otherwise leave
 * blocks that LeakSanitizer can no longer trace to anything, and reports them as leaks of an
 * unknown module. With the library still there, its blocks are reachable, and every real
 * leak, the engine's own above all, is still reported. */
#include <dlfcn.h>

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
