// The maintenance screen's exchanges with the meter: reading, writing, the
// live values, factory values, the serial number and the calibration capture.
// They go through the meter layer's commands and parameter block.
#include "app/main_screen.h"
#include "app/session.h"

namespace app {

// Filled in once the meter layer's parameter block and commands are merged.
void MainScreen::FillConversionTables() {}
void MainScreen::LectureParams() {}
void MainScreen::LectureVariables() {}
void MainScreen::LitSorties() {}
void MainScreen::EcritureParams() {}
void MainScreen::EcritureParamsCalibration(bool) {}
void MainScreen::Ecrire_Click() {}
void MainScreen::Raz_Click() {}
void MainScreen::WriteSerialNumber_Click() {}
void MainScreen::Calibration_Click(int) {}
void MainScreen::TimerCalibration_Timer() {}
void MainScreen::CancelCalibration_Click() {}
void MainScreen::OutputCalibration_Click() {}

}  // namespace app
