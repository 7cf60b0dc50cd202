// vantorctl network: the controller's IPv4 settings and MAC address.
#include <arpa/inet.h>

#include <iostream>

#include "assignments.h"
#include "commands.h"
#include "controller.h"
#include "deadline.h"
#include "output.h"
#include "status_message.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

// The buffers start zeroed, so each is an empty, terminated text until it is filled. The MAC
// address is only ever read from the controller: apply refuses to change it.
struct NetworkSettings {
  char ip[API_IPV4_TEXT_SIZE] = {};
  char mask[API_IPV4_TEXT_SIZE] = {};
  char gateway[API_IPV4_TEXT_SIZE] = {};
  char mac[API_MAC_TEXT_SIZE] = {};
};

// An empty result, or what is wrong with the assignment.
std::string apply(const std::string& assignment, NetworkSettings* s) {
  const size_t equals = assignment.find('=');
  const std::string field = assignment.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : assignment.substr(equals + 1);
  char* target = field == "ip"        ? s->ip
                 : field == "mask"    ? s->mask
                 : field == "gateway" ? s->gateway
                                      : nullptr;
  // Has to come before the test for nullptr: "mac" has no target either and would be reported as
  // an unknown setting.
  if (field == "mac") return "the MAC address cannot be set";
  if (target == nullptr) return "unknown setting '" + field + "'; the settings are ip mask gateway";
  in_addr parsed{};
  // The length test leaves room for the closing zero in the target buffer.
  if (value.size() >= API_IPV4_TEXT_SIZE || inet_pton(AF_INET, value.c_str(), &parsed) != 1) {
    return assignment + ": takes an IPv4 address such as 192.168.1.50";
  }
  value.copy(target, value.size());
  target[value.size()] = '\0';
  return "";
}

}  // namespace

// The assignments are tried on a scratch copy before the controller is opened, so a mistyped one
// ends the command before anything is read or written.
int run_network(const Invocation& in) {
  NetworkSettings probe;
  if (const int code = check_assignments(in.arguments, &probe, apply)) return code;

  Controller c;
  if (const int code = c.open(in.target)) return code;
  if (in.factory) {
    const uint16_t status = api_reset_default_tcp(c.port());
    if (status != 0) return report_failure("resetting the network settings of " + c.name(), status);
    return 0;
  }
  // The library writes all three addresses in one call, so the present ones are read first and
  // those not named go back unchanged.
  NetworkSettings s;
  uint16_t status = api_get_vantor_ipaddr(c.port(), s.ip, s.mask, s.gateway, s.mac);
  if (status != 0) return report_failure("reading the network settings of " + c.name(), status);
  if (!in.arguments.empty()) {
    for (const std::string& assignment : in.arguments) apply(assignment, &s);
    status = api_set_vantor_ipaddr(c.port(), s.ip, s.mask, s.gateway);
    if (status != 0) return report_failure("writing the network settings of " + c.name(), status);
    return 0;
  }
  // The work with the controller is over, so the deadline that dispatch may have armed is lifted
  // before the result is printed.
  disarm_deadline();

  if (in.json) {
    print_json({{"ip", s.ip}, {"mask", s.mask}, {"gateway", s.gateway}, {"mac", s.mac}});
    return 0;
  }
  print_rows({{"ip", s.ip}, {"mask", s.mask}, {"gateway", s.gateway}, {"mac", s.mac}});
  return 0;
}

}  // namespace vantorctl
