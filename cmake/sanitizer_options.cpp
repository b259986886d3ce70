// Defaults for the address sanitizer's runtime in the sanitizer builds (the environment's ASAN_OPTIONS
// still add to or override them).
//
// intercept_tls_get_addr=0: with it on, the leak checker walks the thread-local blocks of libraries
// loaded at run time (the GL driver a headless screenshot loads) and, on this system's C library, can
// read a stale entry and crash at exit ("Tracer caught signal 11", "DTLS ... at 0x2e48") whether or not
// anything leaked; whether it happens depends on where the program's pieces land in memory, so a test
// could pass in one checkout and fail in another. The game keeps none of its own allocations only in
// such blocks, so the leak check loses nothing it needs.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
