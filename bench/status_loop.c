/* The C side of bench/python_status_bench.py: one controller opened with
 * api_connect, then the same status read repeated, timed as a whole.
 *
 *   bench_status_loop HOST ITERATIONS ROUNDS
 *
 * prints one line per round: "c_ns_per_call N". */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "vantorlib.h"

static double now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s HOST ITERATIONS ROUNDS\n", argv[0]);
    return 2;
  }
  const long iterations = atol(argv[2]);
  const long rounds = atol(argv[3]);
  const uint8_t port = 1;
  if (api_connect(port, "bench", argv[1]) != 0) {
    fprintf(stderr, "cannot connect to %s\n", argv[1]);
    return 1;
  }
  for (long r = 0; r < rounds; ++r) {
    const double start = now_ns();
    for (long i = 0; i < iterations; ++i) {
      if (api_get_status(port) != 0) {
        fprintf(stderr, "status read failed\n");
        return 1;
      }
    }
    printf("c_ns_per_call %.0f\n", (now_ns() - start) / (double)iterations);
    fflush(stdout);
  }
  api_shutdown(port);
  return 0;
}
