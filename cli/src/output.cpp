#include "output.h"

#include <QJsonDocument>
#include <algorithm>
#include <iostream>

namespace vantorctl {

void print_rows(const std::vector<Row>& rows, size_t indent) {
  size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.label.size());
  for (const Row& row : rows) {
    std::cout << std::string(indent, ' ') << row.label
              << std::string(width + 2 - row.label.size(), ' ') << row.value << "\n";
  }
}

void print_json(const QJsonObject& document) {
  std::cout << QJsonDocument(document).toJson(QJsonDocument::Indented).constData();
}

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace vantorctl
