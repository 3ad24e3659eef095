/*
 * Checks how valve tables are read from "Table US.xml" and "Table EU.xml", and then the helpers
 * that handle the results. The fixture writes both files into a fresh folder, and Access() builds
 * a new reader for each query, so a test can rewrite a file and ask again. Rows come back as one
 * string with semicolons between the fields, the form SplitValveRow takes apart. Type and size
 * queries instead fill a VectorList that the caller hands in.
 */
#include "config/xml_coef_access.h"

#include <gtest/gtest.h>

#include "config/valve_fields.h"
#include "config/vector_list.h"
#include "tests/config/temp_folder.h"
#include "tests/config/workbook.h"

namespace config {
namespace {

using testing::HeadingRow;
using testing::NameRow;
using testing::Row;
using testing::TempFolder;
using testing::ValveRow;
using testing::Workbook;
using Texts = std::vector<std::string>;

// The first argument of each query picks the file: true for the US table, false for the EU one.
constexpr bool kUS = true;
constexpr bool kEU = false;

class ValveTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two worksheets share a name but for its case, so a query by name can reach both. "04", "4 "
    // and "4" are near misses for the size filter, and "Plain" has no Size heading.
    folder_.Write("Table US.xml",
                  Workbook({{"GLOBE",
                             {HeadingRow(), NameRow("GLOBE"), ValveRow("G1", "2"), ValveRow("G1", "3"),
                              ValveRow("G2", "04"), ValveRow("G3", "4 "), ValveRow("G4", "4"), ShortRow()}},
                            {"Plain",
                             {{"Type", "Min"},
                              {"PLAIN", "-"},
                              {"P1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "comment"}}},
                            {"globe", {HeadingRow(), NameRow("second"), ValveRow("Z9", "9")}}}));
    folder_.Write("Table EU.xml",
                  Workbook({{"DN", {HeadingRow("SIZE"), NameRow("DN"), ValveRow("E1", "DN50")}}}));
  }

  // Fewer than 12 fields: passes every size filter.
  static Row ShortRow() { return {"Short", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}; }

  XMLCoefAccess Access() const { return XMLCoefAccess(folder_.Path()); }

  TempFolder folder_;
};

struct ColumnCase {
  bool us;
  const char* heading;
  const char* table;
  int column;
};

TEST_F(ValveTableTest, DonneColonneFindsHeadingsInTheFirstRow) {
  const ColumnCase cases[] = {
      {kUS, "Size", "", 11},    {kUS, "SIZE", "", 11},       {kUS, "size", "globe", 11},
      {kUS, "Comment", "", 12}, {kUS, "Type", "", 0},        {kUS, "Size", "Plain", -1},
      {kUS, "Min", "PLAIN", 1}, {kUS, "Size", "nosuch", -1}, {kUS, "nosuch", "", -1},
      {kEU, "size", "", 11},    {kEU, "Size", "GLOBE", -1},
  };
  // Columns count from 0, and -1 stands for an unknown heading or table. An empty table name means
  // the first worksheet, so "Size" is found at 11 there but not in "Plain". GLOBE exists in the US
  // file alone, hence -1 for it in the EU file.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.heading) + " in " + c.table);
    EXPECT_EQ(Access().DonneColonne(c.us, c.heading, c.table), c.column);
  }
}

TEST_F(ValveTableTest, DonneLigneJoinsEveryMatchingRow) {
  const std::string g1 = "0;100;10;20.5;50;100;90;180;1.5;10;";
  // Rows are joined by the same semicolon as fields, so two G1 rows give 26 fields in one string,
  // and a reader has to count 13 to find where the second begins.
  EXPECT_EQ(Access().DonneLigne(kUS, "g1", ""), "G1;" + g1 + "2;c;G1;" + g1 + "3;c");
  EXPECT_EQ(Access().DonneLigne(kUS, "Z9", "GLOBE"), "Z9;" + g1 + "9;c");  // every table of the name
  EXPECT_EQ(Access().DonneLigne(kUS, "Z9", ""), "");                       // default table only
  EXPECT_EQ(Access().DonneLigne(kUS, "nosuch", ""), "");
  EXPECT_EQ(Access().DonneLigne(kEU, "G1", ""), "");
}

TEST_F(ValveTableTest, DonneLigneSkipsLeadingEmptyFields) {
  folder_.Write("Table EU.xml", Workbook({{"T", {{"", "", "x", "", "y"}, {""}, {"", "z"}}}}));
  // All three rows match, since their first field is empty. Nothing is put down until the first
  // text, so the two fields before x vanish. After y come the empty field of the second row and
  // the empty first field of the third, which leaves three semicolons before z.
  EXPECT_EQ(Access().DonneLigne(kEU, "", ""), "x;;y;;;z");
}

struct TypeListCase {
  const char* table;
  const char* size;
  Texts types;
  const char* name;
};

TEST_F(ValveTableTest, DonneListeEquipementsFiltersBySizeExactly) {
  const TypeListCase cases[] = {
      {"", "", {"", "G1", "G1", "G2", "G3", "G4", "Short"}, "GLOBE"},
      {"", "4", {"", "G4", "Short"}, "GLOBE"},  // neither "04" nor "4 "
      {"", "2", {"", "G1", "Short"}, "GLOBE"},
      {"", "7", {"", "Short"}, "GLOBE"},
      {"GLOBE", "9", {"", "Short", "second", "Z9"}, "GLOBE"},  // both tables named globe
      {"Plain", "", {"", "P1"}, "PLAIN"},
      {"nosuch", "", {}, ""},
      {"nosuch", "4", {}, ""},
  };
  // The returned name is the type field of the table's second row, not the worksheet's name:
  // asking for "Plain" gives "PLAIN". With size 9 the second globe worksheet also contributes its
  // name row "second", although that row's size is "-", while the returned name stays that of the
  // first.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " size " + c.size);
    VectorList list;
    // An entry left from earlier use must be gone afterwards, even when the table is unknown and
    // nothing replaces it.
    list.AddItem("stale", 0);
    EXPECT_EQ(Access().DonneListeEquipements(kUS, true, list, c.table, c.size), c.name);
    EXPECT_EQ(list.Texts(), c.types);
  }
}

TEST_F(ValveTableTest, DonneListeTaillesKeepsEachSizeOnceBehindAnEmptyEntry) {
  struct Case {
    std::vector<Row> rows;
    Texts sizes;
  };
  auto withSize = [](const std::string& size) { return ValveRow("v", size); };
  const Case cases[] = {
      // The example of the tables' authors: 1 sorts first and is dropped.
      {{withSize("1"), withSize("2"), withSize("Size"), withSize("2"), withSize("3")}, {"", "2", "3"}},
      // The usual layout: the "-" of the table-name row sorts first.
      {{HeadingRow(), NameRow("T"), withSize("DN80"), withSize("dn50"), withSize("DN80")},
       {"", "dn50", "DN80"}},
      {{HeadingRow("size")}, {""}},
      {{{"short", "row"}}, {""}},
  };
  // Sizes are gathered once each, without the heading in any case, and the first in sorted order
  // gives way to the empty entry. In the second table "-", dn50 and DN80 become "", dn50 and DN80.
  // A table with no sizes at all still yields the empty entry.
  for (const auto& c : cases) {
    folder_.Write("Table EU.xml", Workbook({{"T", c.rows}}));
    VectorList list(/*sorted=*/true);
    list.AddItem("stale", 0);
    Access().DonneListeTailles(kEU, true, list, "");
    EXPECT_EQ(list.Texts(), c.sizes);
  }
}

TEST_F(ValveTableTest, UnreadableFilesHoldNoTables) {
  // In turn: no bytes, a document cut off inside a row, text that is not XML, and valid XML
  // without a worksheet.
  const char* files[] = {"", "<Workbook><Worksheet ss:Name=\"T\"><Table><Row>", "plain text", "<Workbook/>"};
  for (const char* bytes : files) {
    SCOPED_TRACE(bytes);
    folder_.Write("Table EU.xml", bytes);
    EXPECT_EQ(Access().DonneColonne(kEU, "Size", ""), -1);
    EXPECT_EQ(Access().DonneLigne(kEU, "E1", ""), "");
    VectorList types;
    types.AddItem("stale", 0);
    EXPECT_EQ(Access().DonneListeEquipements(kEU, true, types, "", ""), "");
    EXPECT_EQ(types.Count(), 0);
    VectorList sizes(true);
    Access().DonneListeTailles(kEU, true, sizes, "");
    // Unlike the type list, which ends up empty, the size list still gets its empty entry.
    EXPECT_EQ(sizes.Texts(), Texts{""});
  }
  // A file that is not there gives the same answer as one that cannot be read.
  std::filesystem::remove(folder_.Path() / "Table EU.xml");
  EXPECT_EQ(Access().DonneColonne(kEU, "Size", ""), -1);
}

TEST_F(ValveTableTest, FieldsAreChildNodesAndTheirWholeText) {
  folder_.Write("Table EU.xml", R"(<?xml version="1.0"?>
<root>
  <Other><Table><Row><Cell>not a table</Cell></Row></Table></Other>
  <worksheet Name="T" Other="x">
    <Names/>
    <Table>
      <Row>
        <!-- a note between the cells -->
        <Cell><Data>A<Font>b</Font>c</Data></Cell>
        <Cell/>
        <Cell><Data><![CDATA[x<y]]></Data></Cell>
      </Row>
      <NotARow><Cell>skipped</Cell></NotARow>
    </Table>
    <Extra><ROW><Cell>AbC</Cell><Cell>second</Cell></ROW></Extra>
  </worksheet>
</root>)");
  // Element names match in any case, so <worksheet> and <ROW> count, and a row need not lie inside
  // a Table. The nested pieces A, b and c join to "Abc", and the empty cell stays as an empty
  // field. Both rows match "abc", so both are returned.
  EXPECT_EQ(Access().DonneLigne(kEU, "abc", "t"), "Abc;;x<y;AbC;second");
  // The CDATA cell is at 2, which shows that the note before the first cell is not counted as a
  // field.
  EXPECT_EQ(Access().DonneColonne(kEU, "X<Y", ""), 2);
}

struct NumberCase {
  const char* text;
  double value;
};

TEST(LeadingNumberTest, ReadsTheNumberTheTextBeginsWith) {
  const NumberCase cases[] = {
      {"12.5", 12.5}, {"12,5", 12},   {" 7 Hz", 7}, {"-3.25", -3.25}, {"+4", 4}, {".5", 0.5},
      {"1e3", 1000},  {"2E-1", 0.2},  {"1e", 1},    {"abc", 0},       {"", 0},   {"-", 0},
      {".", 0},       {"1.2.3", 1.2}, {"1e999", 0}, {"0.1 0.2", 0.1},
  };
  // Reading stops at the first character that cannot continue the number: "12,5" gives 12, and
  // "1e" gives 1 because no digits follow the e. A value too large for a double, such as 1e999,
  // gives 0 and not infinity.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value);
  }
}

TEST(SplitValveRowTest, KeepsEmptyFields) {
  // Three semicolons make four fields, the last one empty, so a field's position never shifts
  // because a neighbour is empty.
  EXPECT_EQ(SplitValveRow("a;;b;"), (Texts{"a", "", "b", ""}));
  EXPECT_EQ(SplitValveRow("a"), Texts{"a"});
}

TEST(VectorListTest, SortedListOrdersWithoutRegardToCase) {
  VectorList list(/*sorted=*/true);
  for (const char* t : {"b", "A", "-", "10", "2", "a", ""}) list.AddItem(t, 0);
  // Entries are compared as text, so "10" comes before "2". "A" and "a" rank together, and both
  // are kept.
  EXPECT_EQ(list.Texts(), (Texts{"", "-", "10", "2", "A", "a", "b"}));
  list.SetText(0, "zz");  // setting a text does not move the entry
  // Positions outside the list are ignored when changing it, and Text(7), one past the last of
  // seven entries, reads as empty.
  list.RemoveItem(99);
  list.SetText(-1, "x");
  EXPECT_EQ(list.Text(0), "zz");
  EXPECT_EQ(list.Text(7), "");
  EXPECT_EQ(list.Count(), 7);
}

}  // namespace
}  // namespace config
