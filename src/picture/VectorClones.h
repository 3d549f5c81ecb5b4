#pragma once

// Marks a row loop to be compiled twice, for AVX2 and for the baseline instruction set, the
// processor picking one when the program loads. Loops whose work the baseline cannot do in
// vector lanes (32-bit multiplies, byte shuffles) run several times faster with AVX2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KESTREL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KESTREL_VECTOR_CLONES
#endif

// Marks a function written for AVX-512 byte permutes (VBMI). Callers check the processor first
// (see EightBitRows), as no baseline version of such a function exists.
#if defined(__x86_64__) && defined(__GNUC__)
#define KESTREL_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif
