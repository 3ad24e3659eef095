#pragma once
// The valve tables "Table US.xml" and "Table EU.xml" in the program folder:
// spreadsheet XML, one table per worksheet, named by its first attribute; rows
// of positional fields (the cells). Each call parses the whole file anew and
// keeps nothing; nothing here writes the files.
//
// Field positions of a row: 0 valve type (heading, or table name), 1 range
// minimum, 2 range maximum, 3..8 the three calibration points (flow, Hz), 9
// pulse weight, 10 pulse width, 11 size (or the comment in a table without
// sizes), 12 comment.
//
// A missing or malformed file holds no tables; a table name that matches no
// table is an empty table.
#include <cstdint>
#include <filesystem>
#include <string>

#include "config/list_target.h"

namespace config {

inline constexpr const char* kTableUsFileName = "Table US.xml";
inline constexpr const char* kTableEuFileName = "Table EU.xml";

class XMLCoefAccess {
 public:
  // `folder` holds both table files (the program folder).
  explicit XMLCoefAccess(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The US table when `US` is true, else the metric one.
  std::filesystem::path TablePath(bool US) const;

  // Position of `heading` (any case) in the first row of the table, or -1.
  std::int16_t DonneColonne(bool US, const std::string& heading, const std::string& tableName) const;

  // The fields of every row whose field 0 is `key` (any case), joined by ";";
  // empty when none.
  std::string DonneLigne(bool US, const std::string& key, const std::string& tableName) const;

  // Fills `list` with the valve types that fit `size` ("-" rows and rows
  // without a size fit every size) and returns the table name. With the usual
  // row order the list ends as an empty entry followed by the valve types.
  std::string DonneListeEquipements(bool US, bool Construit, ListTarget& list, const std::string& tableName,
                                    const std::string& size) const;

  // Fills the sorted `list` with each size of the table once, behind an empty
  // entry; the heading "Size" and the entry that sorts first are dropped.
  void DonneListeTailles(bool US, bool Construit, ListTarget& list, const std::string& tableName) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace config
