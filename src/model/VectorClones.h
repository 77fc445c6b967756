#pragma once

// Marks a hot loop to be compiled once more for wider vector units; the loader picks the widest
// version the processor has. Only x86-64 has clones to choose from: elsewhere (arm64) the plain
// build already uses the vector unit every processor of the family has.
//
// Not under ThreadSanitizer: the loader runs the clones' resolver while it relocates the program,
// before the sanitizer's runtime is set up, and the instrumented resolver crashes the start. The
// checked build then runs the default version of every loop, instrumented like the rest.
#if defined(__SANITIZE_THREAD__)
 #define TEP_VECTOR_CLONES_UNAVAILABLE 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define TEP_VECTOR_CLONES_UNAVAILABLE 1
 #endif
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && ! defined(TEP_VECTOR_CLONES_UNAVAILABLE)
 #define TEP_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define TEP_VECTOR_CLONES
#endif

// Beside TEP_VECTOR_CLONES: everything the function calls is inlined into each clone, so that it
// runs as wide as the clone does. Clang refuses flatten beside target_clones; it inlines the
// always-inline helpers all the same.
#if defined(__clang__)
 #define TEP_VECTOR_FLATTEN
#else
 #define TEP_VECTOR_FLATTEN __attribute__ ((flatten))
#endif
