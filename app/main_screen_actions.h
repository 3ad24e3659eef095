#pragma once
// What the other windows ask of the maintenance screen: its reading and
// writing of the block, its valve tables and lists, and its showing and
// ending. They read what it shows from the session's store; these are its
// actions, so that they need not know the screen itself.
#include <string_view>

#include "meter/operation_result.h"
#include "meter/recorded_change.h"

namespace app {

class MainScreenActions {
 public:
  virtual ~MainScreenActions() = default;

  // Reads the whole block into the screen; after a failed read the screen is
  // as it was.
  virtual meter::OperationResult LectureParams() = 0;
  // Whether every field the write takes (with `calibration`, the calibration
  // range and points too) holds a number its parameter can store; the first
  // that does not is marked and reported.
  virtual bool FieldsWritable(bool calibration) = 0;
  // Fills the write image from the screen without sending it.
  virtual bool FillWriteParams() = 0;
  // The write image holds this meter's block from a good read; says why not.
  virtual bool BlockReadFromMeter() = 0;
  // The calibration write as a recorded change (see MainScreen).
  virtual meter::ChangeOutcome WriteCalibrationRecorded(bool Override) = 0;
  // Rebuilds the valve lists from the tables, as the screen's "Update" does.
  virtual void UpdateTable_Click() = 0;
  // Selects entry `index` of the screen's list named `list`, running its
  // handling even when the entry was already selected.
  virtual void SelectListEntry(std::string_view list, int index) = 0;
  // The same as a user's pick: the list's handling is let run first, whatever
  // held it back.
  virtual void PickListEntry(std::string_view list, int index) = 0;
  // Tells the session's store the screen as it stands, for a window that
  // starts from it: a list changed with its signals held back reaches the
  // store only so.
  virtual void TellStore() = 0;
  // Shows the screen in front, or hides it.
  virtual void ShowInFront() = 0;
  virtual void HideScreen() = 0;
  // Ends the program.
  virtual void EndProgram() = 0;
};

}  // namespace app
