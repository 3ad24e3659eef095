#include "app/band_labels.h"

namespace app {

std::string AjoutDroit(const std::string& chaine, const std::string& ajout) {
  const std::size_t found = chaine.find("< ");
  const std::size_t keep = found == std::string::npos ? 0 : found + 1;
  return chaine.substr(0, keep) + " " + ajout;
}

std::string AjoutGauche(const std::string& chaine, const std::string& ajout) {
  const std::size_t found = chaine.find("<=");
  // Without the marker the whole caption follows, as a search that finds
  // nothing starts from the first character.
  return ajout + " Hz " + chaine.substr(found == std::string::npos ? 0 : found);
}

}  // namespace app
