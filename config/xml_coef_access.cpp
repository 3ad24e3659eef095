#include "config/xml_coef_access.h"

#include <optional>
#include <vector>

#include <pugixml.hpp>

#include "config/text_compare.h"
#include "config/xml_file.h"

namespace config {
namespace {

using Fields = std::vector<std::string>;

constexpr int kSizeField = 11;

// Element names without their namespace prefix: LibreOffice writes
// <ss:Worksheet>, Excel <Worksheet>, both in the same namespace.
std::string_view LocalName(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsElementNamed(pugi::xml_node node, std::string_view name) {
  return node.type() == pugi::node_element && EqualsNoCase(LocalName(node.name()), name);
}

constexpr std::string_view kAnySize = "-";
constexpr std::string_view kRemoved = "##";

// The rows of the chosen tables of one file, each as its field texts.
class ValveFile {
 public:
  explicit ValveFile(const std::filesystem::path& path) { loaded_ = LoadXml(path, doc_); }

  // The tables: the default (first) one for an empty name, else every table of
  // that name; `firstOnly` stops at the first one found.
  std::vector<pugi::xml_node> Tables(const std::string& name, bool firstOnly) const {
    std::vector<pugi::xml_node> tables;
    if (!loaded_) return tables;
    for (auto sheet : doc_.document_element().children()) {
      if (!IsElementNamed(sheet, "WORKSHEET")) continue;
      if (name.empty() || EqualsNoCase(sheet.first_attribute().value(), name)) {
        tables.push_back(sheet);
        if (name.empty() || firstOnly) break;
      }
    }
    return tables;
  }

  // Every row of the chosen tables, in order.
  std::vector<Fields> Rows(const std::string& tableName) const {
    std::vector<Fields> rows;
    for (auto table : Tables(tableName, false)) {
      for (auto row : RowsOf(table)) rows.push_back(FieldsOf(row));
    }
    return rows;
  }

  // The first row of the first table of that name (or of the default table).
  std::optional<Fields> FirstRow(const std::string& tableName) const {
    for (auto table : Tables(tableName, true)) {
      const auto rows = RowsOf(table);
      if (!rows.empty()) return FieldsOf(rows.front());
    }
    return std::nullopt;
  }

 private:
  // The rows of a table: the ROW children of each of its child elements (the
  // spreadsheet's <Table>; <Column> and the options hold none).
  static std::vector<pugi::xml_node> RowsOf(pugi::xml_node table) {
    std::vector<pugi::xml_node> rows;
    for (auto part : table.children()) {
      if (part.type() != pugi::node_element) continue;
      for (auto row : part.children()) {
        if (IsElementNamed(row, "ROW")) rows.push_back(row);
      }
    }
    return rows;
  }

  // Whitespace between the cells is not kept by the parser, so every child
  // left is a field.
  static Fields FieldsOf(pugi::xml_node row) {
    Fields fields;
    for (auto cell : row.children()) fields.push_back(TextContent(cell));
    return fields;
  }

  pugi::xml_document doc_;
  bool loaded_ = false;
};

}  // namespace

std::filesystem::path XMLCoefAccess::TablePath(bool US) const {
  return folder_ / (US ? kTableUsFileName : kTableEuFileName);
}

std::int16_t XMLCoefAccess::DonneColonne(bool US, const std::string& heading,
                                         const std::string& tableName) const {
  const auto first = ValveFile(TablePath(US)).FirstRow(tableName);
  if (!first) return -1;
  for (std::size_t i = 0; i < first->size(); ++i) {
    if (EqualsNoCase((*first)[i], heading)) return static_cast<std::int16_t>(i);
  }
  return -1;
}

std::string XMLCoefAccess::DonneLigne(bool US, const std::string& key, const std::string& tableName) const {
  std::string joined;
  for (const auto& fields : ValveFile(TablePath(US)).Rows(tableName)) {
    if (fields.empty() || !EqualsNoCase(fields[0], key)) continue;
    // While nothing is joined yet an empty field adds nothing, as the tables
    // have always been read.
    for (const auto& field : fields) {
      if (joined.empty()) {
        joined = field;
      } else {
        joined += ';';
        joined += field;
      }
    }
  }
  return joined;
}

std::string XMLCoefAccess::DonneListeEquipements(bool US, bool Construit, ListTarget& list,
                                                 const std::string& tableName,
                                                 const std::string& size) const {
  if (Construit) list.Clear();
  const int n = tableName.empty() ? list.Count() : 0;
  for (const auto& fields : ValveFile(TablePath(US)).Rows(tableName)) {
    if (fields.empty()) continue;
    const bool fits = fields.size() <= kSizeField || fields[kSizeField] == size ||
                      fields[kSizeField] == kAnySize || size.empty();
    if (fits) list.AddItem(fields[0], 0);
  }
  // The first row that passed is the table-name row (the heading row, with
  // "Size" in its size field, passes only without a size filter).
  if (!size.empty()) {
    std::string name = list.Text(0);
    list.SetText(0, "");
    return name;
  }
  list.SetText(n, "");
  std::string name = list.Text(1);
  if (n + 1 < list.Count()) list.RemoveItem(n + 1);
  return name;
}

void XMLCoefAccess::DonneListeTailles(bool US, bool Construit, ListTarget& list,
                                      const std::string& tableName) const {
  if (Construit) list.Clear();
  for (const auto& fields : ValveFile(TablePath(US)).Rows(tableName)) {
    if (fields.size() > kSizeField) list.AddItem(fields[kSizeField], 0);
  }
  const int count = list.Count();
  if (count > 0) {
    // The entry that sorts first is the "-" of the table-name row.
    list.SetText(0, std::string(kRemoved));
    for (int i = 0; i < count; ++i) {
      std::string text = list.Text(i);
      if (EqualsNoCase(text, "SIZE")) {
        text = kRemoved;
        list.SetText(i, text);
      }
      if (text == kRemoved) continue;
      for (int j = i + 1; j < count; ++j) {
        if (list.Text(j) == text) list.SetText(j, std::string(kRemoved));
      }
    }
  }
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (list.Text(i) == kRemoved) list.RemoveItem(i);
  }
  list.AddItem("", 0);
}

}  // namespace config
