// Marks a hot loop function to be compiled for AVX-512, AVX2 and the baseline instruction
// set, the best one the processor has chosen when the program starts (x86-64 with GCC or
// Clang only).
// The loops use element-wise additions, multiplications and divisions only, without
// contraction, so every version gives the same bits.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVIK_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TAVIK_VECTOR_CLONES
#endif
