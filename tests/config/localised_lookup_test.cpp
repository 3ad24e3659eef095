// Messages in the chosen language, English for what that language lacks; the
// choice kept in config.xml.
#include "config/localised_lookup.h"

#include <gtest/gtest.h>

#include "tests/config/temp_folder.h"

namespace config {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using Texts = std::vector<std::string>;

// English is split over two sections that differ in case, with French between them, and the name
// attribute is spelt both NOM and nom. French lacks "US units" and "Metric units", which lets the
// tests see the fall back to English. LANGUAGE marks the place that WithLanguage fills.
constexpr const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dorvane>
  <MESSAGES>
    <Langue NOM="English">
      <Message><Cle>Missing Dorvane</Cle><Texte>Missing Dorvane</Texte></Message>
      <Message><Cle>US units</Cle><Texte>US units</Texte></Message>
    </Langue>
    <Langue nom="French">
      <Message><Cle>Missing Dorvane</Cle><Texte>Dorvane absent</Texte></Message>
    </Langue>
    <Langue NOM="english">
      <Message><Cle>Metric units</Cle><Texte>Metric units</Texte></Message>
    </Langue>
  </MESSAGES>
  <Configuration><Maintenance>False</Maintenance>LANGUAGE</Configuration>
</Dorvane>
)";

std::string WithLanguage(const std::string& element) {
  std::string xml = kConfig;
  // The mark is 8 letters long and occurs once; the search respects case, so the Langue tags do
  // not match it. An empty element leaves Configuration with Maintenance alone.
  xml.replace(xml.find("LANGUAGE"), 8, element);
  return xml;
}

struct Chosen {
  const char* element;  // what Configuration holds beside Maintenance
  const char* language;
};

TEST(LanguageSettingTest, IsReadAsWrittenAndEnglishWhenMissingOrBlank) {
  const Chosen cases[] = {
      {"", "English"},
      {"<Langue></Langue>", "English"},
      {"<Langue>  </Langue>", "English"},
      {"<Langue> French </Langue>", "French"},
      {"<Langue>Klingon</Langue>", "Klingon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    TempFolder folder;
    const ConfigFile file(folder.Write("config.xml", WithLanguage(c.element)));
    // Blanks around the name are dropped, and blanks alone count as missing. "Klingon" comes back
    // although no section has that name: Language() does not check the choice against the
    // sections.
    EXPECT_EQ(file.Language(), c.language);
  }
}

TEST(LanguageSettingTest, LanguagesAreTheMessageSectionsOnceEach) {
  TempFolder folder;
  const ConfigFile file(folder.Write("config.xml", WithLanguage("")));
  // Three sections give two names: "english" joins the earlier "English", whose spelling and place
  // in the file are kept.
  EXPECT_EQ(file.Languages(), (Texts{"English", "French"}));
  EXPECT_EQ(ConfigFile(folder.Path() / "missing.xml").Languages(), Texts{});
}

TEST(LanguageSettingTest, TheChoiceIsKeptWithEverythingElse) {
  TempFolder folder;
  const ConfigFile file(folder.Write("config.xml", WithLanguage("")));
  ASSERT_TRUE(file.SetLanguage("French"));
  EXPECT_EQ(file.Language(), "French");
  ASSERT_TRUE(file.SetLanguage("English"));
  EXPECT_EQ(file.Language(), "English");
  const auto saved = ReadAll(file.Path());
  EXPECT_NE(saved.find("<Maintenance>False</Maintenance>"), std::string::npos);
  // The French message section cannot match this search, because its opening tag carries an
  // attribute.
  EXPECT_EQ(saved.find("<Langue>French</Langue>"), std::string::npos);  // replaced, not added
  // A file that does not parse is never written.
  const ConfigFile broken(folder.Write("broken.xml", "<Dorvane>"));
  // The root element is never closed, so parsing fails, the call reports false and the bytes stay
  // as they were.
  EXPECT_FALSE(broken.SetLanguage("French"));
  EXPECT_EQ(ReadAll(broken.Path()), "<Dorvane>");
}

class LocalisedLookupTest : public ::testing::Test {
 protected:
  // Writes config.xml anew at each call, so a later choice replaces the earlier one. The folder
  // belongs to the fixture and outlives the returned ConfigFile.
  ConfigFile Choose(const std::string& language) {
    return ConfigFile(folder_.Write("config.xml", WithLanguage("<Langue>" + language + "</Langue>")));
  }
  TempFolder folder_;
};

TEST_F(LocalisedLookupTest, TheChosenLanguageAnswersWhatItHasAndEnglishTheRest) {
  const auto lookup = LocalisedLookup(Choose("FRENCH"));
  // The caller asks for "English" and gets the French text, since a request for English is the one
  // the choice redirects. Neither the language nor the key has to match in case.
  EXPECT_EQ(lookup("English", "missing dorvane", ""), "Dorvane absent");
  EXPECT_EQ(lookup("English", "US units", ""), "US units");
  EXPECT_EQ(lookup("English", "Metric units", ""), "Metric units");  // a later English section
  // A key nobody has completes English only: the translation gets no English
  // text to hide behind.
  EXPECT_EQ(lookup("English", "Reset Volume", ""), "Reset Volume");
  const auto saved = ReadAll(folder_.Path() / "config.xml");
  const auto french = saved.find("<Langue nom=\"French\">");
  const auto frenchEnd = saved.find("</Langue>", french);
  // The new key lies ahead of the French section, so it went into the first English section and
  // not into the later "english" one.
  EXPECT_LT(saved.find("<Cle>Reset Volume</Cle>"), french);
  // Looks at the French section alone. Had that section been lost, substr would throw instead of
  // letting the test pass.
  EXPECT_EQ(saved.substr(french, frenchEnd - french).find("Reset Volume"), std::string::npos);
  EXPECT_EQ(lookup("English", "Reset Volume", ""), "Reset Volume");
}

TEST_F(LocalisedLookupTest, EnglishOrAnUnknownChoiceGivesTheEnglishTexts) {
  for (const char* language : {"English", "Klingon"}) {
    SCOPED_TRACE(language);
    const auto lookup = LocalisedLookup(Choose(language));
    EXPECT_EQ(lookup("English", "Missing Dorvane", ""), "Missing Dorvane");
  }
}

TEST_F(LocalisedLookupTest, ALookupInAnotherLanguageIsLeftAlone) {
  const auto lookup = LocalisedLookup(Choose("English"));
  // French is answered in French although English is chosen: the choice does not override a
  // request for another language.
  EXPECT_EQ(lookup("French", "Missing Dorvane", ""), "Dorvane absent");
}

}  // namespace
}  // namespace config
