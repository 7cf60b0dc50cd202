#include "fan_out.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <sysexits.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>

#include "common/host_port.h"
#include "output.h"
#include "status_message.h"
#include "vantorclient/strict_profile_file.h"

extern char** environ;

namespace vantorctl {

namespace {

struct Worker {
  std::string address;
  pid_t pid = -1;
  int out_fd = -1;
  int err_fd = -1;
  std::string out;
  std::string err;
  int exit_code = -1;
  bool done = false;
};

volatile sig_atomic_t g_stop_signal = 0;

// Why standard output took no more of a stream; empty while it takes it.
std::string g_stream_problem;

// worker_input's answer where the workers read nothing.
constexpr int kNoInput = -2;

void remember_stop(int signal_number) { g_stop_signal = signal_number; }

// "ADDRESS" lines; blanks and everything after a '#' are ignored.
bool read_hosts_file(const std::string& name, std::vector<std::string>* hosts) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (name != "-") {
    file.open(name);
    if (!file) {
      report("cannot read the host list " + name + ": " + std::strerror(errno));
      return false;
    }
    in = &file;
  }
  std::string line;
  while (std::getline(*in, line)) {
    line = line.substr(0, line.find('#'));
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const size_t last = line.find_last_not_of(" \t\r");
    hosts->push_back(line.substr(first, last - first + 1));
  }
  return true;
}

bool valid_host(const std::string& host) {
  char name[common::kHostTextSize];
  uint16_t tcp_port = 0;
  if (common::split_host_port(host.c_str(), name, &tcp_port)) return true;
  report("'" + host + "' in the host list is no ADDRESS or ADDRESS:PORT (IPv4 only)");
  return false;
}

bool drops_with_value(const std::string& word) {
  return word == "--host" || word == "--hosts" || word == "--jobs";
}
bool drops_alone(const std::string& word) {
  return word.rfind("--host=", 0) == 0 || word.rfind("--hosts=", 0) == 0 ||
         word.rfind("--jobs=", 0) == 0;
}

// The command line again, for one controller: the host options are
// replaced by the one --host, which goes first so that a "--" later on
// cannot make an argument of it.
std::vector<std::string> worker_words(int argc, const char* const* argv,
                                      const std::string& address) {
  std::vector<std::string> words = {"/proc/self/exe", "--host", address};
  bool only_arguments = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (!only_arguments && word == "--") only_arguments = true;
    if (!only_arguments && drops_with_value(word)) {
      ++i;
    } else if (only_arguments || !drops_alone(word)) {
      words.push_back(word);
    }
  }
  return words;
}

// Standard input of every worker: the profile read once from ours for
// "program -", else nothing.  -1 when ours cannot be kept.
int worker_input(const Invocation& in) {
  if (!(in.command == "program" && in.arguments[0] == "-")) return kNoInput;
  const int fd = memfd_create("vantorctl-profile", MFD_CLOEXEC);
  if (fd < 0) return -1;
  // One byte past the largest profile is enough for every worker to refuse
  // an input that is too large; an endless one must not fill the memory.
  char buffer[65536];
  qint64 kept = 0;
  while (kept <= profile::kMostProfileBytes) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    if (got < 0 || write(fd, buffer, static_cast<size_t>(got)) != got) {
      close(fd);
      return -1;
    }
    kept += got;
  }
  return fd;
}

bool start(Worker* w, const std::vector<std::string>& words, int input_fd) {
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Each worker opens the profile anew, so that each reads it from the start.
  const std::string input =
      input_fd >= 0 ? "/proc/self/fd/" + std::to_string(input_fd) : "/dev/null";
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  const int spawned = posix_spawn(&w->pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    // posix_spawn answers with the error rather than setting errno.
    errno = spawned;
    return false;
  }
  w->out_fd = out[0];
  w->err_fd = err[0];
  return true;
}

using LineSink = void (*)(const Worker&, const std::string& line, bool is_error);
using WordsFor = std::function<std::vector<std::string>(const std::string& address)>;

