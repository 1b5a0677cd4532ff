// dialog_template_test.cpp: the configuration dialog's template as the
// resource table carries it, read back control by control; templates that
// are cut short or of the extended kind; dialog units to pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "resource.h"
#include "win32/dialog_manager.h"
#include "win32/resource_table.h"

namespace {

// Checks ParseDialogTemplate against the configuration dialog's template from the program's
// resource table and against cut and hand-built bytes, then checks the conversion of dialog units
// to pixels. The lookup here supplies the entry whose data and size the parsing tests pass on, and
// its callers assert that it is not null before they dereference it. The parser fills a
// DialogTemplate with its items, or returns false and sets an error text that the tests compare or
// print. The tests share only the resource table, which they read and never change.
const ResourceEntry* ConfigureTemplate() {
  return FindProgramResource(GetModuleHandleA(nullptr), kResourceDialog, MAKEINTRESOURCEA(IDD_CONFIGURE));
}

TEST(DialogTemplateTest, ConfigureDialogHeader) {
  ASSERT_NE(ConfigureTemplate(), nullptr);
  const ResourceEntry& entry = *ConfigureTemplate();
  // 0x409 is US English: sublanguage 1 in the bits above the low ten, primary language 9 below, so
  // 0x400 + 9.
  EXPECT_EQ(entry.language, 0x409);
  DialogTemplate t;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplate(entry.data, entry.size, t, error)) << error;
  // Number and flags are both compared, so a wrong constant in the headers shows up too:
  // 0x80000000 + 0x00C00000 + 0x00080000 + 0x80 + 0x40 = 0x80C800C0.
  EXPECT_EQ(t.style, 0x80C800C0u);
  EXPECT_EQ(t.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  EXPECT_EQ(t.exStyle, 0u);
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.cx, t.cy}), (std::vector<int>{0, 0, 306, 202}));
  EXPECT_EQ(t.menuResource, 0);
  EXPECT_FALSE(t.namedMenu);
  EXPECT_EQ(t.className, "");
  EXPECT_EQ(t.title, "Direct3D Screen Saver Configuration");
  // The point size and face name are present in a template only because its style has DS_SETFONT.
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.faceName, "MS Sans Serif");
}

TEST(DialogTemplateTest, ConfigureDialogControlsInOrder) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  struct Row {
    int id;
    const char* className;
    DWORD style;
    const char* text;
    // Nonzero when the control's text is a resource number and not a string, as in the SS_ICON row
    // with empty text and 100.
    WORD textResource;
    int x, y, cx, cy;
  } rows[] = {
      {IDOK, "BUTTON", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", 0, 10, 181, 50, 14},
      {IDCANCEL, "BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, "Cancel", 0, 85, 181, 50, 14},
      {1011, "BUTTON", kChild | BS_AUTORADIOBUTTON | WS_GROUP, "Use desktop settings", 0, 198, 15, 82, 10},
      {1012, "BUTTON", kChild | BS_AUTORADIOBUTTON, "Use 640x480x16 mode", 0, 198, 26, 89, 10},
      {-1, "BUTTON", kChild | BS_GROUPBOX, "Direct3D resolution", 0, 194, 5, 105, 35},
      {1013, "BUTTON", kChild | BS_AUTORADIOBUTTON | WS_GROUP, "Use 3D hardware (if avail)", 0, 198, 55, 97, 10},
      {1014, "BUTTON", kChild | BS_AUTORADIOBUTTON, "Use software only", 0, 198, 65, 72, 10},
      {-1, "BUTTON", kChild | BS_GROUPBOX, "Render device", 0, 194, 45, 105, 35},
      {-1, "STATIC", kChild | SS_ICON, "", 100, 5, 10, 20, 20},
      {-1, "STATIC", kChild | SS_LEFT | WS_GROUP, "Number of balls", 0, 44, 20, 57, 9},
      {1024, "EDIT", kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, "", 0, 101, 17, 44, 12},
      {-1, "BUTTON", kChild | BS_GROUPBOX, "View", 0, 20, 71, 157, 40},
      {1025, "BUTTON", kChild | BS_AUTORADIOBUTTON, "Static View", 0, 28, 82, 118, 11},
      {1026, "BUTTON", kChild | BS_AUTORADIOBUTTON, "Panning view", 0, 28, 92, 92, 14},
  };
  ASSERT_NE(ConfigureTemplate(), nullptr);
  const ResourceEntry& entry = *ConfigureTemplate();
  DialogTemplate t;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplate(entry.data, entry.size, t, error)) << error;
  // Has to stop the test on a mismatch, because the loop indexes t.items by the row count.
  ASSERT_EQ(t.items.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    const DialogItemTemplate& item = t.items[i];
    SCOPED_TRACE(testing::Message() << "control " << i << " (id " << row.id << ")");
    // Ids are 16 bits wide in the template, so the rows' -1 has to be compared as WORD(-1), which
    // is 0xFFFF.
    EXPECT_EQ(item.id, WORD(row.id));
    EXPECT_EQ(item.className, row.className);
    EXPECT_EQ(item.style, row.style);
    EXPECT_EQ(item.exStyle, 0u);
    EXPECT_EQ(item.text, row.text);
    EXPECT_EQ(item.textResource, row.textResource);
    EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}), (std::vector<int>{row.x, row.y, row.cx, row.cy}));
  }
}

