/*
 * Flattens a table into plain text and passes it to the prompter's own show(), and opens no
 * folder, for prompters that override neither method.
 */
#include "platform/prompter.h"

namespace platform {

Answer Prompter::showTable(const TableMessage& table) {
  std::string text = table.text;
  // Each line starts with its own newline: text T, columns A and B and a row 1, 2 give T, "A | B",
  // "1 | 2".
  const auto line = [&text](const std::vector<std::string>& cells) {
    text += '\n';
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? " | " : "") + cells[i];
  };
  line(table.columns);
  for (const auto& row : table.rows) line(row);
  if (!table.question.empty()) text += "\n\n" + table.question;
  return show({text, table.caption, Icon::None, table.buttons});
}

bool Prompter::openFolder(const std::string&) {
  return false;
}

}  // namespace platform
