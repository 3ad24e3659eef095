/*
 * Runs ConfigFile on real XML files in a temporary folder: message lookups that append a missing
 * key to the file, the maintenance switch and the unit lists. The first fixture builds a new
 * ConfigFile for each File() call, so answers must come from the disk. The second is for tests
 * that keep one object while the file changes underneath it, to show that what it remembers never
 * outlives the contents. Results are checked through the return values and by reading or parsing
 * the file separately. The final test has two processes append at once while this one keeps
 * reading.
 */
#include "config/config_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <pugixml.hpp>
#include <thread>

#include "config/atomic_file.h"
#include "config/message_lookup.h"
#include "config/vector_list.h"
#include "platform/testing/two_programs.h"
#include "tests/config/temp_folder.h"

namespace config {
namespace {

using testing::ReadAll;
using testing::TempFolder;

// The tests count on this sample's details: three entries in the first English section and one in
// the French, a second group with lower-case names, a text ending in a blank, and a double space
// inside Quatre. Changing any of them shifts expected counts or results further down.
constexpr const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- kept across saves -->
<Dorvane>
  <MESSAGES>
    <Langue NOM="English">
      <Message><Cle>Missing Dorvane</Cle><Texte>Missing Dorvane</Texte></Message>
      <Message><Cle>Parameters Writed</Cle><Texte>Parameters written</Texte></Message>
      <Message><Cle>Value Must be between </Cle><Texte>Value Must be between </Texte></Message>
    </Langue>
    <Langue NOM="Francais">
      <Message><Cle>Missing Dorvane</Cle><Texte>Dorvane absent</Texte></Message>
    </Langue>
  </MESSAGES>
  <messages>
    <Langue nom="english">
      <Message><Cle>Second group</Cle><Texte>found in a later group</Texte></Message>
    </Langue>
  </messages>
  <LISTES>
    <Langue nom="english">
      <ListeUnitesSortie>USGPM USGPH l/s</ListeUnitesSortie>
      <Quatre>aa bb  dd</Quatre>
    </Langue>
  </LISTES>
  <Configuration><Maintenance>False</Maintenance></Configuration>
</Dorvane>
)";

// Gives a test its own config.xml and a separate view of it through pugixml, so that a lookup's
// effect on the file is not judged by ConfigFile itself.
class ConfigFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& xml) { return folder_.Write("config.xml", xml); }
  // Builds a new object at every call, so nothing remembered from an earlier lookup can answer the
  // next one.
  ConfigFile File() const { return ConfigFile(folder_.Path() / "config.xml"); }

  // Keys of the entries of the first section named `language`.
  std::vector<std::string> Keys(const std::string& language) const {
    pugi::xml_document doc;
    // EXPECT rather than ASSERT, because the function returns a value; a file that fails to parse
    // marks the test as failed and ends in an empty or short list.
    EXPECT_TRUE(doc.load_file((folder_.Path() / "config.xml").c_str()));
    std::vector<std::string> keys;
    // XPath is case-sensitive, so the lower-case messages group with its nom attribute is left
    // out: for kConfig, "English" gives 3 keys, not 4.
    const auto section =
        doc.select_node(("/Dorvane/MESSAGES/Langue[@NOM='" + language + "']").c_str()).node();
    for (auto entry : section.children()) keys.push_back(entry.first_child().text().get());
    return keys;
  }

  TempFolder folder_;
};

struct Found {
  const char* language;
  const char* key;
  const char* text;
};

TEST_F(ConfigFileTest, FindsStoredKeysWithoutWritingTheFile) {
  const Found cases[] = {
      {"English", "Parameters Writed", "Parameters written"},
      {"English", "PARAMETERS writed", "Parameters written"},    // other case
      {"English", "Parameters Writed  ", "Parameters written"},  // trailing blanks
      {"English", "  Parameters Writed", "Parameters written"},  // leading blanks
      {"ENGLISH", "Missing Dorvane", "Missing Dorvane"},
      {"Francais", "Missing Dorvane", "Dorvane absent"},
      {"English", "Value Must be between", "Value Must be between "},  // the text keeps its blank
      {"English", "Second group", "found in a later group"},           // lower-case group and NOM
  };
  const auto before = ReadAll(Write(kConfig));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(File().LookupMessage(c.language, c.key), c.text);
  }
  // Comparing raw bytes shows that a successful lookup does not even save the file again in
  // another layout.
  EXPECT_EQ(ReadAll(File().Path()), before);
}

