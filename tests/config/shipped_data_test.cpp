// The files that ship beside the program: config.xml answers every key the
// program asks for without growing, and the valve tables read as the screens
// expect them, also when a spreadsheet program saved them.
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "config/list_names.h"
#include "config/message_keys.h"
#include "config/valve_fields.h"
#include "config/vector_list.h"
#include "config/xml_coef_access.h"
#include "tests/config/temp_folder.h"

namespace config {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using Texts = std::vector<std::string>;

const std::filesystem::path kData = std::filesystem::path(DORVANE_SOURCE_DIR) / "data";
const std::filesystem::path kFixtures = std::filesystem::path(DORVANE_SOURCE_DIR) / "tests/config/fixtures";

TEST(ShippedConfigTest, AnswersEveryKeyInBothLanguagesWithoutBeingWritten) {
  TempFolder folder;
  const auto path = folder.Write("config.xml", ReadAll(kData / "config.xml"));
  const auto before = ReadAll(path);
  const ConfigFile file(path);
  for (const char* key : keys::kAll) {
    SCOPED_TRACE(key);
    EXPECT_EQ(file.LookupMessage(keys::kEnglish, key), key);
    const auto french = file.LookupMessage(keys::kFrench, key);
    EXPECT_NE(french, key);
    EXPECT_FALSE(french.empty());
  }
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_FALSE(file.IsMaintenanceMode());
  EXPECT_EQ(file.Language(), keys::kEnglish);
  EXPECT_EQ(file.Languages(), (std::vector<std::string>{keys::kEnglish, keys::kFrench}));
}

TEST(ShippedConfigTest, UnitListsHaveOneItemPerFlowUnit) {
  const ConfigFile file(kData / "config.xml");
  VectorList units, volumes, coefs;
  file.Donne_Liste_Unites_Sortie(keys::kEnglish, lists::kFlowUnits, units);
  file.Donne_Liste_Unites_Sortie(keys::kEnglish, lists::kVolumeUnits, volumes);
  file.Donne_Liste_Unites_Sortie(keys::kEnglish, lists::kTimeCoefs, coefs);
  EXPECT_EQ(units.Texts(), (Texts{"USgal/min", "USgal/h", "l/s", "Ml/d", "m3/h", "m3/min", "ft3/s"}));
  EXPECT_EQ(volumes.Texts(), (Texts{"USgal", "USgal", "l", "Ml", "m3", "m3", "ft3"}));
  EXPECT_EQ(coefs.Texts(), (Texts{"60", "3600", "1", "86400", "3600", "60", "1"}));
  EXPECT_EQ(units.ItemData(6), 6);
}

struct ShippedTable {
  bool us;
  const char* name;
  Texts sizes;
};

class ShippedTableTest : public ::testing::TestWithParam<ShippedTable> {};

// What the start-up and the calibration frame do with a table: the valve
// types behind an empty entry, the sizes, and a full row for every type.
TEST_P(ShippedTableTest, ReadsAsTheScreensUseIt) {
  const auto& t = GetParam();
  const XMLCoefAccess access(kData);
  VectorList types;
  const auto name = access.DonneListeEquipements(t.us, true, types, "", "");
  EXPECT_EQ(name, t.name);
  EXPECT_LE(name.size(), 8u);  // the meter keeps 8 characters
  EXPECT_EQ(access.DonneColonne(t.us, "Size", name), 11);

  VectorList sizes(/*sorted=*/true);
  access.DonneListeTailles(t.us, true, sizes, name);
  EXPECT_EQ(sizes.Texts(), t.sizes);

  ASSERT_GT(types.Count(), 10);
  EXPECT_EQ(types.Text(0), "");
  for (int i = 1; i < types.Count(); ++i) {
    SCOPED_TRACE(types.Text(i));
    const auto fields = SplitValveRow(access.DonneLigne(t.us, types.Text(i), ""));
    ASSERT_EQ(fields.size(), 13u);  // one row per type, with its comment
    EXPECT_GT(LeadingNumber(fields[2]), LeadingNumber(fields[1]));
    EXPECT_LT(LeadingNumber(fields[4]), LeadingNumber(fields[6]));
    EXPECT_LT(LeadingNumber(fields[6]), LeadingNumber(fields[8]));
    EXPECT_LE(LeadingNumber(fields[8]), 2000);  // the highest frequency the screens take
    EXPECT_GT(LeadingNumber(fields[10]), 0);
  }
  // Filtered by the second size: only its valve types, behind the empty entry.
  VectorList filtered;
  EXPECT_EQ(access.DonneListeEquipements(t.us, true, filtered, name, t.sizes[1]), t.name);
  for (int i = 1; i < filtered.Count(); ++i) {
    EXPECT_EQ(SplitValveRow(access.DonneLigne(t.us, filtered.Text(i), name))[11], t.sizes[1]);
  }
  EXPECT_GE(filtered.Count(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    BothTables, ShippedTableTest,
    ::testing::Values(ShippedTable{true, "VALVE-US", {"", "1.5", "2", "3", "4", "6"}},
                      ShippedTable{false, "VALVE-EU", {"", "DN25", "DN32", "DN40", "DN50", "DN65", "DN80"}}));

// LibreOffice Calc saved the US table as "XML Spreadsheet 2003" (a prefixed
// <ss:Worksheet>, <Column> elements before the rows, one line): it must read
// exactly as the shipped table does.
TEST(SpreadsheetProgramTableTest, ReadsLikeTheShippedTable) {
  TempFolder folder;
  folder.Write(kTableUsFileName, ReadAll(kFixtures / "libreoffice-table-us.xml"));
  const XMLCoefAccess saved(folder.Path());
  const XMLCoefAccess shipped(kData);

  VectorList savedTypes, shippedTypes, savedSizes(true), shippedSizes(true);
  EXPECT_EQ(saved.DonneListeEquipements(true, true, savedTypes, "", ""),
            shipped.DonneListeEquipements(true, true, shippedTypes, "", ""));
  EXPECT_EQ(savedTypes.Texts(), shippedTypes.Texts());
  saved.DonneListeTailles(true, true, savedSizes, "VALVE-US");
  shipped.DonneListeTailles(true, true, shippedSizes, "VALVE-US");
  EXPECT_EQ(savedSizes.Texts(), shippedSizes.Texts());
  EXPECT_EQ(saved.DonneColonne(true, "size", "valve-us"), 11);
  for (const auto& type : shippedTypes.Texts()) {
    if (type.empty()) continue;
    EXPECT_EQ(saved.DonneLigne(true, type, ""), shipped.DonneLigne(true, type, ""));
  }
}

}  // namespace
}  // namespace config
