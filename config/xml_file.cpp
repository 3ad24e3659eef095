/*
 * Loads XML into a pugixml document, turns a document into the text of a file, and reads or
 * replaces the text inside a node. Saving builds the whole text in memory before the file is
 * touched, so a document that cannot be written out leaves the file as it was.
 */
#include "config/xml_file.h"

#include <sstream>

#include "config/atomic_file.h"
#include "config/text_compare.h"

namespace config {
namespace {

void AppendText(pugi::xml_node node, std::string& out) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
    out += node.value();
    return;
  }
  // Comments have no children and add nothing; "a<b>c</b>d" inside a node gives "acd".
  for (auto child : node.children()) AppendText(child, out);
}

// A document declared as Latin-1 is written back as Latin-1, so that its
// declaration stays true.
pugi::xml_encoding EncodingToSave(const pugi::xml_document& doc) {
  for (auto node : doc.children()) {
    if (node.type() != pugi::node_declaration) continue;
    const std::string_view enc = node.attribute("encoding").value();
    if (EqualsNoCase(enc, "ISO-8859-1") || EqualsNoCase(enc, "latin1")) return pugi::encoding_latin1;
  }
  // Also the choice for a document without a declaration or with any other encoding named in it.
  return pugi::encoding_utf8;
}

}  // namespace

bool LoadXml(const std::filesystem::path& path, pugi::xml_document& doc, bool keepEverything) {
  // A document loaded with parse_default has lost its declaration, so EncodingToSave would pick
  // UTF-8 for it even if the file was Latin-1.
  const unsigned options = keepEverything ? pugi::parse_full : pugi::parse_default;
  const auto result = doc.load_file(path.c_str(), options);
  return result && doc.document_element();
}

bool XmlText(const pugi::xml_document& doc, std::string& text) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, EncodingToSave(doc));
  if (!out) return false;
  text = std::move(out).str();
  return true;
}

bool SaveXmlAtomically(const pugi::xml_document& doc, const std::filesystem::path& path,
                       const std::function<bool()>& beforeRename) {
  std::string text;
  return XmlText(doc, text) && WriteFileAtomically(path, text, beforeRename);
}

std::string TextContent(pugi::xml_node node) {
  std::string text;
  AppendText(node, text);
  return text;
}

void SetTextContent(pugi::xml_node element, const std::string& text) {
  while (auto child = element.first_child()) element.remove_child(child);
  // Only children were removed, so the element keeps its attributes.
  element.append_child(pugi::node_pcdata).set_value(text.c_str());
}

}  // namespace config