TEST_F(ConfigFileTest, MissingKeyIsAppendedToTheLanguageAndFoundNextTime) {
  Write(kConfig);
  // Without a default, the key is both the answer and the stored text.
  EXPECT_EQ(File().LookupMessage("English", "Metric units"), "Metric units");

  const auto keys = Keys("English");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys.back(), "Metric units");
  EXPECT_EQ(Keys("Francais").size(), 1u);
  // The walk goes on through the later group's English section, which takes
  // the key too.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(File().Path().c_str()));
  // Looks in the lower-case group, which Keys does not cover.
  EXPECT_STREQ(doc.select_node("/Dorvane/messages/Langue/Message[last()]/Cle").node().text().get(),
               "Metric units");

  // The text is now the file's: a translator's edit shows from the next call.
  auto text = ReadAll(File().Path());
  // Finds the first occurrence, which lies in the first group's English section; the later group
  // keeps the old text.
  const auto at = text.find("<Texte>Metric units</Texte>");
  ASSERT_NE(at, std::string::npos);
  // 27 is the length of the text being replaced: 7 for the opening tag, 12 for the words and 8 for
  // the closing tag.
  text.replace(at, 27, "<Texte>Unites metriques</Texte>");
  Write(text);
  // The later group still says "Metric units", so this also shows that the first match in document
  // order wins.
  EXPECT_EQ(File().LookupMessage("English", "metric units"), "Unites metriques");
  EXPECT_EQ(Keys("English").size(), 4u);
  EXPECT_NE(ReadAll(File().Path()).find("kept across saves"), std::string::npos);
}

