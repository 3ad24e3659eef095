// The maintenance screen without a meter: its start-up preparation, the
// field checks and their shared message line, the band labels, and the valve
// tables of the calibration frame.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValueAxis>

#include <fstream>
#include <iterator>
#include <string>

#include "app/band_labels.h"
#include "app/calibration_chart.h"
#include "app/click_label.h"
#include "tests/app/screen_fixture.h"

namespace {

// Base colours the tests expect on a field: kRed while its entry is refused, kWhite once it is
// accepted.
const QColor kRed(250, 100, 100);
const QColor kWhite(255, 255, 255);

// Reads the palette's Base role, the fill behind a line edit's text. A mark made through another
// colour role would go unnoticed here.
QColor Background(const QLineEdit* box) {
  return box->palette().color(QPalette::Base);
}

// GoogleTest builds a new fixture for each TEST_F, so texts and Tags changed by one test do not
// reach the next through these members.
class MaintenanceScreen : public ::testing::Test, public app::testing::ScreenTest {
 protected:
  // Base classes are constructed before members, so Screen() can already be called in this
  // initialiser. The screen therefore exists before a test body starts, too late for a test that
  // must first change the data files.
  app::MainScreen& s = Screen();
};

// The two helpers differ in who writes the unit. AjoutDroit drops what follows "< " and returns
// the caption ending in the bare value, so the caller adds " Hz"; AjoutGauche puts both the value
// and " Hz" in front of "<=". The second call of each pair gets a finished caption, showing that
// "50 Hz" or "20 Hz" is replaced and captions do not grow with repeated changes.
TEST(BandLabelCaptions, TakeTheNewValueInPlaceOfTheOld) {
  EXPECT_EQ(app::AjoutDroit("<=  Pulse Number < ", "50") + " Hz", "<=  Pulse Number < 50 Hz");
  EXPECT_EQ(app::AjoutDroit("<=  Pulse Number < 50 Hz", "60") + " Hz", "<=  Pulse Number < 60 Hz");
  EXPECT_EQ(app::AjoutGauche(" <= Standard Deviation % < ", "20"), "20 Hz <= Standard Deviation % < ");
  EXPECT_EQ(app::AjoutGauche("20 Hz <= Standard Deviation % < ", "30"), "30 Hz <= Standard Deviation % < ");
}

// The bounds come from three cut-offs, 20, 50 and 150, and each one ends a band and starts the
// next. The uneven spacing and the lower-case "hz" belong to the expected captions.
TEST_F(MaintenanceScreen, StartsWithTheCutOffsInTheBandLabels) {
  EXPECT_EQ(s.Label1[25]->text(), "0 hz <=  Pulse Number < 20 Hz");
  EXPECT_EQ(s.Label1[4]->text(), "20 Hz <= Standard Deviation % < ");
  EXPECT_EQ(s.Label1[0]->text(), "20 Hz <=  Pulse Number < 50 Hz");
  EXPECT_EQ(s.Label1[1]->text(), "50 Hz <= Pulse Number  < 150 Hz");
  EXPECT_EQ(s.Label1[16]->text(), "50 Hz <= Standard Deviation % < ");
  EXPECT_EQ(s.Label1[17]->text(), "150 Hz <= Standard Deviation % <  Cut Off Freq.");
  EXPECT_EQ(s.Label1[9]->text(), "150 Hz <= Pulse Number < Cut Off Freq.");
  EXPECT_EQ(s.Text1[4]->objectName(), "Text1_4");
  // Array index and Tag are separate numberings: Text1[4] carries Tag 1 and Text1[25] carries Tag
  // -2.
  EXPECT_EQ(s.Text1[4]->property("Tag").toString(), "1");
  EXPECT_EQ(s.Text1[25]->property("Tag").toString(), "-2");
  EXPECT_EQ(s.windowTitle(), "TARNEX R310 Dorvane");
}

// The refused value comes first, so the unchanged label shows that 300 never reached the captions.
// The accepted 60 then has to clear the red mark and move both the upper bound of one band and the
// lower bounds of the next.
TEST_F(MaintenanceScreen, ALowCutOffOf60MovesItsLabelsAnd300MarksTheBoxOnly) {
  s.CoupureBasse->setText("300");
  EXPECT_EQ(Background(s.CoupureBasse), kRed);
  EXPECT_EQ(s.Label1[0]->text(), "20 Hz <=  Pulse Number < 50 Hz");
  s.CoupureBasse->setText("60");
  EXPECT_EQ(Background(s.CoupureBasse), kWhite);
  EXPECT_EQ(s.Label1[0]->text(), "20 Hz <=  Pulse Number < 60 Hz");
  EXPECT_EQ(s.Label1[1]->text(), "60 Hz <= Pulse Number  < 150 Hz");
  EXPECT_EQ(s.Label1[16]->text(), "60 Hz <= Standard Deviation % < ");
}

TEST_F(MaintenanceScreen, ChecksMarkTheFieldAndShareOneMessageLine) {
  struct Case {
    QLineEdit* box;
    const char* text;
    bool valid;
  };
  // The values sit on the limits: 3 and 20 are accepted while 2.9 and 20.01 are not, and 255 is
  // the last accepted low cut-off. "abc" must stay last, because the check after the loop expects
  // its message.
  const Case cases[] = {
      {s.Text1[20], "2.9", false},   {s.Text1[20], "3", true},    {s.Text1[20], "20", true},
      {s.Text1[20], "20.01", false}, {s.Text1[5], "0", false},    {s.CoupureBasse, "256", false},
      {s.CoupureBasse, "255", true}, {s.Text1[12], "abc", false},
  };
  // All cases run on one screen in this order, so Text1[20] goes red, white, white, red. That also
  // checks that a valid entry removes an earlier mark and its tool tip.
  for (const Case& c : cases) {
    c.box->setText(c.text);
    EXPECT_EQ(Background(c.box), c.valid ? kWhite : kRed) << c.text;
    EXPECT_EQ(c.box->toolTip().isEmpty(), c.valid) << c.text;
  }
  EXPECT_EQ(s.Message->text(), "Value must be numeric");
  s.Text1[20]->setText("2.9");
  EXPECT_EQ(s.Message->text(), "Value Must be between  3  and  20");
  s.Text1[4]->setText("10");  // a valid entry elsewhere empties the line, not the other mark
  EXPECT_EQ(s.Message->text(), "");
  EXPECT_EQ(Background(s.Text1[20]), kRed);
}

// Entry 0 of the metric valve and size lists is blank, so the screen starts with no metric valve
// chosen and an empty table comment.
TEST_F(MaintenanceScreen, FillsTheListsAndTablesAtStartUp) {
  EXPECT_EQ(s.NomListeEU->text(), "VALVE-EU");
  EXPECT_EQ(s.NomListeUS->text(), "VALVE-US");
  EXPECT_EQ(s.ComboEquipementsEU->currentIndex(), 0);
  EXPECT_EQ(s.ComboEquipementsEU->itemText(0), "");
  EXPECT_EQ(s.ComboTaille[0]->currentIndex(), 0);
  EXPECT_EQ(s.ComboTaille[0]->itemText(0), "");
  EXPECT_GT(s.ComboTaille[0]->count(), 2);
  EXPECT_EQ(s.ComboUnites->currentIndex(), 0);
  // Comparing the two counts, not a fixed number, keeps this valid when the configured lists
  // change length.
  EXPECT_EQ(s.ComboUnites->count(), s.ComboCoef->count());
  EXPECT_EQ(s.ComboTaille[0]->property("Tag").toString(), "0");
  // The metric size list's first selection cleared its valve list's Tag; the
  // US valve list, left without a selection, keeps its design-time Tag.
  EXPECT_EQ(s.ComboEquipementsEU->property("Tag").toString(), "0");
  EXPECT_EQ(s.ComboEquipementsUS->property("Tag").toString(), "17");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(session.state.CommentaireTable, "");
  EXPECT_EQ(s.TChart1->verticalAxis()->min(), 4);
  EXPECT_EQ(s.TChart1->horizontalAxis()->max(), 20);
  // The screen has not been shown, so isVisible() would be false for every child. isVisibleTo()
  // tells whether the frame would appear if the screen were shown.
  EXPECT_FALSE(s.FrameSerialNumber->isVisibleTo(&s));  // maintenance off as shipped
}

// Uses plain TEST because the configuration must be edited before Screen() is called, and the
// MaintenanceScreen fixture calls it during construction.
TEST(MaintenanceScreenLists, AnEmptyUnitListElementGivesOneBlankEntry) {
  app::testing::ScreenTest t;
  const auto file = t.data.path() / "config.xml";
  std::string xml;
  {
    // The inner block closes the input before the same file is opened again for writing.
    std::ifstream in(file, std::ios::binary);
    xml.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Must match the configuration text exactly. If it does not, the loop below replaces nothing and
  // the screen loads the full list.
  const std::string full =
      "<ListeUnitesSortie>USgal/min USgal/h l/s Ml/d m3/h m3/min ft3/s</ListeUnitesSortie>";
  // Replaces every occurrence, and ends because the replacement does not contain the text searched
  // for.
  for (auto at = xml.find(full); at != std::string::npos; at = xml.find(full))
    xml.replace(at, full.size(), "<ListeUnitesSortie/>");
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the screen reads it.
  std::ofstream(file, std::ios::binary) << xml;
  auto& screen = t.Screen();
  ASSERT_EQ(screen.ComboUnites->count(), 1);
  EXPECT_EQ(screen.ComboUnites->itemText(0), "");
}

TEST_F(MaintenanceScreen, ATableWithoutSizesIsReportedAtStartUp) {
  // This table has its heading row and the METRIC row but no sizes. The fixture's own screen was
  // created before this overwrite, so a second screen on the same session is loaded by hand to
  // read it.
  std::ofstream(data.path() / "Table EU.xml") << R"(<Workbook><Worksheet Name="METRIC"><Table>
    <Row><Cell>Valve type</Cell></Row><Row><Cell>METRIC</Cell></Row></Table></Worksheet></Workbook>)";
  app::MainScreen screen(session);
  screen.Form_Load();
  // Stops the test unless there is exactly one message, since the lines below index the first one.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Warning, This table :  'METRIC' is invalid");
  EXPECT_EQ(prompter.shown[0].caption, "Dorvane");
  EXPECT_EQ(prompter.shown[0].icon, platform::Icon::Information);
}

TEST_F(MaintenanceScreen, AValveClickBeforeTheTagIsClearedSetsTheUnitButLoadsNoRow) {
  // Moves the unit off entry 0 first; otherwise the check for index 0 would pass even if the valve
  // click did nothing. The US list still has its start-up Tag of 17, and the empty MinCalibration
  // shows that no row was loaded.
  s.SelectEntry(s.ComboUnites, 3);
  s.SelectEntry(s.ComboEquipementsUS, 2);
  EXPECT_EQ(s.ComboUnites->currentIndex(), 0);
  EXPECT_EQ(session.state.Code_Unite_Second, 0);
  EXPECT_TRUE(s.CheckDeskCalibration->isChecked());
  EXPECT_TRUE(s.CheckOverride->isChecked());
  EXPECT_EQ(s.ComboEquipementsEU->currentIndex(), 0);
  EXPECT_EQ(s.MinCalibration->text(), "");
}

TEST_F(MaintenanceScreen, AMetricValveChoiceLoadsItsRow) {
  // Start-up left this list's Tag at 0, so the choice loads its row at once. Unit index 2 is l/s
  // in the configured order USgal/min, USgal/h, l/s.
  s.SelectEntry(s.ComboEquipementsEU, 1);  // Globe DN25
  EXPECT_EQ(s.ComboUnites->currentIndex(), 2);
  EXPECT_EQ(s.MinCalibration->text(), "0");
  EXPECT_EQ(s.MaxCalibration->text(), "3");
  EXPECT_EQ(s.ValeurCalibration[0]->text(), "0.3");
  EXPECT_EQ(s.ValeurHz[2]->text(), "355.7");
  EXPECT_EQ(s.VolumeWeight->text(), "0.1");
  EXPECT_TRUE(s.ValeurHz[0]->isEnabled());
  EXPECT_EQ(session.state.CommentaireTable, "Globe valve DN25, Kvs 10");
  EXPECT_EQ(s.FrameCalibration->title(), "Calibration : Globe valve DN25, Kvs 10");
}

TEST_F(MaintenanceScreen, AUsValveChoiceSelectsGallonsPerMinute) {
  s.ComboEquipementsUS->setProperty("Tag", "0");  // as a size choice leaves it
  s.SelectEntry(s.ComboUnites, 3);
  s.SelectEntry(s.ComboEquipementsUS, 1);
  EXPECT_EQ(s.ComboUnites->currentIndex(), 0);
  EXPECT_EQ(session.state.Code_Unite_Second, 0);
  // A filled maximum is the difference from the test with Tag 17: with Tag 0 the same list loads
  // the row as well as setting the unit.
  EXPECT_EQ(s.MaxCalibration->text(), "60");
}

TEST_F(MaintenanceScreen, ASizeChoiceFiltersTheValveTypes) {
  // Taken before any size is chosen, while the list is still unfiltered.
  const int all = s.ComboEquipementsEU->count();
  s.SelectEntry(s.ComboTaille[0], 1);
  EXPECT_LT(s.ComboEquipementsEU->count(), all);
  EXPECT_EQ(s.ComboEquipementsEU->currentIndex(), 0);  // it was on the empty entry
}

TEST_F(MaintenanceScreen, UpdateTablesReloadsAndSelectsTheFirstUsValve) {
  s.UpdateTable->click();
  EXPECT_EQ(s.ComboEquipementsEU->currentIndex(), 0);
  EXPECT_EQ(s.ComboTaille[1]->currentIndex(), 1);
  EXPECT_EQ(s.ComboEquipementsUS->currentIndex(), 1);
  EXPECT_EQ(session.state.Code_Unite_Second, 0);
}

TEST_F(MaintenanceScreen, TheCloseBoxDoesNothing) {
  // Needed for the last check, as a screen that was never shown would not be visible anyway.
  // close() returns false when the widget refuses the close event.
  s.show();
  EXPECT_FALSE(s.close());
  EXPECT_TRUE(s.isVisible());
}

}  // namespace
