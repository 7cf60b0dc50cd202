// A second process for the lock tests: connects a port to a controller on
// loopback, runs one status command, and prints what it got, with the
// monotonic clock's reading in microseconds when the command returned.
//
//   cmdset_port_helper <port> [exit-mid-command]
//
// The controller's TCP port comes from the settings folder the environment
// points at, as for any client.  Prints "ready" once connected and
// "status <code> word <n> ms <elapsed> end_us <clock>" after the command,
// then "problem <the lock folder's problem, if any>".
// With exit-mid-command the command runs on a thread of its own, and the
// process exits 300 ms into it, lock held, printing "exiting".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tkcmdset.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <port> [exit-mid-command]\n", argv[0]);
    return 2;
  }
  auto port = static_cast<uint8_t>(std::atoi(argv[1]));
  uint16_t status = tkcmdset_connect(port, nullptr, "127.0.0.1");
  if (status != 0) {
    std::printf("connect %u\n", status);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  if (argc == 3 && std::strcmp(argv[2], "exit-mid-command") == 0) {
    std::thread([port] {
      uint16_t word = 0;
      tkcmdset_status(port, &word);
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("exiting\n");
    std::fflush(stdout);
    std::exit(0);
  }
  uint16_t word = 0;
  auto start = std::chrono::steady_clock::now();
  status = tkcmdset_status(port, &word);
  auto end = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(end - start);
  auto end_us = std::chrono::duration_cast<std::chrono::microseconds>(end.time_since_epoch());
  std::printf("status %u word %u ms %lld end_us %lld\n", status, word,
              static_cast<long long>(elapsed.count()), static_cast<long long>(end_us.count()));
  char problem[512];
  tkcmdset_get_folder_problem(TKCMDSET_LOCK_FOLDER, problem, sizeof problem);
  std::printf("problem %s\n", problem);
  return 0;
}