TEST_F(ConfigFileTest, AppendedEntryKeepsTheKeyUntrimmedAndTakesTheDefault) {
  Write(kConfig);
  // The call that adds the key still answers with the key; the default goes into the file and is
  // what the next call returns.
  EXPECT_EQ(File().LookupMessage("Francais", " and ", "et"), " and ");
  EXPECT_EQ(File().LookupMessage("Francais", " and "), "et");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(File().Path().c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  const auto entry = doc.select_node("//Langue[@NOM='Francais']/Message[last()]").node();
  // Blanks are ignored when keys are compared, yet the stored key keeps them as the caller gave
  // them.
  EXPECT_STREQ(entry.child("Cle").text().get(), " and ");
}

TEST_F(ConfigFileTest, LatinOneFileStaysLatinOne) {
  // The elements below MESSAGES are named differently from those in kConfig, so the lookup has to
  // go by their position and not by names such as Cle or Texte.
  Write(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<D><MESSAGES><L NOM=\"French\">"
      "<M><K>Metric units</K><T>Unit\xE9s m\xE9triques</T></M></L></MESSAGES></D>");
  // Callers get UTF-8 whatever the file's encoding: the byte E9 in the file comes back as the two
  // bytes C3 A9.
  EXPECT_EQ(File().LookupMessage("French", "metric units"), "Unit\u00e9s m\u00e9triques");
  EXPECT_EQ(File().LookupMessage("French", "US units", "Unit\u00e9s US"), "US units");
  const auto saved = ReadAll(File().Path());
  EXPECT_NE(saved.find("Unit\xE9s US"), std::string::npos);
  // C3 is the first byte of that UTF-8 form, so its absence shows the appended text was converted
  // on saving.
  EXPECT_EQ(saved.find("\xC3"), std::string::npos);
  EXPECT_EQ(File().LookupMessage("French", "US units"), "Unit\u00e9s US");
}

TEST_F(ConfigFileTest, UnknownLanguageReturnsTheKeyAndAddsNothing) {
  Write(kConfig);
  EXPECT_EQ(File().LookupMessage("Deutsch", "Missing Dorvane"), "Missing Dorvane");
  EXPECT_EQ(Keys("English").size(), 3u);
  EXPECT_EQ(Keys("Francais").size(), 1u);
}

// Files that the lookup must leave exactly as they are.
TEST_F(ConfigFileTest, FilesThatCannotTakeAKeyAreNeverWritten) {
  const char* files[] = {
      "<Dorvane><MESSAGES><Langue NOM=\"English\">",                                // cut short
      "<Dorvane><MESSAGES><Langue NOM=\"English\"></Langue></MESSAGES></Dorvane>",  // nothing to copy
      "not xml at all",
      "",
  };
  for (const char* xml : files) {
    SCOPED_TRACE(xml);
    Write(xml);
    // Takes one key that kConfig would hold and one that it would not; here both must come back
    // unchanged, with no write.
    for (const char* key : {"Missing Dorvane", "Metric units"}) {
      EXPECT_EQ(File().LookupMessage("English", key), key);
    }
    EXPECT_EQ(ReadAll(File().Path()), xml);
    EXPECT_TRUE(TemporaryFilesOf(File().Path()).empty());
  }
}

TEST_F(ConfigFileTest, MissingFileGivesKeysAndIsNotCreated) {
  EXPECT_EQ(File().LookupMessage("English", "Missing Dorvane"), "Missing Dorvane");
  EXPECT_FALSE(File().IsMaintenanceMode());
  VectorList list;
  // An entry put in beforehand tells a list left alone from one that was cleared.
  list.AddItem("kept", 0);
  File().Donne_Liste_Unites_Sortie("English", "ListeUnitesSortie", list);
  EXPECT_EQ(list.Texts(), std::vector<std::string>{"kept"});
  EXPECT_FALSE(std::filesystem::exists(File().Path()));
}

TEST_F(ConfigFileTest, SaveStoppedBeforeTheRenameLeavesTheOldFileWhole) {
  const auto before = ReadAll(Write(kConfig));
  auto file = File();
  std::string written;
  // The hook is set on this one object, so the test keeps it instead of calling File() each time.
  // It copies the temporary file's contents because the failed save removes that file before the
  // lookup returns.
  file.SetBeforeRenameHook([&] {
    const auto temporaries = TemporaryFilesOf(file.Path());
    if (temporaries.size() == 1) written = ReadAll(temporaries[0]);
    return false;  // as if the program died here
  });
  // A save that fails does not reach the caller: the lookup still answers with the key.
  EXPECT_EQ(file.LookupMessage("English", "Metric units"), "Metric units");
  EXPECT_NE(written.find("Metric units"), std::string::npos);  // the new file was complete
  EXPECT_EQ(ReadAll(file.Path()), before);
  EXPECT_TRUE(TemporaryFilesOf(file.Path()).empty());
}

TEST_F(ConfigFileTest, LeftoverTemporaryFileDoesNotHurt) {
  Write(kConfig);
  const auto leftover = folder_.Write("config.xml.tmp-crashed00000", "half a file from a crash <Dorv");
  EXPECT_EQ(File().LookupMessage("English", "Metric units"), "Metric units");
  EXPECT_EQ(File().LookupMessage("English", "Metric units"), "Metric units");
  EXPECT_EQ(Keys("English").size(), 4u);
  // The leftover's name matches the pattern of the temporary files, so exactly this one must
  // remain: it was neither removed nor joined by another.
  EXPECT_EQ(TemporaryFilesOf(File().Path()), std::vector<std::filesystem::path>{leftover});
}

TEST_F(ConfigFileTest, ExternalEntitiesAreNotFetched) {
  // The file really exists beside config.xml, so an external entity that was fetched would bring
  // its words into the result.
  folder_.Write("secret.txt", "TOP SECRET");
  const std::string xml = R"(<?xml version="1.0"?>
<!DOCTYPE Dorvane [ <!ENTITY xxe SYSTEM "secret.txt"> <!ENTITY big "TOP SECRET"> ]>
<Dorvane><MESSAGES><Langue NOM="English">
  <Message><Cle>Missing Dorvane</Cle><Texte>&xxe;&big;</Texte></Message>
</Langue></MESSAGES><Configuration><Maintenance>&big;</Maintenance></Configuration></Dorvane>)";
  Write(xml);
  EXPECT_EQ(File().LookupMessage("English", "Missing Dorvane").find("SECRET"), std::string::npos);
  EXPECT_FALSE(File().IsMaintenanceMode());
  // Appending a key forces a save, which gives the next check a rewritten file to search.
  EXPECT_EQ(File().LookupMessage("English", "Metric units"), "Metric units");
  // The entity's declaration itself contains these words, so the search starts at the offset where
  // the declarations ended in the original text.
  EXPECT_EQ(ReadAll(File().Path()).find("TOP SECRET", xml.find("]>")), std::string::npos);
}

