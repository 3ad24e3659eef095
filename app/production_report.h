#pragma once
// The production report: a plain-text block of every setting on the two
// screens, appended to a log file that the technician keeps per order. This
// unit knows nothing of widgets: the window hands it the controls' captions,
// texts and Tags, and it builds the lines, their order and the file.
//
// Texts come in as UTF-8; the file itself is written in the Windows ANSI code
// page (1252), as the logs that earlier reports left.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace app::report {

// One control of a screen as the report sees it, in the screen's control order.
struct ReportControl {
  enum class Kind {
    Caption,  // a label or a button: its caption names the values of its Tag
    Value,    // a text box or a drop-down list: its text is a value
    Check,    // a check box: "True" or "False" after its caption
    Other,    // anything else: not reported
  };
  Kind kind = Kind::Other;
  std::string tag;   // empty: not reported
  std::string text;  // caption or text
  bool checked = false;
};

// A report line and the Tag of the control that captioned it.
struct TaggedLine {
  std::string text;
  std::string tag;
};

// The lines of one screen in two passes: first every caption paired with every
// value of the same Tag (caption + " : " + value), then every check box with a
// Tag.
std::vector<TaggedLine> CollectByTag(const std::vector<ReportControl>& screen);

// One valve table choice of the calibration frame.
struct ValveChoice {
  bool selected = false;  // the valve-type list has an entry other than 0 selected
  std::string tableName;  // caption of the table's name label
  std::string size;       // text of the table's size list
  std::string valve;      // text of the table's valve-type list
};

struct ReportContent {
  std::string now;  // the moment of the report, as the user's date and time text
  std::string orderCaption;
  std::string order;
  std::string comments;  // as typed, line breaks included
  std::string versionCaption, version;
  std::string serialCaption, serial;
  std::string dateCaption, date;
  std::vector<TaggedLine> collected;  // maintenance screen first, then user screen
  std::string parametersCaption;      // the maintenance screen's Parameters frame
  std::string calibrationCaption;     // the calibration frame, with the table comment
  std::string sizeCaption;            // heading of the size lists
  ValveChoice metric, us;
  std::array<std::string, 3> cutOffs;  // very low, low, high cut-off (Hz)
  std::array<std::string, 3> pointHz;  // frequency of the low, middle, high point
  std::string outputCaption;           // the user screen's output frame
};

// The report block, line by line, without line ends.
std::vector<std::string> BuildReportLines(const ReportContent& content);

// The block as the file holds it: every line in the file's code page and ended
// by CR LF; line breaks inside a line (the comments) become CR LF too.
std::string EncodeReport(const std::vector<std::string>& lines);

// UTF-8 to the Windows ANSI code page of the logs; a character outside it
// becomes "?".
std::string ToAnsi(const std::string& utf8);

// The file name proposed for an order number, in `folder`: report.log for no
// order number, else the order number with ".log" added unless it already
// holds ".log" in any case. Path separators in the order number are replaced
// by "_": the name always lies in `folder`.
std::filesystem::path ProposedReportPath(const std::filesystem::path& folder, const std::string& order);

// Where the reports go: the program folder, as ever, when the user may write
// there; else $XDG_DATA_HOME/dorvane/reports, made when missing. `moved` tells
// which.
std::filesystem::path ReportFolder(const std::filesystem::path& programFolder, bool& moved);
// The same, with the folder's access already known.
std::filesystem::path ReportFolder(const std::filesystem::path& programFolder, bool programFolderWritable,
                                   bool& moved);

// Appends `block` to `target`, creating it when missing: one write to the file
// opened for appending, then flushed to the disk. Returns the empty text on
// success, else why the report could not be written.
std::string AppendToFile(const std::filesystem::path& target, const std::string& block);

}  // namespace app::report
