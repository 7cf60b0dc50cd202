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
  // Works a character at a time, so "--json" comes out as "\-\-json". The leading point or quote
  // is not handled here: paragraphs and option_list put "\&" in front of the text they write.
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
  // Each non-empty line becomes a paragraph of its own, so a paragraph in the help text has to
  // stay on one line; one wrapped over two lines would come out as two.
  std::istringstream in(text);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // The separator goes only between paragraphs, since the heading before the first one already
    // starts it: "a", blank, "b" gives "\&a", ".PP", "\&b".
    if (!first) out << ".PP\n";
    first = false;
    // "\&" prints nothing and takes up no width, but with it in front a line that begins with a
    // point is text and not a request.
    out << "\\&" << escaped(line) << "\n";
  }
}

// ".TP" takes the next line as the tag and what follows as its indented text, so each option must
// give exactly this order of lines. An empty list writes nothing.
void option_list(std::ostream& out, const std::vector<Option>& options) {
  for (const Option& option : options) {
    out << ".TP\n.B " << escaped(option.flag) << "\n\\&" << escaped(option.text) << "\n";
  }
}

// What the help text leaves to the manual page: where things are kept, and
// calls to copy.
const char* const kFilesExamplesSeeAlso = R"(.SH FILES
.TP
.I $XDG_CONFIG_HOME/linkwerk/
The libraries' settings (default
.IR ~/.config/linkwerk/ ),
one file per value;
.I vantor58\-command\-set\-toolkit/TCP Port
is the controller's TCP port.
.TP
.I $XDG_RUNTIME_DIR/linkwerk/
The port locks
.RI ( USB_sema_N ", " TCP_sema_N )
shared with vantordesk; without the variable
.IR /run/user/UID/linkwerk/ ,
or
.I ~/.linkwerk\-locks/
where that folder is missing.
.TP
.I ~/.local/share/vantordesk/
The desktop program's data folder; vantorctl reads and writes only the
profile files it is given.
.TP
.I /usr/lib/udev/rules.d/70\-vantor\-controller.rules
Lets whoever is logged in at the machine open the controllers on USB
(package vantor\-udev\-rules).
.TP
.I /usr/share/doc/vantorctl/
.I vantorctl.md
there describes the fields of every command and the JSON documents it prints.
.SH EXAMPLES
List the controllers on USB and on the network:
.PP
.nf
.RS
vantorctl list
.RE
.fi
.PP
Read output 1 of the controller at 192.168.1.50 as JSON:
.PP
.nf
.RS
vantorctl \-\-host 192.168.1.50 get \-\-output 1 \-\-json
.RE
.fi
.PP
Set output 1 of the first USB controller to 2.5 A pulses of 300 \(*ms and keep
them as its default:
.PP
.nf
.RS
vantorctl \-\-usb 0 set \-\-output 1 current=2.5 pulseWidth=300 \-\-save
.RE
.fi
.PP
Copy both outputs from one controller to another through a profile:
.PP
.nf
.RS
vantorctl \-\-host 192.168.1.50 save outputs.json
vantorctl \-\-host 192.168.1.51 program outputs.json
.RE
.fi
.SH SEE ALSO
.BR vantordesk (1),
.BR vantorsim (1),
.BR udevadm (8)
)";

void page(std::ostream& out) {
  // The third argument of ".TH", the date, stays empty, so nothing in the page changes with the
  // day of the build.
  out << ".TH VANTORCTL 1 \"\" \"vantorctl " << VANTORCTL_VERSION << "\" \"User Commands\"\n";
  out << ".SH NAME\nvantorctl \\- " << escaped(tool_summary()) << "\n";
  out << ".SH SYNOPSIS\n.B vantorctl\n" << escaped(tool_synopsis()) << "\n";
  out << ".SH DESCRIPTION\n";
  paragraphs(out, tool_description());
  out << ".SH OPTIONS\n";
  option_list(out, global_options());
  out << ".SH COMMANDS\n";
  // A command's name and synopsis form the subheading, and its options follow its description
  // directly, without a heading of their own.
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
  // This text is roff already and goes out as it is; through escaped() its own escapes would be
  // printed as words.
  out << kFilesExamplesSeeAlso;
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
  // One test after close() covers every step. A failed open leaves the stream in an error state in
  // which the writes do nothing, and close() flushes the buffer, so a disk that fills up at the
  // very end is noticed here too.
  if (!out) {
    std::cerr << "vantorctl-manpage: cannot write " << argv[1] << "\n";
    return 73;
  }
  return 0;
}
