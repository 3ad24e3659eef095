#pragma once
// The keys of the messages that the program looks up in config.xml. A key is
// the English text itself, blanks included: "Value Must be between " and
// " and " are joined with the limits around them.
#include <array>

namespace config::keys {

inline constexpr const char* kMissingDorvane = "Missing Dorvane";
inline constexpr const char* kOldParametersOverwritten = "Old parameters will be overwritten";
inline constexpr const char* kParametersWrited = "Parameters Writed";
inline constexpr const char* kValueMustBeNumeric = "Value must be numeric";
inline constexpr const char* kValueMustBeBetween = "Value Must be between ";
inline constexpr const char* kAnd = " and ";
inline constexpr const char* kMetricUnits = "Metric units";
inline constexpr const char* kUsUnits = "US units";
inline constexpr const char* kTableInvalid = "Warning, This table is invalid";
inline constexpr const char* kSelectSize = "Before calibrate you need to select a size !  ";
inline constexpr const char* kSelectValveType = "Before calibrate you need to select a valve type !  ";
inline constexpr const char* kCalibrationDone = "Calibration Done";
inline constexpr const char* kResetVolume = "Are you sure to reset the volume ? ";
inline constexpr const char* kChangeVersion = "Etes vous sur de vouloir changer la version actuelle ? ";
inline constexpr const char* kUpdateDuration = "The update process may take up to 30 seconds !  ";
inline constexpr const char* kOpenHexFile = "Ouvrir Fichier HEX";
inline constexpr const char* kConfirmCalibration =
    "Are you sure to calibrate, calibration will reset all parameters to default values !  ";
inline constexpr const char* kCalibrationDuration = "The calibration process may take up to 30 seconds !  ";

// The start-up's report of a valve table without sizes names the table inside
// the key, so each table name makes a key of its own.
inline constexpr const char* kTableNamedInvalidBefore = "Warning, This table :  '";
inline constexpr const char* kTableNamedInvalidAfter = "' is invalid";

// The program's own refusals: a value or a file that cannot go where it was
// meant to, so that nothing is written or started.
inline constexpr const char* kValueDoesNotFit =
    "This value cannot be stored in the meter, nothing was written";
inline constexpr const char* kReadBeforeWriting = "Read the meter first: nothing was written";
inline constexpr const char* kOffsetOutOfRange =
    "The flows at 4 mA and 20 mA give an output offset outside -32768 to 65535, nothing was written";
inline constexpr const char* kPulseFactorOutOfRange =
    "The pulse weight gives a pulse-output factor too large for the meter, nothing was written";
inline constexpr const char* kPulseWidthOutOfRange =
    "The pulse width must lie between -32768 and 65535, nothing was written";
inline constexpr const char* kPictureNotSaved = "The picture could not be saved to the chosen file";
inline constexpr const char* kReportNotWritten = "The report could not be written";
inline constexpr const char* kTrendNotWritten = "The trend could not be written to the chosen file";
inline constexpr const char* kPathWithSemicolon =
    "The programmer cannot be given a file whose path contains \";\". Rename the file or its folder; nothing "
    "was "
    "changed";
inline constexpr const char* kLanguageMenu = "Language";
inline constexpr const char* kLanguageNotKept = "The language could not be kept";
inline constexpr const char* kReportWrittenTo =
    "The program folder cannot be written; the report was written to";

// What the program says when an operation on the meter failed after it had
// begun, and when the read before an update failed.
inline constexpr const char* kWriteIncomplete =
    "The meter stopped during the write: it may hold only part of the new settings. Read it and write again";
inline constexpr const char* kReplyNotUnderstood =
    "The meter's reply was not understood, the operation was stopped";
inline constexpr const char* kNotVerified = "The meter did not keep what was written:";
inline constexpr const char* kUpdateNotStarted =
    "The meter could not be read: the update was not started and nothing was sent to the meter";

// The firmware update around the programmer, and the recovery of a meter left
// in its boot loader.
inline constexpr const char* kProgrammerFailed =
    "The programmer did not complete the update: the settings were not written back. The meter may be "
    "waiting "
    "in its boot loader: open the device list (Connect), pick its line \"in boot loader\" and program the "
    "file "
    "again, or run fwloader with the same file";
inline constexpr const char* kBackupNotSaved = "The backup could not be saved: nothing was sent to the meter";
inline constexpr const char* kSettingsKept = "Settings kept";
inline constexpr const char* kSettingsDiffer =
    "After the update these settings differ from the backup made before it:";
inline constexpr const char* kRestoreBackupSettings = "Restore Backup Settings";
inline constexpr const char* kSettingsRestored = "The settings of the backup were written back and verified:";
inline constexpr const char* kProgramBootloader =
    "This meter is waiting in its boot loader. Program a firmware file into it?";
inline constexpr const char* kRestoreNewestBackup = "The meter runs again. Restore its newest backup?";
inline constexpr const char* kRecoveryFailed =
    "The programmer did not complete: the meter is still in its boot loader";

// Every fixed key, as shipped in config.xml.
inline constexpr std::array kAll = {
    kMissingDorvane,        kOldParametersOverwritten,
    kParametersWrited,      kValueMustBeNumeric,
    kValueMustBeBetween,    kAnd,
    kMetricUnits,           kUsUnits,
    kTableInvalid,          kSelectSize,
    kSelectValveType,       kCalibrationDone,
    kResetVolume,           kChangeVersion,
    kUpdateDuration,        kOpenHexFile,
    kConfirmCalibration,    kCalibrationDuration,
    kValueDoesNotFit,       kReadBeforeWriting,
    kOffsetOutOfRange,      kPulseFactorOutOfRange,
    kPulseWidthOutOfRange,  kPictureNotSaved,
    kReportNotWritten,      kTrendNotWritten,
    kPathWithSemicolon,     kWriteIncomplete,
    kReplyNotUnderstood,    kNotVerified,
    kUpdateNotStarted,      kLanguageMenu,
    kLanguageNotKept,       kReportWrittenTo,
    kProgrammerFailed,      kBackupNotSaved,
    kSettingsKept,          kSettingsDiffer,
    kRestoreBackupSettings, kSettingsRestored,
    kProgramBootloader,     kRestoreNewestBackup,
    kRecoveryFailed,
};

// The language that the program always asks for, and the second language of
// the shipped file.
inline constexpr const char* kEnglish = "English";
inline constexpr const char* kFrench = "French";

}  // namespace config::keys