struct Switch {
  const char* text;
  bool on;
};

TEST_F(ConfigFileTest, MaintenanceSwitch) {
  // On means "true" in any case or a finite number other than zero, with blanks around it ignored.
  // A number must fill the whole text: " 1 " counts, "1x" does not.
  const Switch cases[] = {
      {"True", true}, {"TRUE", true},   {"true", true},   {"1", true},    {"-1", true},   {" 1 ", true},
      {"2.5", true},  {"False", false}, {"FALSE", false}, {"0", false},   {"0.0", false}, {"", false},
      {"yes", false}, {"on", false},    {"nan", false},   {"inf", false}, {"1x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Write(std::string("<Root><Outer><Configuration><Maintenance>") + c.text +
          "</Maintenance></Configuration></Outer></Root>");
    EXPECT_EQ(File().IsMaintenanceMode(), c.on);
  }
  // The first match counts; names are case-sensitive.
  Write(
      "<Root><Configuration><Maintenance>1</Maintenance><Maintenance>0</Maintenance></Configuration></Root>");
  EXPECT_TRUE(File().IsMaintenanceMode());
  // Unlike the message groups, which are found in either case, a lower-case configuration element
  // does not match.
  Write("<Root><configuration><Maintenance>1</Maintenance></configuration></Root>");
  EXPECT_FALSE(File().IsMaintenanceMode());
}

TEST_F(ConfigFileTest, AnEmptyListElementFillsOneBlankEntry) {
  for (const char* element : {"<ListeUnitesSortie/>", "<ListeUnitesSortie></ListeUnitesSortie>"}) {
    std::string xml = kConfig;
    const std::string full = "<ListeUnitesSortie>USGPM USGPH l/s</ListeUnitesSortie>";
    // If the sample no longer held this element, find would give npos and replace would throw, so
    // the test cannot pass on an unchanged file.
    xml.replace(xml.find(full), full.size(), element);
    Write(xml);
    VectorList list;
    list.AddItem("old", 7);
    File().Donne_Liste_Unites_Sortie("English", "ListeUnitesSortie", list);
    // Splitting an empty text gives one empty piece, not none. The old entry and its data value 7
    // must be gone.
    EXPECT_EQ(list.Texts(), std::vector<std::string>{""}) << element;
    EXPECT_EQ(list.ItemData(0), 0) << element;
  }
}

TEST_F(ConfigFileTest, ListsSplitAtEverySpaceWithTheirPositions) {
  Write(kConfig);
  VectorList list;
  list.AddItem("old", 7);
  // The list's name is matched without regard to case or surrounding blanks, so this finds Quatre.
  File().Donne_Liste_Unites_Sortie("English", "  QUATRE ", list);
  // In "aa bb  dd" the second of the two adjacent spaces ends an empty piece, which keeps its own
  // position: "dd" has the number 3, not 2.
  ASSERT_EQ(list.Texts(), (std::vector<std::string>{"aa", "bb", "", "dd"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.ItemData(i), i);

  File().Donne_Liste_Unites_Sortie("English", "ListeUnitesSortie", list);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"USGPM", "USGPH", "l/s"}));

  // No such list, or no such language: the list stays as it was.
  File().Donne_Liste_Unites_Sortie("English", "ListeInconnue", list);
  // The list still holds the three units from the call before, so a count of 3 shows that neither
  // failed lookup cleared it.
  File().Donne_Liste_Unites_Sortie("Francais", "ListeUnitesSortie", list);
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(ConfigFileTest, MeterLookupIsBoundToTheFile) {
  Write(kConfig);
  const auto lookup = MessageLookupFor(File().Path());
  EXPECT_EQ(lookup("Francais", "missing dorvane", ""), "Dorvane absent");
  // The default is stored but not returned by this call; the next one reads it back from the file.
  EXPECT_EQ(lookup("English", "Metric units", "Unites"), "Metric units");
  EXPECT_EQ(lookup("English", "Metric units", ""), "Unites");
}

