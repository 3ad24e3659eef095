/*
 * Builds the text of a small workbook from plain strings, so that a test can state a table as rows
 * of fields. Workbook nests sheets, rows and cells, and the row helpers supply fields in the order
 * the valve tables use.
 */
#pragma once
// Small valve-table files in the spreadsheet-XML layout, written by the tests.
#include <string>
#include <vector>

namespace config::testing {

using Row = std::vector<std::string>;

struct Sheet {
  std::string name;
  std::vector<Row> rows;
};

// The text goes in unescaped, so a caller must not pass characters such as & or < that XML
// reserves.
inline std::string Cell(const std::string& text) {
  return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>";
}

inline std::string Workbook(const std::vector<Sheet>& sheets) {
  std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
      " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
      " <Styles><Style ss:ID=\"Default\"/></Styles>\n";
  for (const auto& sheet : sheets) {
    xml += " <Worksheet ss:Name=\"" + sheet.name + "\">\n  <Table>\n";
    for (const auto& row : sheet.rows) {
      xml += "   <Row>\n";
      for (const auto& field : row) xml += "    " + Cell(field) + "\n";
      xml += "   </Row>\n";
    }
    xml += "  </Table>\n  <WorksheetOptions/>\n </Worksheet>\n";
  }
  return xml + "</Workbook>\n";
}

// A row of all 13 fields.
inline Row ValveRow(const std::string& type, const std::string& size, const std::string& comment = "c") {
  // Size is field 11 and the comment field 12, counted from 0.
  return {type, "0", "100", "10", "20.5", "50", "100", "90", "180", "1.5", "10", size, comment};
}

inline Row HeadingRow(const std::string& sizeHeading = "Size") {
  return {"Type", "Min",     "Max",    "Low",   "Low Hz",    "Mid",    "Mid Hz",
          "High", "High Hz", "Weight", "Width", sizeHeading, "Comment"};
}

// The type field carries the table's name, and "-" sorts ahead of digits and letters in the size
// list.
inline Row NameRow(const std::string& name) {
  return ValveRow(name, "-", "-");
}

}  // namespace config::testing
