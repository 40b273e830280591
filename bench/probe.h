#pragma once

// The benchmark's probe, built into the benchmark's variants only (see
// bench/CMakeLists.txt). With BENCH_PROBE set in the environment it watches
// the application's events and prints timestamped lines on standard output:
//   BENCH_PROBE=paint  ends the process once the first window has been painted;
//   BENCH_PROBE=walk   then opens every other window modally in turn, closes
//                      each once painted, and ends the process;
//   BENCH_PROBE=log    only reports presses, paints and hides.
// Without BENCH_PROBE it does nothing. Call it right after QApplication exists.
void installProbe();