// Hands each complete line of text on as it comes, for a command that
// streams (watch); the rest stays in text until the pipe's end, where it is
// a line of its own.
void pass_lines(const Worker& w, std::string* text, bool is_error, LineSink sink,
                bool at_end = false) {
  for (size_t end = text->find('\n'); end != std::string::npos; end = text->find('\n')) {
    sink(w, text->substr(0, end), is_error);
    text->erase(0, end + 1);
  }
  if (at_end && !text->empty()) {
    sink(w, *text, is_error);
    text->clear();
  }
}

// Reads whatever the running workers wrote; a worker whose pipes are both
// at their end is waited for.
void collect(std::vector<Worker>& workers, LineSink sink) {
  std::vector<pollfd> fds;
  std::vector<std::pair<Worker*, bool>> owners;
  for (Worker& w : workers) {
    if (w.out_fd >= 0) {
      fds.push_back({w.out_fd, POLLIN, 0});
      owners.push_back({&w, false});
    }
    if (w.err_fd >= 0) {
      fds.push_back({w.err_fd, POLLIN, 0});
      owners.push_back({&w, true});
    }
  }
  if (fds.empty()) return;
  if (poll(fds.data(), fds.size(), 200) <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    Worker& w = *owners[i].first;
    const bool is_error = owners[i].second;
    char buffer[8192];
    const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
    std::string& text = is_error ? w.err : w.out;
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
      if (sink != nullptr) pass_lines(w, &text, is_error, sink);
      continue;
    }
    if (sink != nullptr) pass_lines(w, &text, is_error, sink, true);
    close(fds[i].fd);
    (is_error ? w.err_fd : w.out_fd) = -1;
  }
  for (Worker& w : workers) {
    if (w.pid < 0 || w.done || w.out_fd >= 0 || w.err_fd >= 0) continue;
    int status = 0;
    // A stop signal arriving now must not pass for the worker's success.
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    w.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    w.done = true;
  }
}

void stream_line(const Worker& w, const std::string& line, bool is_error) {
  if (is_error) {
    const std::string prefix = "vantorctl: ";
    const std::string rest = line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line;
    std::cerr << prefix << w.address << ": " << rest << std::endl;
    return;
  }
  // A JSON sample names its controller itself.
  out() << (line.rfind('{', 0) == 0 ? "" : w.address + ": ") << line << "\n";
  const std::string problem = flush_output();
  // A reader that went away ends the watch of every controller, as it ends
  // the watch of one.
  if (!problem.empty() && g_stream_problem.empty()) {
    g_stream_problem = problem;
    g_stop_signal = SIGTERM;
  }
}

QJsonObject worker_json(const Worker& w) {
  QJsonObject entry{{"address", qtext(w.address)},
                    {"exitStatus", w.exit_code},
                    {"schemaVersion", kSchemaVersion}};
  const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(w.out)).object();
  QJsonObject result = document;
  result.remove("schemaVersion");
  result.remove("error");
  if (document.contains("error")) {
    entry.insert("error", document.value("error"));
    // What the command took before it failed (error queue entries) stays.
    if (!result.isEmpty()) entry.insert("result", result);
  } else if (w.exit_code == 0 || !document.isEmpty()) {
    entry.insert("result", result);
  } else {
    // No document at all: the worker could not say more than its message.
    const std::string last = w.err.substr(0, w.err.find('\n'));
    entry.insert("error", QJsonObject{{"exitStatus", w.exit_code}, {"message", qtext(last)}});
  }
  return entry;
}

