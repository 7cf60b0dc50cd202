// Network namespaces for the discovery tests: a "near" namespace where the
// search runs and a "far" one where controllers answer, joined by a veth
// pair with private addresses of their own.  Nothing here touches the
// machine's own interfaces; a test that cannot make namespaces skips.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace apitest {

inline int run_command(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Moves the calling process (a freshly forked child, single-threaded) into
// a named namespace.
inline bool enter_namespace(const std::string& name) {
  const std::string path = "/run/netns/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool entered = setns(fd, CLONE_NEWNET) == 0;
  close(fd);
  return entered;
}

// Runs body in a child inside the namespace; body's result is the child's
// exit code (127 when the namespace cannot be entered).
inline pid_t fork_in_namespace(const std::string& name, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (!enter_namespace(name)) _exit(127);
    _exit(body());
  }
  return child;
}

inline int wait_child(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The simulator program (its path in `program`) as a second-generation
// controller at address in the namespace, answering discovery; returns once
// it has said that it is ready, or -1 when it did not within 10 s.  Its TCP
// port is a free one unless tcp_port names one.
inline pid_t start_discovery_simulator(const std::string& name, const char* program,
                                       const std::string& address, const char* tcp_port = "0") {
  int output[2];
  if (pipe(output) != 0) return -1;
  const pid_t child = fork_in_namespace(name, [&] {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    execl(program, program, "--generation", "2", "--port", tcp_port, "--address", address.c_str(),
          "--discovery", static_cast<char*>(nullptr));
    return 127;
  });
  close(output[1]);
  std::string seen;
  pollfd watched{output[0], POLLIN, 0};
  while (seen.find("ready") == std::string::npos && poll(&watched, 1, 10000) == 1) {
    char buffer[256];
    const ssize_t got = read(output[0], buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<size_t>(got));
  }
  close(output[0]);
  if (seen.find("ready") != std::string::npos) return child;
  kill(child, SIGKILL);
  wait_child(child);
  return -1;
}

class NetnsPair {
 public:
  // near_address and far_addresses are "a.b.c.d/len" texts.
  NetnsPair() {
    const std::string tag = std::to_string(getpid());
    near_ = "vapi-near-" + tag;
    far_ = "vapi-far-" + tag;
    near_link_ = "vn" + tag;
    far_link_ = "vf" + tag;
  }
  NetnsPair(const NetnsPair&) = delete;
  NetnsPair& operator=(const NetnsPair&) = delete;
  ~NetnsPair() { destroy(); }

  // An empty text when the namespaces are up, else why they are not.
  std::string create(const std::string& near_address, const std::string& far_address) {
    if (geteuid() != 0) return "discovery tests need root to create network namespaces";
    if (run_command("ip -V") != 0) return "the ip command is not available";
    const std::string steps[] = {
        "ip netns add " + near_,
        "ip netns add " + far_,
        "ip link add " + near_link_ + " netns " + near_ + " type veth peer name " + far_link_ +
            " netns " + far_,
        "ip -n " + near_ + " addr add " + near_address + " dev " + near_link_,
        "ip -n " + far_ + " addr add " + far_address + " dev " + far_link_,
        "ip -n " + near_ + " link set lo up",
        "ip -n " + far_ + " link set lo up",
        "ip -n " + near_ + " link set " + near_link_ + " up",
        "ip -n " + far_ + " link set " + far_link_ + " up",
    };
    created_ = true;
    for (const std::string& step : steps) {
      if (run_command(step) != 0) return "cannot set up network namespaces: " + step;
    }
    return "";
  }

  // One more veth pair between the namespaces, as a further adapter: the
  // near end's name, or an empty text when it could not be made.
  std::string add_link(const std::string& near_address, const std::string& far_address) {
    const std::string number = std::to_string(++extra_links_);
    const std::string near_link = near_link_ + "x" + number;
    const std::string far_link = far_link_ + "x" + number;
    const std::string steps[] = {
        "ip link add " + near_link + " netns " + near_ + " type veth peer name " + far_link +
            " netns " + far_,
        "ip -n " + near_ + " addr add " + near_address + " dev " + near_link,
        "ip -n " + far_ + " addr add " + far_address + " dev " + far_link,
        "ip -n " + near_ + " link set " + near_link + " up",
        "ip -n " + far_ + " link set " + far_link + " up",
    };
    for (const std::string& step : steps) {
      if (run_command(step) != 0) return "";
    }
    return near_link;
  }

  bool add_far_address(const std::string& address) {
    return run_command("ip -n " + far_ + " addr add " + address + " dev " + far_link_) == 0;
  }

  const std::string& near() const { return near_; }
  const std::string& far() const { return far_; }
  const std::string& near_link() const { return near_link_; }

 private:
  void destroy() {
    if (!created_) return;
    run_command("ip netns del " + near_);  // takes the veth pair with it
    run_command("ip netns del " + far_);
    created_ = false;
  }

  std::string near_, far_, near_link_, far_link_;
  int extra_links_ = 0;
  bool created_ = false;
};

}  // namespace apitest
