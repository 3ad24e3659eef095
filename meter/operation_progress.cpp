/*
 * Puts a progress report into words for display: Describe takes the step's phrase from StepWords
 * and adds the byte count when there is one.
 */
#include "meter/operation_progress.h"

namespace meter {

namespace {

const char* StepWords(ProgressStep step) {
  switch (step) {
    case ProgressStep::ReadBlock:
      return "Reading the parameters";
    case ProgressStep::WriteBlock:
      return "Writing the parameters";
    case ProgressStep::CheckBlock:
      return "Checking the written parameters";
    case ProgressStep::ReadVariables:
      return "Reading the measures";
    case ProgressStep::Reset:
      return "Resetting the meter";
    case ProgressStep::Ended:
      break;
  }
  return "";
}

}  // namespace

std::string Describe(const OperationProgress& progress) {
  std::string words = StepWords(progress.step);
  // Done 3 of 187 while reading gives "Reading the parameters: byte 3 of 187"; a reset, with total
  // 0, gives its phrase alone.
  if (progress.total > 0 && !words.empty()) {
    words += ": byte " + std::to_string(progress.done) + " of " + std::to_string(progress.total);
  }
  return words;
}

}  // namespace meter
