// Leak suppressions built into every test, tool and fuzz program: only memory that system libraries
// lose on their own. fontconfig (Debian 12) loses a few bytes while it parses its configuration
// files at its start; its frames carry no frame pointers, so the parse itself cannot be named.
// GLib, under GStreamer, keeps the old block of its quark table each time the table grows (readers
// without a lock may still be looking at it); its frames carry no frame pointers either. D-Bus,
// which SDL's video start opens, keeps its buffers until the whole of SDL is shut down.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libdbus-1.so\n";
}
