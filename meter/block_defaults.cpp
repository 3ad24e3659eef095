/*
 * Answers the questions of the default values from the parameter block kept in the object, with no
 * screen: texts by place and length, calibration limits by place.
 */
#include "meter/block_defaults.h"

#include "meter/parameter_map.h"

namespace meter {

std::string BlockDefaults::NomListeUS() const {
  return meter_.LitChaineParams(pm::kTableName, pm::kTableNameLength);
}
std::string BlockDefaults::CommentaireTable() const {
  return meter_.LitChaineParams(pm::kTableComment, pm::kTableCommentLength);
}
double BlockDefaults::MinCalibration() const {
  return meter_.LitFloatParams(pm::kCalibrationMin);
}
double BlockDefaults::MaxCalibration() const {
  return meter_.LitFloatParams(pm::kCalibrationMax);
}

}  // namespace meter
