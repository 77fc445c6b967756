#pragma once

// Marks a hot loop to be compiled once more for wider vector units; the loader picks the widest
// version the processor has. Only x86-64 has clones to choose from: elsewhere (arm64) the plain
// build already uses the vector unit every processor of the family has.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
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
