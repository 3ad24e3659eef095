/*
 * Connects the firmware update flow to the session: words for the status line, a plan for the
 * file, and callbacks that read, find and program the meter. WindowUpdateFront reports progress
 * and passes the restore question on to the function it was given. CheckedPlan and
 * WindowUpdateMeter return objects whose callbacks hold the session by reference but the path and
 * id by value. The session must therefore outlive them, while the caller's strings need not.
 */
#include "app/update_front.h"

#include <QCoreApplication>

#include "app/session.h"
#include "meter/device_scan.h"
#include "meter/hex_file_check.h"
#include "meter/programmer_command.h"
#include "meter/version.h"

namespace app {
namespace {

using meter::UpdateStep;

// The status line's words, numbered as the update's steps have always been
// counted on it.
std::string StageWords(UpdateStep step) {
  // There is no default case, so a compiler that checks switches can point out a newly added step.
  // Finished, like a value not listed, ends in the empty text.
  switch (step) {
    case UpdateStep::Read:
      return "Update, step 4 of 22: reading the meter";
    case UpdateStep::Backup:
      return "Update: saving the backup";
    case UpdateStep::CheckHexFile:
      return "Update: checking the HEX file";
    case UpdateStep::Programmer:
      return "Update, steps 5 to 7 of 22: programming the firmware";
    case UpdateStep::WaitForFirmware:
      return "Update, step 8 of 22: waiting for the new firmware";
    case UpdateStep::Defaults:
    case UpdateStep::WriteBack:
      return "Update, step 11 of 22: writing the settings back";
    case UpdateStep::FactoryRequest:
      return "Update, steps 13 and 14 of 22: the factory values request";
    case UpdateStep::WaitForRestart:
      return "Update, step 15 of 22: waiting for the meter to restart";
    case UpdateStep::ResetVolume:
      return "Update, step 16 of 22: resetting the volume";
    case UpdateStep::ReadBack:
      return "Update, steps 18 and 19 of 22: reading the meter";
    case UpdateStep::Compare:
      return "Update: comparing with the backup";
    case UpdateStep::Restore:
      return "Update: restoring the settings of the backup";
    case UpdateStep::Verify:
      return "Update: verifying the settings";
    case UpdateStep::Finished:
      break;
  }
  return "";
}

}  // namespace

WindowUpdateFront::WindowUpdateFront(Session& session,
                                     std::function<bool(const std::vector<meter::Difference>&)> restore)
    : session_(session), restore_(std::move(restore)), defaults_(session), stage_(session.progress(), "") {}

void WindowUpdateFront::Entering(UpdateStep step) {
  stage_.Set(StageWords(step));
}

// Runs after Entering has set the step's words and replaces them for two steps only; during other
// pauses those words stay. The duration is not used here.
void WindowUpdateFront::Pausing(UpdateStep step, std::chrono::milliseconds) {
  // The waits after the write-back and after the volume reset are steps of
  // their own on the status line.
  if (step == UpdateStep::WriteBack) stage_.Set("Update, step 12 of 22: waiting");
  if (step == UpdateStep::ResetVolume) stage_.Set("Update, step 17 of 22: waiting");
}

bool WindowUpdateFront::RestoreDifferences(const std::vector<meter::Difference>& differences) {
  return restore_(differences);
}

meter::UpdatePlan CheckedPlan(Session& session, const std::string& hexPath) {
  meter::UpdatePlan plan;
  // The update keeps its journal, so that a cut update is found and finished
  // by whichever program meets the meter next.
  plan.hexFile = std::filesystem::absolute(hexPath);
  plan.names = session.valueNames();
  // The file is checked when the plan's function is called, not while the plan is built, so its
  // contents at that moment count.
  plan.checkHexFile = [&session, hexPath] { return meter::HexFileRefusal(hexPath, session.folder()); };
  return plan;
}

meter::UpdateMeter WindowUpdateMeter(Session& session, std::int32_t uniqueId, const std::string& hexPath,
                                     std::function<meter::OperationResult()> read) {
  // The id is kept unsigned here, while the callbacks below capture the signed form that the
  // device list and the session state use.
  meter::UpdateMeter meter{session.operations(),
                           session.params(),
                           static_cast<std::uint32_t>(uniqueId),
                           meter::kDorvaneProductType,
                           {},
                           {},
                           {}};
  meter.read = std::move(read);
  // Scans afresh at every call, so it can be asked repeatedly while a meter restarts. A device
  // with the right id but another product type does not count as an answer.
  meter.answers = [&session, uniqueId] {
    const auto list = meter::ScanDevices(session.state, session.usb(), session.link());
    for (const auto& line : list.lines) {
      if (line.uniqueId != uniqueId || line.productType != meter::kDorvaneProductType) continue;
      // Makes the found meter the session's current one and clears an earlier timeout, which may
      // stem from the time it was away.
      session.state.UsbId = uniqueId;
      session.state.connected = true;
      session.state.TimeOut = false;
      return true;
    }
    return false;
  };
  meter.programmer = [&session, uniqueId, hexPath] {
    const meter::ProgrammerStart start =
        meter::ProgrammerStartFor(session.folder(), uniqueId, hexPath, session.config().Language());
    // Lets pending events, such as repaints of the status line, through before the wait for the
    // programmer begins.
    QCoreApplication::processEvents();
    return session.runner().runAndWait(start.program, start.arguments);
  };
  return meter;
}

}  // namespace app
