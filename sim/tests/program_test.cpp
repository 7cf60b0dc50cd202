// vantorsim as a process: its ready line, its faces, and a clean stop on
// SIGTERM.  The child is started and stopped by its pid.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <hidapi.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "common/crc.h"
#include "tcp_client.h"
#include "vantorsim/simulator.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the child the
// test's environment.
extern char** environ;

namespace {

// Runs the simulator as a child process with its standard output on a pipe. The object owns the
// child and the pipe's read end, which is why it cannot be copied: two owners would kill and close
// the same things twice.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The program name goes in before the pointers are collected, since an insertion moves the
    // strings that argv points into.
    args.insert(args.begin(), VANTORSIM_PROGRAM);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, VANTORSIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's write end is closed by now, so a read reports end of file once the child exits
    // and until_ready need not wait for its timeout.
    output_ = out[0];
  }
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The lines printed up to and including the ready line; empty when the
  // program ended or stayed silent first.
  std::string until_ready(int milliseconds = 10000) {
    std::string text;
    // A read can end in the middle of the ready line, so the loop also waits for the newline. An
    // empty text never reaches back(), because the find fails first.
    while (text.find("vantorsim: ready") == std::string::npos || text.back() != '\n') {
      pollfd ready{output_, POLLIN, 0};
      // The time limit applies to each wait for output, not to the whole start.
      if (::poll(&ready, 1, milliseconds) <= 0) return "";
      char buffer[256];
      ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) return "";
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }

  // The exit status after SIGTERM, -1 when it did not exit normally.
  int terminate() {
    ::kill(pid_, SIGTERM);
    // A child that has already exited stays a zombie until this wait, so the signal changes
    // nothing and its own status comes back. The refusal tests get their 2 and 1 this way.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The pid may be reused once the child is reaped, so the destructor must not signal it again.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

// Returns the first capture group, or an empty string without a match; std::stoi then throws on it
// and the test fails.
std::string field(const std::string& text, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : "";
}

// Three bytes: 0, opcode 0x02 and the CRC over those two.
std::vector<uint8_t> status_request() {
  std::vector<uint8_t> frame = {0, 0x02};
  frame.push_back(common::crc8(frame.data(), frame.size()));
  return frame;
}

std::string ask_discovery(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The array includes a terminating zero, which sizeof question - 1 keeps out of the datagram.
  const char question[] = "*IDN?;";
  ::sendto(fd, question, sizeof question - 1, 0, reinterpret_cast<sockaddr*>(&where), sizeof where);
  pollfd ready{fd, POLLIN, 0};
  std::string reply;
  if (::poll(&ready, 1, 2000) > 0) {
    char buffer[512];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) reply.assign(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return reply;
}

TEST(SimProgram, ServesTcpUsbAndDiscoveryUntilTerminated) {
  // Declared before the program so that it is destroyed after the child has gone.
  vantorsim::ScopedHidDirectory folder;
  Program program({"--port", "0", "--usb", folder.path(), "--serial", "E5809999", "--discovery",
                   "--discovery-port", "0"});
  std::string printed = program.until_ready();
  ASSERT_FALSE(printed.empty());
  // Port 0 lets the system choose a free port, so the real number has to come from the printed
  // text.
  uint16_t port = static_cast<uint16_t>(std::stoi(field(printed, "tcp=127\\.0\\.0\\.1:(\\d+)")));
  std::string usb = field(printed, "usb=(\\S+)");
  EXPECT_EQ(usb.rfind(folder.path(), 0), 0u);

  simtest::TcpClient client(port);
  ASSERT_TRUE(client.connected());
  client.send(status_request());
  std::vector<uint8_t> answer = client.receive(5);
  ASSERT_EQ(answer.size(), 5u);
  EXPECT_EQ(answer[1], 0x02);
  EXPECT_EQ(common::crc8(answer.data(), 4), answer[4]);

  // This enumeration runs in the test process, yet it has to find the device served by the child,
  // under the path the child printed.
  hid_device_info* list = hid_enumerate(0x0483, 0x5A3C);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::string(list->path), usb);
  EXPECT_STREQ(list->serial_number, L"E5809999");
  hid_free_enumeration(list);

  uint16_t discovery =
      static_cast<uint16_t>(std::stoi(field(printed, "discovery=127\\.0\\.0\\.1:(\\d+)")));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(ask_discovery(discovery).rfind("Orvanel Vantor 58E", 0), 0u);

  EXPECT_EQ(program.terminate(), 0);
  EXPECT_NE(::access(usb.c_str(), F_OK), 0);  // the device file went with it
}

TEST(SimProgram, ServesTheFirstGenerationOnItsOwnProductId) {
  vantorsim::ScopedHidDirectory folder;
  Program program({"--port", "0", "--generation", "1", "--usb", folder.path()});
  ASSERT_FALSE(program.until_ready().empty());
  // Product id 0 matches any product, so the list shows which id the child really uses.
  hid_device_info* list = hid_enumerate(0x0483, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->product_id, 0x5A3B);
  hid_free_enumeration(list);
  EXPECT_EQ(program.terminate(), 0);
}

TEST(SimProgram, RefusesABadCommandLine) {
  Program program({"--generation", "3"});
  EXPECT_TRUE(program.until_ready(5000).empty());
  // A bad command line exits with 2, a refused state file with 1.
  EXPECT_EQ(program.terminate(), 2);
}

// A state file that holds no image is refused at once, with a message, and
// left as it is; a FIFO in its place does not hang the start.
TEST(SimProgram, RefusesAStateFileThatIsNoImage) {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
  char folder[] = "/tmp/sim-state-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string text_file = std::string(folder) + "/notes.txt";
  const std::string fifo = std::string(folder) + "/fifo";
  std::FILE* notes = std::fopen(text_file.c_str(), "w");
  std::fputs("my notes\n", notes);
  std::fclose(notes);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {text_file, fifo}) {
    SCOPED_TRACE(path);
    Program program({"--port", "0", "--state-file", path});
    EXPECT_TRUE(program.until_ready(5000).empty());
    EXPECT_EQ(program.terminate(), 1);
  }
  // The struct keyword is needed because stat is also the name of a function.
  struct stat info {};
  ASSERT_EQ(::stat(text_file.c_str(), &info), 0);
  // "my notes" and its newline make 9 bytes, so the file was neither cut nor extended.
  EXPECT_EQ(info.st_size, 9);
  ::unlink(text_file.c_str());
  ::unlink(fifo.c_str());
  ::rmdir(folder);
}

}  // namespace
