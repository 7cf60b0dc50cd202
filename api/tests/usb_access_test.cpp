/*
 * Asks usb_access_denied_at about made-up device trees, to see that it reports a refusal only for
 * a controller whose node exists and cannot be opened. HidrawTree turns a list of Node entries
 * into a temporary folder and removes it when it goes out of scope. Since file modes do not stop
 * root, denied_for_user asks from a forked child without root and passes the answer back as its
 * exit code. The remaining tests call the function directly.
 */
#include "platform/usb_access.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantorlib::platform {
namespace {

// An unprivileged account: tests run as root, and root opens every node.
constexpr uid_t kNobody = 65534;

// Negative, so that it cannot be confused with mode 0000, which is a node that exists but is
// closed.
constexpr int kNoNode = -1;

struct Node {
  const char* hid_id;  // what the device's uevent says
  int mode;            // of the node in the dev folder, or kNoNode
};

// A stand-in for /sys/class/hidraw and /dev, readable by everyone.
class HidrawTree {
 public:
  explicit HidrawTree(const std::vector<Node>& nodes) {
    char pattern[] = "/tmp/usb-access-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    root_ = mkdtemp(pattern);
    // mkdtemp makes the folder with mode 0700, which would keep the unprivileged child out of the
    // whole tree.
    chmod(root_.c_str(), 0755);
    make_dir(class_dir());
    make_dir(dev_dir());
    for (size_t i = 0; i < nodes.size(); ++i) {
      const std::string name = "hidraw" + std::to_string(i);
      make_dir(class_dir() + "/" + name);
      make_dir(class_dir() + "/" + name + "/device");
      // The temporary stream is closed at the end of the statement, so the text is on file before
      // anyone reads it.
      std::ofstream(class_dir() + "/" + name + "/device/uevent")
          << "DRIVER=hid-generic\nHID_ID=" << nodes[i].hid_id << "\nHID_NAME=x\n";
      if (nodes[i].mode != kNoNode) {
        const std::string node = dev_dir() + "/" + name;
        // Creates an empty file. With round brackets this would declare a variable called node
        // instead.
        std::ofstream{node};
        // Set separately because the mode of a newly created file depends on the umask.
        chmod(node.c_str(), static_cast<mode_t>(nodes[i].mode));
      }
    }
  }
  ~HidrawTree() { std::filesystem::remove_all(root_); }

  std::string class_dir() const { return root_ + "/class"; }
  std::string dev_dir() const { return root_ + "/dev"; }

 private:
  static void make_dir(const std::string& path) { mkdir(path.c_str(), 0755); }
  std::string root_;
};

// The answer as an ordinary user gets it: in a child that gives up root.
int denied_for_user(const HidrawTree& tree) {
  const pid_t child = fork();
  if (child == 0) {
    // The user id goes last, because changing groups needs the root rights that setuid gives up. A
    // run without root is already an ordinary user and skips this.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(2);
    }
    // _exit leaves without running the exit handlers inherited from the test program. The codes 2
    // and -1 match no expected answer, so a failed setup cannot pass for one.
    _exit(usb_access_denied_at(tree.class_dir().c_str(), tree.dev_dir().c_str()) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// HID_ID is bus, vendor and product in hexadecimal; bus 0003 is USB and 0005 Bluetooth.
constexpr const char* kSecondGeneration = "0003:00000483:00005A3C";
constexpr const char* kFirstGeneration = "0003:00000483:00005A3B";
constexpr const char* kOtherDevice = "0003:0000046D:0000C52B";
constexpr const char* kControllerOverBluetooth = "0005:00000483:00005A3C";
// Nobody but root may open a node of mode 0000, not even its owner.
constexpr int kClosed = 0000;
constexpr int kOpenToAll = 0666;

// The mixed case has the open node as hidraw0 and the closed one as hidraw1, so a search that
// stopped at the first controller it could open would wrongly answer 0.
TEST(UsbAccess, TellsARefusedControllerNodeFromEverythingElse) {
  struct Case {
    const char* what;
    std::vector<Node> nodes;
    int denied;
  } cases[] = {
      {"second generation, node closed", {{kSecondGeneration, kClosed}}, 1},
      {"first generation, node closed", {{kFirstGeneration, kClosed}}, 1},
      {"an open controller before a closed one",
       {{kSecondGeneration, kOpenToAll}, {kFirstGeneration, kClosed}},
       1},
      {"controller, node open to all", {{kSecondGeneration, kOpenToAll}}, 0},
      {"another vendor's device, node closed", {{kOtherDevice, kClosed}}, 0},
      {"same ids on another bus", {{kControllerOverBluetooth, kClosed}}, 0},
      {"controller listed, node missing", {{kSecondGeneration, kNoNode}}, 0},
      {"no hidraw device at all", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HidrawTree tree(c.nodes);
    EXPECT_EQ(denied_for_user(tree), c.denied);
  }
}

TEST(UsbAccess, RootIsNeverRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root";
  }
  // The same tree gives 1 for an ordinary user in the table above.
  HidrawTree tree({{kSecondGeneration, kClosed}});
  EXPECT_FALSE(usb_access_denied_at(tree.class_dir().c_str(), tree.dev_dir().c_str()));
}

TEST(UsbAccess, AMissingDeviceListIsNoRefusal) {
  EXPECT_FALSE(usb_access_denied_at("/nonexistent/class/hidraw", "/nonexistent/dev"));
}

}  // namespace
}  // namespace vantorlib::platform
