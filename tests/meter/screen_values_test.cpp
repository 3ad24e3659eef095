#include "meter/screen_values.h"

#include <gtest/gtest.h>

// A window that asks for a control the screen has not filled, or for an entry
// past a list's end (a unit code the list does not hold), gets nothing
// rather than another entry or a crash.
TEST(ScreenValues, WhatIsNotShownReadsEmpty) {
  meter::ScreenValues store;
  EXPECT_EQ(store.Text("MinCalibration"), "");
  EXPECT_EQ(store.Selected("ComboUnites"), -1);
  EXPECT_EQ(store.SelectedEntry("ComboUnites"), "");
  EXPECT_FALSE(store.Checked("CheckOverride"));
  store.SetList("ComboUnites", {"l/h", "m3/h"}, -1);
  for (int index : {-1, 2, 99}) EXPECT_EQ(store.Entry("ComboUnites", index), "") << index;
  EXPECT_EQ(store.SelectedEntry("ComboUnites"), "");
}

TEST(ScreenValues, KeepsTheLatestOfEachControl) {
  meter::ScreenValues store;
  store.SetText("NomListeEU", "Units");
  store.SetText("NomListeEU", "Table EU");
  store.SetList("ComboTaille_0", {"DN10", "DN20"}, 0);
  store.SetList("ComboTaille_0", {"DN10", "DN20", "DN30"}, 2);
  EXPECT_EQ(store.Text("NomListeEU"), "Table EU");
  EXPECT_EQ(store.SelectedEntry("ComboTaille_0"), "DN30");
  EXPECT_EQ(store.Count("ComboTaille_0"), 3);
  EXPECT_EQ(store.Text("ComboTaille_0"), "") << "texts and lists are apart";
  store.SetChecked("CheckOverride", true);
  store.SetChecked("CheckOverride", false);
  EXPECT_FALSE(store.Checked("CheckOverride"));
}