TEST(DialogTemplateTest, EveryResourceIsInUsEnglish) {
  // Without this an empty table would pass, since the loop would check nothing.
  ASSERT_GT(theModuleResources.count, 0u);
  for (DWORD i = 0; i < theModuleResources.count; ++i)
    EXPECT_EQ(theModuleResources.entries[i].language, 0x409) << "entry " << i;
}

TEST(DialogTemplateTest, TemplatesCutShortAreRefused) {
  ASSERT_NE(ConfigureTemplate(), nullptr);
  const ResourceEntry& entry = *ConfigureTemplate();
  // Every cut that ends inside the header, a string or a control fails; only the whole parses.
  for (DWORD size : {DWORD(0), DWORD(10), DWORD(17), DWORD(60), entry.size / 2, entry.size - 2}) {
    // 0, 10 and 17 end inside the fixed 18-byte header. Menu and class take one word each, so the
    // title's 36 UTF-16 units, with the null, fill bytes 22 to 93, and 60 ends inside them. The
    // last size drops just the final word.
    SCOPED_TRACE(size);
    DialogTemplate t;
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(entry.data, size, t, error));
    EXPECT_EQ(error, "the template is cut short");
  }
}

TEST(DialogTemplateTest, ExtendedTemplatesAreRefused) {
  // The leading words 1 and 0xFFFF mark the extended layout; in a plain template the same four
  // bytes hold the style.
  const BYTE extended[] = {1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC8, 0x80,
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DialogTemplate t;
  std::string error;
  EXPECT_FALSE(ParseDialogTemplate(extended, sizeof extended, t, error));
  EXPECT_NE(error.find("extended"), std::string::npos);
}

TEST(DialogTemplateTest, PredefinedClassesGivenByNumber) {
  // A template as Microsoft's resource compiler writes it: the class as 0xFFFF and 0x0080.. numbers.
  const BYTE bytes[] = {
      0x00, 0x00, 0xC0, 0x80, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 40, 0, 20, 0,  // style, exstyle, 2 items, rect
      0, 0, 0, 0, 'T', 0, 0, 0,                                            // no menu, no class, "T"
      0, 0,                                                                // pad to 4
      0x00, 0x00, 0x00, 0x50, 0, 0, 0, 0, 1, 0, 2, 0, 30, 0, 8, 0, 0x81, 0x00,  // EDIT, id 0x0081
      0xFF, 0xFF, 0x81, 0x00, 'x', 0, 0, 0, 0, 0,                          // ends on a 4-byte boundary
      0x00, 0x00, 0x00, 0x50, 0, 0, 0, 0, 1, 0, 12, 0, 30, 0, 8, 0, 7, 0,
      0xFF, 0xFF, 0x86, 0x00, 0, 0, 0, 0,                                  // 0x86: no such class
  };
  // The bytes are parsed twice: as written, the class number 0x86 has the whole template refused;
  // with that one byte changed, the same layout must parse.
  DialogTemplate t;
  std::string error;
  EXPECT_FALSE(ParseDialogTemplate(bytes, sizeof bytes, t, error));
  // Controls are counted from 0, so the second one is at fault here and the EDIT before it was
  // accepted.
  EXPECT_EQ(error, "control 1 names an unknown class number");

  BYTE good[sizeof bytes];
  std::memcpy(good, bytes, sizeof bytes);
  // The last eight bytes are FF FF 86 00 and two zero words, so six from the end is the 0x86.
  good[sizeof bytes - 6] = 0x82;  // the second control becomes a STATIC
  ASSERT_TRUE(ParseDialogTemplate(good, sizeof good, t, error)) << error;
  // t is reused after the refused parse, so an exact count would also catch an item left over from
  // it.
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.title, "T");
  EXPECT_EQ(t.items[0].className, "EDIT");
  EXPECT_EQ(t.items[0].id, 0x81);
  EXPECT_EQ(t.items[0].text, "x");
  EXPECT_EQ(t.items[1].className, "STATIC");
  EXPECT_EQ(t.items[1].y, 12);
}

// A dialog unit is a quarter of the font's average width across and an eighth of its height down:
// 306 units at {6, 13} give 306 * 6 / 4 = 459 and 306 * 13 / 8 = 497.25, so 497. Integer division
// would turn 17.5 into 17 and -17.5 into -17, which the half and negative rows would catch.
TEST(DialogTemplateTest, DialogUnitsToPixelsRoundLikeMulDiv) {
  struct Case {
    HostDialogFont font;
    int units;
    int x;  // units * averageWidth / 4, rounded to nearest, halves away from zero
    int y;  // units * height / 8
  } cases[] = {
      {{6, 13}, 306, 459, 497},   // 497.25
      {{6, 13}, 202, 303, 328},   // 328.25
      {{7, 15}, 10, 18, 19},      // 17.5 -> 18, 18.75 -> 19
      {{7, 15}, 50, 88, 94},      // 87.5 -> 88, 93.75 -> 94
      {{5, 12}, 1, 1, 2},         // 1.25 -> 1, 1.5 -> 2
      {{5, 12}, 2, 3, 3},         // 2.5 -> 3
      {{7, 15}, -10, -18, -19},   // negative positions round away from zero too
      {{6, 13}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.font.averageWidth << "x" << c.font.height << ", " << c.units << " units");
    EXPECT_EQ(DialogUnitsToPixelsX(c.units, c.font), c.x);
    EXPECT_EQ(DialogUnitsToPixelsY(c.units, c.font), c.y);
  }
}

}  // namespace
