// vantorctl list: the USB controllers, port by port, and the network search.
#include <arpa/inet.h>
#include <kdx8.h>
#include <stdlib.h>
#include <sysexits.h>
#include <tkcmdset.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <chrono>
#include <iostream>

#include "commands.h"
#include "controller.h"
#include "deadline.h"
#include "fan_out.h"
#include "output.h"
#include "status_message.h"
#include "vantorclient/controller_model.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

constexpr uint8_t kPortCount = 50;
// As many as the desktop program's search asks for.
constexpr uint16_t kMostAddresses = 32;

struct UsbController {
  uint8_t port = 0;
  int generation = 0;
  std::string serial;
};

// Port N is the N+1-th controller of a generation, so the ports fill from 0
// and the first port where neither generation has a controller ends the
// list.  A port that cannot be opened is reported and skipped.
int find_usb_controllers(std::vector<UsbController>* found) {
  int exit_code = 0;
  for (uint8_t port = 0; port < kPortCount; ++port) {
    Target target;
    target.usb_port = port;
    Controller c;
    const int code = c.open(target, false);
    if (code == EX_UNAVAILABLE) break;
    if (code != 0) {
      if (exit_code == 0) exit_code = code;
      continue;
    }
    char serial[API_VERSION_TEXT_SIZE + 1] = {};
    const uint16_t status = api_get_vantor_version(c.port(), nullptr, nullptr, serial);
    if (status != 0) {
      if (exit_code == 0)
        exit_code = report_failure("reading the serial number on " + c.name(), status);
      continue;
    }
    found->push_back({port, c.generation(), serial});
  }
  return exit_code;
}

struct NetworkController {
  std::string address;
  std::string model;  // empty where the follow-up read gave no answer in time
  std::string serial;
};

// In order of arrival, each address once: a controller that answers on two
// interfaces is still one controller.
std::vector<std::string> search_network(const std::vector<std::string>& interfaces) {
  if (!interfaces.empty()) {
    std::string names;
    for (const std::string& name : interfaces) names += (names.empty() ? "" : ",") + name;
    setenv("VANTOR_DISCOVERY_INTERFACES", names.c_str(), 1);
  }
  uint32_t addresses[kMostAddresses] = {};
  uint16_t count = 0;
  api_get_vantor_addrs(addresses, kMostAddresses, &count);
  std::vector<std::string> found;
  for (uint16_t i = 0; i < count; ++i) {
    in_addr address{};
    address.s_addr = addresses[i];
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    if (std::find(found.begin(), found.end(), text) == found.end()) found.push_back(text);
  }
  return found;
}

// What each found controller says of itself, asked of all at once and
// given no longer than the search took: a controller that answers the
// search but not a connection is still listed, by its address.
std::vector<NetworkController> identify(const std::vector<std::string>& addresses, int wait_ms) {
  std::vector<NetworkController> list;
  const std::vector<std::string> words = {"--timeout", std::to_string(wait_ms), "--json", "info"};
  for (const HostAnswer& answer : ask_each_host(addresses, words, kMostAddresses)) {
    const QJsonObject info =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer.out)).object();
    NetworkController c{answer.address, "", ""};
    if (answer.exit_code == 0) {
      c.model = info.value("model").toString().toStdString();
      c.serial = info.value("serial").toString().toStdString();
    }
    list.push_back(c);
  }
  return list;
}

// The search takes about a second, all interfaces being asked at once; the
// follow-up is given as long, and a little time at least.
constexpr int kLeastFollowUpMs = 500;

}  // namespace

int run_list(const Invocation& in) {
  std::vector<UsbController> usb;
  int exit_code = in.no_usb ? 0 : find_usb_controllers(&usb);
  std::vector<NetworkController> network;
  if (!in.no_network) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string> addresses = search_network(in.interfaces);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    network = identify(addresses, std::max(kLeastFollowUpMs, static_cast<int>(took.count())));
  }
  disarm_deadline();

  if (in.json) {
    QJsonArray usb_list;
    for (const UsbController& u : usb) {
      usb_list.append(QJsonObject{{"port", u.port},
                                  {"generation", u.generation},
                                  {"model", controller::modelName(u.generation)},
                                  {"serial", qtext(u.serial)}});
    }
    QJsonArray network_list;
    for (const NetworkController& n : network) {
      QJsonObject entry{{"address", qtext(n.address)}};
      if (!n.model.empty()) entry.insert("model", qtext(n.model));
      if (!n.serial.empty()) entry.insert("serial", qtext(n.serial));
      network_list.append(entry);
    }
    print_json({{"usb", usb_list}, {"network", network_list}});
    return exit_code;
  }
  std::vector<Row> rows;
  for (const UsbController& u : usb) {
    rows.push_back({"usb " + std::to_string(u.port),
                    std::string(controller::modelName(u.generation)) + "  serial " + u.serial});
  }
  for (const NetworkController& n : network) {
    rows.push_back(
        {"network", n.address + (n.model.empty() ? "" : "  " + n.model + "  serial " + n.serial)});
  }
  if (rows.empty()) out() << "no controller found\n";
  print_rows(rows);
  return exit_code;
}

}  // namespace vantorctl
