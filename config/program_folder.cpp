/*
 * Joins the program folder and the config file name into one path.
 */
#include "config/program_folder.h"

namespace config {

std::filesystem::path ConfigPath() {
  return ProgramFolder() / kConfigFileName;
}

}  // namespace config
