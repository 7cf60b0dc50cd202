// Writes the reference's page of status codes from the libraries' own
// catalogues, so that it lists exactly the codes, names and texts that the
// libraries return: status_codes_page OUTPUT-FILE.
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct Row {
  const char* name;
  unsigned code;
  const char* text;
};

const Row kSecondGeneration[] = {
#define TKCMDSET_STATUS(name, code, text) {#name, code, text},
#include "tkcmdset_status.def"
#undef TKCMDSET_STATUS
};

const Row kFirstGeneration[] = {
#define KDX8_STATUS(name, code, text) {#name, code, text},
#include "kdx8_status.def"
#undef KDX8_STATUS
};

// A text is one cell of a Markdown table: a bar would end the cell and an
// angle bracket start an HTML tag.
std::string cell(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    switch (*c) {
      case '|': out += "\\|"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += *c;
    }
  }
  return out;
}

template <size_t N>
void table(std::ostream& out, const Row (&rows)[N]) {
  out << "| code | hex | name | text |\n|---:|---:|---|---|\n";
  for (const Row& row : rows) {
    out << "| " << row.code << " | 0x" << std::hex << std::uppercase << row.code << std::dec
        << " | `" << row.name << "` | " << cell(row.text) << " |\n";
  }
  out << "\n";
}

void page(std::ostream& out) {
  out << "# Status codes {#status_codes}\n\n"
         "Every nonzero status the libraries know, by number, with the name and "
         "the text that the error-name and error-text functions give for it.  "
         "vantorlib passes on the codes of the generation that serves a port and "
         "adds the few API_* codes of vantorlib.h, which names every code below.\n\n";
  out << "## Second generation: linkwerk (tkcmdset.h) {#status_codes_linkwerk}\n\n"
         "Codes 65535 down to 64536 are the controller's own, passed on unchanged.\n\n";
  table(out, kSecondGeneration);
  out << "## First generation: kadrelwire (kdx8.h) {#status_codes_kadrelwire}\n\n"
         "Codes 65535 down to 64536 are the controller's refusals, passed on "
         "unchanged; lower codes are raised by the library.\n\n";
  table(out, kFirstGeneration);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: status_codes_page OUTPUT-FILE\n";
    return 64;
  }
  std::ofstream out(argv[1], std::ios::trunc);
  page(out);
  out.close();
  if (!out) {
    std::cerr << "status_codes_page: cannot write " << argv[1] << "\n";
    return 73;
  }
  return 0;
}
