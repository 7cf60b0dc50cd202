// vantorctl config: the settings that the libraries keep for every program
// of the user, shown and changed through them.
#include <tkcmdset.h>

#include <cerrno>
#include <cstdlib>

#include "assignments.h"
#include "commands.h"
#include "output.h"
#include "status_message.h"

namespace vantorctl {

namespace {

struct TcpSettings {
  uint32_t tcp_port = 0;
  uint32_t connect_timeout_ms = 0;
};

// The first character must be a digit because strtoul would also accept blanks and a sign, turning
// "-1" into a huge number. "80x" fails at the x and an overflow through errno; on failure *value
// stays as it was.
bool parse_number(const std::string& text, uint32_t low, uint32_t high, uint32_t* value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

// An empty result, or what is wrong with the assignment.
std::string apply(const std::string& assignment, TcpSettings* s) {
  // Without a '=', the whole text is the field and the value is empty, so a bare "tcpPort" gets
  // the range message instead of "unknown setting".
  const size_t equals = assignment.find('=');
  const std::string field = assignment.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : assignment.substr(equals + 1);
  if (field == "tcpPort") {
    return parse_number(value, 1, 65535, &s->tcp_port) ? "" : assignment + ": takes 1 to 65535";
  }
  if (field == "connectTimeout") {
    return parse_number(value, 1, 3600000, &s->connect_timeout_ms)
               ? ""
               : assignment + ": takes 1 to 3600000 (ms)";
  }
  return "unknown setting '" + field + "'; the settings are tcpPort connectTimeout";
}

}  // namespace

// Assignments are first tried on a scratch struct, so a wrong one ends the command before the
// stored settings are touched. The library stores both settings together, so the current ones are
// read first and the changes laid over them: "tcpPort=9000" alone keeps the stored connectTimeout.
int run_config(const Invocation& in) {
  TcpSettings changes;
  if (const int code = check_assignments(in.arguments, &changes, apply)) return code;
  TcpSettings s;
  uint16_t status = tkcmdset_get_tcp_settings(&s.tcp_port, &s.connect_timeout_ms);
  if (status != 0) return report_failure("reading the stored settings", status);
  if (!in.arguments.empty()) {
    // The results need no look, since these same texts have passed the check above. For a field
    // given twice, the last one stays.
    for (const std::string& assignment : in.arguments) apply(assignment, &s);
    status = tkcmdset_set_tcp_settings(s.tcp_port, s.connect_timeout_ms);
    if (status != 0) return report_failure("storing the settings", status);
  }
  if (in.json) {
    print_json({{"tcpPort", static_cast<qint64>(s.tcp_port)},
                {"connectTimeout", static_cast<qint64>(s.connect_timeout_ms)}});
    return 0;
  }
  print_rows({{"tcpPort", std::to_string(s.tcp_port) +
                              "  (the controllers' TCP port, unless --host names one)"},
              {"connectTimeout",
               std::to_string(s.connect_timeout_ms) + " ms  (how long a TCP connect may take)"}});
  return 0;
}

}  // namespace vantorctl
