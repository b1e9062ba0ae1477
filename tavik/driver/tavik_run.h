// The tavik main program: the flow of one run, from the banner to its stop.
#pragma once

namespace tavik {

// Runs one tavik run on the calling thread; ends with a program stop (or a fatal I/O error).
void tavik_main_program();

}  // namespace tavik
