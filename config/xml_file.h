#pragma once
// Loading and saving the XML files of the program folder with pugixml.
//
// pugixml never fetches anything a document refers to: a DOCTYPE is kept as
// text at most, external entities are not resolved and only the five
// predefined entities and character references are expanded.
#include <filesystem>
#include <functional>
#include <string>

#include <pugixml.hpp>

namespace config {

// True when the file exists and is well-formed XML. `keepEverything` keeps the
// comments, the declaration and the DOCTYPE, for a document that is saved back.
bool LoadXml(const std::filesystem::path& path, pugi::xml_document& doc, bool keepEverything = false);

// The document as a save writes it; false when it could not be written out.
bool XmlText(const pugi::xml_document& doc, std::string& text);

// Writes the document to a temporary file beside `path` and renames it over
// `path` (see atomic_file.h). False when the file could not be replaced.
bool SaveXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path,
                       const std::function<bool()>& beforeRename = {});

// The text of the node and of all its descendants, in document order.
std::string TextContent(pugi::xml_node node);

// Replaces everything inside the element by one text.
void SetTextContent(pugi::xml_node element, const std::string& text);

}  // namespace config
