#include "output.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

namespace vantorctl {

namespace {

bool g_stdout_closed = false;

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// A pipe whose reading end is gone: every write to it fails, and with
// SIGPIPE ignored it fails with an error instead of ending the process.
void give_unwritable_stand_in(int fd) {
  int ends[2];
  if (pipe(ends) != 0) return;
  close(ends[0]);
  if (ends[1] != fd) {
    dup2(ends[1], fd);
    close(ends[1]);
  }
}

}  // namespace

std::ostringstream& out() {
  static std::ostringstream pending;
  return pending;
}

bool output_pending() { return out().tellp() > 0; }

std::string flush_output() {
  const std::string text = displayable(out().str());
  out().str("");
  out().clear();
  if (text.empty()) return "";
  if (g_stdout_closed) return "standard output is closed";
  for (size_t written = 0; written < text.size();) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? std::strerror(errno) : "nothing could be written";
    written += static_cast<size_t>(n);
  }
  return "";
}

void guard_standard_streams() {
  // A reader that goes away is a write error to report, not a silent end.
  signal(SIGPIPE, SIG_IGN);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (is_open(fd)) continue;
    if (fd == STDOUT_FILENO) {
      g_stdout_closed = true;
      give_unwritable_stand_in(fd);
    } else {
      const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
}

bool stdout_closed() { return g_stdout_closed; }

void print_rows(const std::vector<Row>& rows, size_t indent) {
  size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.label.size());
  for (const Row& row : rows) {
    out() << std::string(indent, ' ') << row.label << std::string(width + 2 - row.label.size(), ' ')
          << row.value << "\n";
  }
}

void print_json(QJsonObject document) {
  document.insert("schemaVersion", kSchemaVersion);
  out() << QJsonDocument(document).toJson(QJsonDocument::Indented).constData();
}

void print_json_line(QJsonObject document) {
  document.insert("schemaVersion", kSchemaVersion);
  out() << QJsonDocument(document).toJson(QJsonDocument::Compact).constData() << "\n";
}

QString qtext(const std::string& text) { return QString::fromStdString(text); }

std::string displayable(std::string text) {
  static const bool can_show = [] {
    // Only the character set is taken from the environment: numbers keep
    // the C locale's decimal point.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  }();
  if (can_show) return text;
  static const std::string kMicro = "µ";
  for (size_t at = text.find(kMicro); at != std::string::npos; at = text.find(kMicro, at)) {
    text.replace(at, kMicro.size(), "u");
  }
  return text;
}

}  // namespace vantorctl
