// The update journal on disk: what is written is read back as it was (the
// format a technician may read), a file that is not a journal is refused with
// words, and an unfinished journal is not followed when its backup is gone,
// its HEX file changed or it belongs to another meter.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "meter/update_journal.h"
#include "platform/testing/scratch_folder.h"

namespace {

using meter::UpdateJournal;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// call reads a complete file. Binary mode keeps "\n" one byte on each platform; the SHA-256
// expected below depends on it. Earlier content is replaced, but a missing parent folder is not
// created.
void Put(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class Journal : public ::testing::Test {
 protected:
  // The HEX file has to be on disk before FileSha256 reads it, and both files must stay as written
  // here for JournalDoubt to have nothing to say. The journal itself is not written: a test that
  // needs it on disk does that. finished keeps its default, which the first test expects to be
  // false.
  Journal() {
    Put(hex_, ":00000001FF\n");
    Put(backup_, "{}");
    journal_.uniqueId = 0x00001A2B;
    journal_.serialNumber = 6699;
    journal_.startedAt = "2026-12-18T04:15:50Z";
    journal_.hexFile = hex_;
    journal_.hexSha256 = *meter::FileSha256(hex_);
    journal_.firmwareBefore = "1.64";
    journal_.backup = backup_;
    journal_.step = meter::UpdateStep::WriteBack;
  }

  // Declared first because the paths below are built from it, and members are initialised in the
  // order of their declaration.
  platform::fakes::ScratchFolder scratch_{"update-journal"};
  std::filesystem::path hex_ = scratch_.path() / "dorvane-1.66.hex";
  std::filesystem::path backup_ = scratch_.path() / "backup.json";
  // The fixture does not create state/updates. The first test reaches it through WriteJournal
  // alone, while the refusal test makes the folder before using Put.
  std::filesystem::path file_ = meter::JournalFile(scratch_.path() / "state" / "updates", 0x00001A2B);
  UpdateJournal journal_;
};

TEST_F(Journal, WhatIsWrittenReadsBackInItsOwnFormat) {
  EXPECT_EQ(file_.filename(), "00001A2B.json");
  // An empty text means success; a failure would put its words in the assertion's output.
  ASSERT_EQ(meter::WriteJournal(file_, journal_), "");
  std::ifstream in(file_);
  // The raw JSON is looked at apart from ReadJournal, so a renamed key fails here even if the
  // writer and the reader agree on the new name.
  const auto document = nlohmann::json::parse(in);
  EXPECT_EQ(document["format"], "dorvane-update-journal");
  EXPECT_EQ(document["format_version"], 1);
  EXPECT_EQ(document["unique_id"], "00001A2B");
  EXPECT_EQ(document["serial_number"], 6699);
  EXPECT_EQ(document["step"], "WriteBack");
  EXPECT_EQ(document["finished"], false);
  // The SHA-256 of the file's bytes, as sha256sum gives it.
  EXPECT_EQ(document["hex_sha256"], "9e2df0a1190a1205c098889c455e5b76c4df18b5ccac2b7605da1575f05b64c5");
  const auto reading = meter::ReadJournal(file_);
  ASSERT_TRUE(reading.journal) << reading.refused;
  const auto& back = *reading.journal;
  EXPECT_EQ(back.uniqueId, journal_.uniqueId);
  EXPECT_EQ(back.serialNumber, 6699);
  EXPECT_EQ(back.startedAt, journal_.startedAt);
  EXPECT_EQ(back.hexFile, hex_);
  EXPECT_EQ(back.hexSha256, journal_.hexSha256);
  EXPECT_EQ(back.firmwareBefore, "1.64");
  EXPECT_EQ(back.backup, backup_);
  EXPECT_EQ(back.step, meter::UpdateStep::WriteBack);
  EXPECT_FALSE(back.finished);
  // nullopt means the journal can be followed: the serial number matches, the backup exists and
  // the HEX file still has the recorded hash.
  EXPECT_EQ(meter::JournalDoubt(back, 6699), std::nullopt);
}

// A missing file leaves both members empty. That is how a caller tells it from a refusal, where
// journal is empty too but refused holds a text.
TEST_F(Journal, NoFileIsNoJournalAndNoRefusal) {
  const auto reading = meter::ReadJournal(file_);
  EXPECT_FALSE(reading.journal);
  EXPECT_EQ(reading.refused, "");
}

TEST_F(Journal, AFileThatIsNotAJournalIsRefusedWithWords) {
  // The rows get further step by step: no JSON, another format, another version, a unique id of
  // four digits, an unknown step. "Read" in the last row passes as a step, so that row fails on
  // what is left out, such as the serial number.
  const struct {
    const char* bytes;
    const char* why;
  } cases[] = {
      {"not json at all", "not a well-formed update journal"},
      {R"({"format": "dorvane-settings", "format_version": 1})", "not a Dorvane update journal"},
      {R"({"format": "dorvane-update-journal", "format_version": 2})", "format version is not 1"},
      {R"({"format": "dorvane-update-journal", "format_version": 1, "unique_id": "1A2B", "step": "WriteBack"})",
       "unique id is not 8 hex digits"},
      {R"({"format": "dorvane-update-journal", "format_version": 1, "unique_id": "00001A2B", "step": "Dance"})",
       "step is not one of the update's"},
      {R"({"format": "dorvane-update-journal", "format_version": 1, "unique_id": "00001A2B", "step": "Read"})",
       "not a well-formed update journal"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.bytes);
    // Put cannot create folders; on the later rows the folder exists and this call changes
    // nothing.
    std::filesystem::create_directories(file_.parent_path());
    Put(file_, each.bytes);
    const auto reading = meter::ReadJournal(file_);
    EXPECT_FALSE(reading.journal);
    EXPECT_NE(reading.refused.find(file_.string()), std::string::npos) << reading.refused;
    EXPECT_NE(reading.refused.find(each.why), std::string::npos) << reading.refused;
  }
}

// What would make following the journal do harm is said, not used.
TEST_F(Journal, AJournalThatCannotBeFollowedSaysWhy) {
  // None of the spoil functions touches the journal it is handed: the first leaves everything
  // alone and relies on serial 7000, the others change the files the journal names.
  const struct {
    const char* name;
    std::function<void(UpdateJournal&)> spoil;
    std::int32_t serial;
    const char* why;
  } cases[] = {
      {"another meter", [](UpdateJournal&) {}, 7000, "serial number 6699, and this meter's is 7000"},
      {"backup gone", [&](UpdateJournal&) { std::filesystem::remove(backup_); }, 6699, "is missing"},
      {"HEX changed", [&](UpdateJournal&) { Put(hex_, ":00000001FF\n:00000001FF\n"); }, 6699, "has changed"},
      {"HEX gone", [&](UpdateJournal&) { std::filesystem::remove(hex_); }, 6699, "cannot be read"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // Both files are put back for each row. Without this, the "HEX changed" row would still lack
    // the backup removed by the row before it, and two doubts would compete.
    Put(hex_, ":00000001FF\n");
    Put(backup_, "{}");
    UpdateJournal journal = journal_;
    each.spoil(journal);
    const auto doubt = meter::JournalDoubt(journal, each.serial);
    ASSERT_TRUE(doubt);
    EXPECT_NE(doubt->find(each.why), std::string::npos) << *doubt;
  }
}

}  // namespace