// One ConfigFile kept for the whole run, as the program keeps it: every call
// must still see what the file holds at that moment.
class KeptConfigFileTest : public ConfigFileTest {
 protected:
  // Rewrites the file in place (same inode) and puts its old times back, as a
  // copy that keeps times would: only the contents and the status change tell.
  void RewriteInPlace(const std::string& from, const std::string& to) {
    auto text = ReadAll(File().Path());
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    struct stat before {};
    ASSERT_EQ(::stat(File().Path().c_str(), &before), 0);
    // The unnamed stream is closed at the end of this statement. That must come before the times
    // are put back, since a later flush would move the write time again.
    std::ofstream(File().Path(), std::ios::binary | std::ios::trunc) << text;
    // Access and write time can be restored this way, but the status change time cannot, and it
    // moves with this very call.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, File().Path().c_str(), times, 0), 0);
  }
};

TEST_F(KeptConfigFileTest, ChangeOfTheSameSizeWithinTheSameSecondIsSeen) {
  Write(kConfig);
  const auto file = File();
  const auto lookup = MessageLookupFor(file);
  EXPECT_EQ(lookup("Francais", "Missing Dorvane", ""), "Dorvane absent");
  EXPECT_FALSE(file.IsMaintenanceMode());
  // This edit shortens the text by one letter and the next turns False into True, so both change
  // the file's size; the third one, parti to perdu, keeps it.
  RewriteInPlace("Dorvane absent", "Dorvane parti");
  RewriteInPlace("<Maintenance>False</Maintenance>", "<Maintenance>True</Maintenance>");
  EXPECT_EQ(lookup("Francais", "Missing Dorvane", ""), "Dorvane parti");
  EXPECT_TRUE(file.IsMaintenanceMode());
  RewriteInPlace("Dorvane parti", "Dorvane perdu");  // same size, same times
  EXPECT_EQ(lookup("Francais", "Missing Dorvane", ""), "Dorvane perdu");
}

// Once the file is older than any timestamp resolution the stamp alone
// decides; an edit that puts the old write time back still moves the status
// change time.
TEST_F(KeptConfigFileTest, ChangeOfAnOldFileIsSeenFromItsStamp) {
  Write(kConfig);
  const auto file = File();
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  EXPECT_EQ(file.LookupMessage("Francais", "Missing Dorvane"), "Dorvane absent");
  // Asked again with the file untouched, so that the edit below meets an object that has already
  // answered from an unchanged stamp.
  EXPECT_EQ(file.LookupMessage("Francais", "Missing Dorvane"), "Dorvane absent");
  // "absent" and "perdu!" both have six letters. Size, inode and write time stay the same, which
  // leaves the status change time to give the edit away.
  RewriteInPlace("Dorvane absent", "Dorvane perdu!");
  EXPECT_EQ(file.LookupMessage("Francais", "Missing Dorvane"), "Dorvane perdu!");
}

TEST_F(KeptConfigFileTest, OwnAppendIsKeptAndLaterEditsAreSeen) {
  Write(kConfig);
  const auto file = File();
  EXPECT_EQ(file.LookupMessage("English", "Metric units"), "Metric units");
  // Another case and a trailing blank must find the entry just added, or a second one would be
  // appended and the count would be 5.
  EXPECT_EQ(file.LookupMessage("English", "metric units "), "Metric units");
  EXPECT_EQ(Keys("English").size(), 4u);  // appended once
  // Changes the first occurrence, in the first English section, which is the one that answers.
  RewriteInPlace("<Texte>Metric units</Texte>", "<Texte>Unites metriques</Texte>");
  EXPECT_EQ(file.LookupMessage("English", "Metric units"), "Unites metriques");
  Write(kConfig);  // replaced wholesale: the key is gone again
  // An object still holding its earlier contents would answer "Unites metriques" and append
  // nothing; instead the key is added anew, making 3 + 1 = 4.
  EXPECT_EQ(file.LookupMessage("English", "Metric units"), "Metric units");
  EXPECT_EQ(Keys("English").size(), 4u);
}

