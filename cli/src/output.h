// Printing results: aligned rows for people, one JSON document for scripts.
#pragma once

#include <QJsonObject>
#include <string>
#include <vector>

namespace vantorctl {

struct Row {
  std::string label;
  std::string value;
};

// "label   value" lines with the values in one column, after indent blanks.
void print_rows(const std::vector<Row>& rows, size_t indent = 0);

void print_json(const QJsonObject& document);

QString qtext(const std::string& text);

}  // namespace vantorctl
