#pragma once
// The captions of the band labels carry the cut-off frequencies that bound
// each band; these two helpers put a new value into a caption, replacing the
// one it had.
#include <string>

namespace app {

// `chaine` up to and including the "<" of its first "< ", a space, `ajout`.
// The caller appends " Hz".
std::string AjoutDroit(const std::string& chaine, const std::string& ajout);
// `ajout`, " Hz ", then `chaine` from its first "<=" on.
std::string AjoutGauche(const std::string& chaine, const std::string& ajout);

}  // namespace app
