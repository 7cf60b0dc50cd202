// Writes vantorctl's manual page (roff) from the words of --help, at build
// time: vantorctl-manpage OUTPUT-FILE.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "help_text.h"

namespace {

using namespace vantorctl::help;

// Roff takes a backslash as an escape, a leading point or quote as a request
// and a plain '-' as a hyphen, which would break copied options.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// Each paragraph of text (split by blank lines) as a roff paragraph.
void paragraphs(std::ostream& out, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (!first) out << ".PP\n";
    first = false;
    out << "\\&" << escaped(line) << "\n";
  }
}

void option_list(std::ostream& out, const std::vector<Option>& options) {
  for (const Option& option : options) {
    out << ".TP\n.B " << escaped(option.flag) << "\n\\&" << escaped(option.text) << "\n";
  }
}

void page(std::ostream& out) {
  out << ".TH VANTORCTL 1 \"\" \"vantorctl " << VANTORCTL_VERSION << "\" \"User Commands\"\n";
  out << ".SH NAME\nvantorctl \\- " << escaped(tool_summary()) << "\n";
  out << ".SH SYNOPSIS\n.B vantorctl\n" << escaped(tool_synopsis()) << "\n";
  out << ".SH DESCRIPTION\n";
  paragraphs(out, tool_description());
  out << ".SH OPTIONS\n";
  option_list(out, global_options());
  out << ".SH COMMANDS\n";
  for (const Command& command : commands()) {
    out << ".SS " << escaped(std::string(command.name) + " " + command.synopsis) << "\n";
    paragraphs(out, command.description);
    option_list(out, command.options);
  }
  out << ".SH EXIT STATUS\n";
  for (const ExitStatus& status : exit_statuses()) {
    out << ".TP\n.B " << status.code << "\n\\&" << escaped(status.meaning) << "\n";
  }
  out << ".SH ENVIRONMENT\n";
  option_list(out, environment());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vantorctl-manpage OUTPUT-FILE\n";
    return 64;
  }
  std::ofstream out(argv[1], std::ios::trunc);
  page(out);
  out.close();
  if (!out) {
    std::cerr << "vantorctl-manpage: cannot write " << argv[1] << "\n";
    return 73;
  }
  return 0;
}
