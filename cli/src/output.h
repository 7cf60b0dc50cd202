// Printing results: aligned rows for people, one JSON document for scripts.
// Everything meant for standard output is kept here until the command hands
// it on, so that a write that fails is seen and reported, never lost.
#pragma once

#include <QJsonObject>
#include <sstream>
#include <string>
#include <vector>

namespace vantorctl {

// The version of the JSON documents' layout, in every document.
constexpr int kSchemaVersion = 2;

struct Row {
  std::string label;
  std::string value;
};

// What is waiting to go to standard output.
std::ostringstream& out();
// Whether anything is waiting.
bool output_pending();

// Hands what is waiting to standard output.  Empty when it was all
// written, else why not ("No space left on device").
std::string flush_output();

// Before anything else: a standard stream that was closed is given a
// stand-in, so that no file the command opens takes its number, and a
// closed standard output is remembered as one that cannot be written.
void guard_standard_streams();
bool stdout_closed();

// "label   value" lines with the values in one column, after indent blanks.
void print_rows(const std::vector<Row>& rows, size_t indent = 0);

// The document with "schemaVersion" added.
void print_json(QJsonObject document);
// One line of JSON, for a stream of samples.
void print_json_line(QJsonObject document);

QString qtext(const std::string& text);

// text with every "µ" as "u" where the locale's characters cannot show
// it ("100 us"), else text as it is.
std::string displayable(std::string text);

}  // namespace vantorctl