void print_text(const Worker& w) {
  out() << w.address << ": "
        << (w.exit_code == 0 ? "ok" : "failed, exit status " + std::to_string(w.exit_code)) << "\n";
  size_t start = 0;
  while (start < w.out.size()) {
    const size_t end = w.out.find('\n', start);
    const std::string line = w.out.substr(start, end - start);
    out() << "  " << line << "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// A worker's messages reach our standard error in text and JSON alike, as
// a command run on one controller leaves its own there.
void pass_on_messages(const Worker& w) {
  std::string err = w.err;
  pass_lines(w, &err, true, stream_line, true);
}

void stop_workers(std::vector<Worker>& workers, int signal_number) {
  for (Worker& w : workers) {
    if (w.pid > 0 && !w.done) kill(w.pid, signal_number);
  }
}

// Starts a worker for each address, at most jobs at a time, and gathers
// what each prints until all have ended.  A SIGINT or SIGTERM, where the
// caller catches them, is handed on to the workers, and none is started
// after it.
std::vector<Worker> run_workers(const std::vector<std::string>& hosts, const WordsFor& words_for,
                                int jobs, int input_fd, LineSink sink) {
  std::vector<Worker> workers(hosts.size());
  size_t next = 0;
  size_t running = 0;
  bool stopping = false;
  for (;;) {
    if (g_stop_signal != 0 && !stopping) {
      stopping = true;
      next = hosts.size();
      stop_workers(workers, SIGTERM);
    }
    while (next < hosts.size() && running < static_cast<size_t>(jobs)) {
      Worker& w = workers[next];
      w.address = hosts[next++];
      if (start(&w, words_for(w.address), input_fd)) {
        ++running;
      } else {
        w.done = true;
        w.exit_code = EX_OSERR;
        w.err =
            std::string("vantorctl: cannot start a process for it: ") + std::strerror(errno) + "\n";
      }
    }
    collect(workers, sink);
    running = 0;
    bool all_done = next >= hosts.size();
    for (const Worker& w : workers) {
      if (w.pid > 0 && !w.done) ++running;
      all_done = all_done && (w.done || w.pid <= 0);
    }
    if (all_done) break;
  }
  return workers;
}

// 0, or the exit status after the failure has been reported.
int gather_hosts(const Invocation& in, std::vector<std::string>* hosts) {
  *hosts = in.hosts;
  if (in.hosts_file && !read_hosts_file(*in.hosts_file, hosts)) return EX_NOINPUT;
  for (const std::string& host : *hosts) {
    if (!valid_host(host)) return EX_USAGE;
  }
  if (!hosts->empty()) return 0;
  report("the host list names no controller");
  return EX_USAGE;
}

}  // namespace

std::vector<HostAnswer> ask_each_host(const std::vector<std::string>& addresses,
                                      const std::vector<std::string>& words, int jobs) {
  const auto words_for = [&](const std::string& address) {
    std::vector<std::string> line = {"/proc/self/exe", "--host", address};
    line.insert(line.end(), words.begin(), words.end());
    return line;
  };
  std::vector<HostAnswer> answers;
  for (const Worker& w : run_workers(addresses, words_for, jobs, kNoInput, nullptr)) {
    answers.push_back({w.address, w.exit_code, w.out, w.err});
  }
  return answers;
}

int run_on_each_host(int argc, const char* const* argv, const Invocation& in) {
  if (in.command == "errors" && !in.clear && stdout_closed()) {
    report("standard output is closed; the error queues were left as they are");
    return EX_IOERR;
  }
  std::vector<std::string> hosts;
  if (const int code = gather_hosts(in, &hosts)) return code;
  const int input_fd = worker_input(in);
  if (input_fd == -1) {
    report(std::string("cannot keep the profile from standard input: ") + std::strerror(errno));
    return EX_NOINPUT;
  }
  const bool streams = in.command == "watch";
  if (streams) {
    struct sigaction action {};
    action.sa_handler = remember_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  }

  std::vector<Worker> workers = run_workers(
      hosts, [&](const std::string& address) { return worker_words(argc, argv, address); }, in.jobs,
      input_fd, streams ? stream_line : nullptr);
  if (input_fd >= 0) close(input_fd);
  if (!g_stream_problem.empty()) {
    report("cannot write to standard output: " + g_stream_problem);
    return EX_IOERR;
  }

  int exit_code = 0;
  QJsonArray results;
  for (const Worker& w : workers) {
    if (w.address.empty()) continue;  // never started: a stop came first
    if (w.exit_code != 0 && exit_code == 0) exit_code = w.exit_code;
    if (streams) continue;
    pass_on_messages(w);
    if (in.json) {
      results.append(worker_json(w));
    } else {
      print_text(w);
    }
  }
  if (in.json && !streams) {
    out() << QJsonDocument(results).toJson(QJsonDocument::Indented).constData();
  }
  return exit_code;
}

}  // namespace vantorctl