TEST_F(KeptConfigFileTest, AppendThatWasNotSavedIsNotKept) {
  const auto before = ReadAll(Write(kConfig));
  auto file = File();
  int saves = 0;
  // The comma expression counts the call and then returns false, which stops the save before the
  // rename.
  file.SetBeforeRenameHook([&] { return ++saves, false; });
  for (int i = 0; i < 2; ++i) EXPECT_EQ(file.LookupMessage("English", "Metric units"), "Metric units");
  EXPECT_EQ(saves, 2);  // the second call did not find the key in memory
  EXPECT_EQ(ReadAll(file.Path()), before);
  // A section that cannot take the key leaves nothing in memory either.
  Write("<D><MESSAGES><L NOM=\"English\"><M><K>a</K><T>b</T></M></L><L NOM=\"English\"/></MESSAGES></D>");
  // The second section has no entry to model a new one on, so the key cannot be added there and
  // the file stays as written.
  EXPECT_EQ(file.LookupMessage("English", "Metric units"), "Metric units");
  RewriteInPlace("<K>a</K>", "<K>Metric units</K>");
  // The answer must be the stored "b"; getting the key back would mean the object had not noticed
  // the edit.
  EXPECT_EQ(file.LookupMessage("English", "Metric units"), "b");
}

TEST_F(KeptConfigFileTest, FileThatGoesAndComesBack) {
  Write(kConfig);
  const auto file = File();
  EXPECT_EQ(file.LookupMessage("Francais", "Missing Dorvane"), "Dorvane absent");
  std::filesystem::remove(file.Path());
  // Contents read earlier must not answer for a file that is gone: the result falls back to the
  // key.
  EXPECT_EQ(file.LookupMessage("Francais", "Missing Dorvane"), "Missing Dorvane");
  EXPECT_FALSE(std::filesystem::exists(file.Path()));
  Write("<Dorvane><MESSAGES>");
  // The same holds for a file cut short: the object may not go on using the last version that
  // parsed.
  EXPECT_EQ(file.LookupMessage("Francais", "Missing Dorvane"), "Missing Dorvane");
  EXPECT_FALSE(file.IsMaintenanceMode());
  Write(kConfig);
  EXPECT_EQ(file.LookupMessage("Francais", "Missing Dorvane"), "Dorvane absent");
}

// Two programs completing config.xml at the same time, 200 saves each: every
// read in between finds a whole, well-formed file, and at the end the file
// holds the keys of both (neither save undid the other's).
TEST_F(ConfigFileTest, TwoProcessesSavingAtOnceKeepEveryKeyAndNeverTearTheFile) {
  Write(kConfig);
  constexpr int kSaves = 200;
  platform::fakes::TwoPrograms programs([this](int c) {
    // Built inside the callback, so each program works with its own object and the two meet only
    // through the file.
    const ConfigFile file(folder_.Path() / "config.xml");
    int added = 0;
    for (int i = 0; i < kSaves; ++i) {
      const std::string key = "Program " + std::to_string(c) + " key " + std::to_string(i);
      // A lookup also returns the key when its save fails, so this count does not prove that the
      // keys were stored; the check of the finished file does.
      if (file.LookupMessage("English", key) == key) ++added;
    }
    return added == kSaves ? 0 : 1;
  });
  ASSERT_TRUE(programs.started());
  programs.Go();
  int reads = 0, torn = 0;
  while (programs.Running()) {
    pugi::xml_document doc;
    // Reads with pugixml directly and without any coordination with the writers, so a file
    // replaced in more than one step could be caught half written.
    const auto parsed = doc.load_file((folder_.Path() / "config.xml").c_str());
    ++reads;
    if (!parsed || !doc.document_element()) ++torn;
  }
  EXPECT_TRUE(programs.Wait()) << "a program's lookups failed";
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  const auto keys = Keys("English");
  // 3 entries from the sample plus 2 * 200 make 403. A save based on old contents would lose keys
  // and lower the number; a key appended twice would raise it.
  EXPECT_EQ(keys.size(), 3u + 2 * kSaves);
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kSaves; ++i) {
      const std::string key = "Program " + std::to_string(c) + " key " + std::to_string(i);
      // The total alone could hide one lost key behind one duplicate, so every name is looked for
      // as well.
      EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
  }
  EXPECT_TRUE(TemporaryFilesOf(File().Path()).empty());
}

}  // namespace
}  // namespace config
