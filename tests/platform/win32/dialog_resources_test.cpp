// dialog_resources_test.cpp: LoadIconA, LoadCursorA and LoadStringA over the
// program's resources, and the icon's picture as the dialog's icon control
// hands it to the dialog host.
#include "dialog_test_support.h"

#include <cstring>

namespace {

TEST(DialogResourcesTest, LoadIconFindsTheIconGroup) {
  const HINSTANCE program = GetModuleHandleA(nullptr);
  const HICON icon = LoadIconA(program, MAKEINTRESOURCEA(IDI_QUORVELLAN));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(IDI_QUORVELLAN)), icon);  // shared: the same handle again
  const HICON stock = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_NE(stock, nullptr);
  EXPECT_NE(stock, icon);
  EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), stock);
  EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(101)), nullptr);             // no such icon
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_QUORVELLAN)), nullptr);  // null: the system's icons
  EXPECT_EQ(LoadIconA(program, "QUORVELLAN"), nullptr);                      // the program names none
  EXPECT_EQ(LoadIconA(reinterpret_cast<HINSTANCE>(std::uintptr_t(0x10000000)), MAKEINTRESOURCEA(IDI_QUORVELLAN)),
            nullptr);                                                        // another module's
}

TEST(DialogResourcesTest, LoadCursorGivesTheArrow) {
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_ARROW), nullptr);  // the program has no cursors
}

TEST(DialogResourcesTest, LoadStringCopiesTheDescription) {
  const HINSTANCE program = GetModuleHandleA(nullptr);
  struct Case {
    UINT id;
    int size;
    int count;
    const char* text;
  } cases[] = {
      {IDS_DESCRIPTION, 64, 23, "Quorvellan Screen Saver"},
      {IDS_DESCRIPTION, 24, 23, "Quorvellan Screen Saver"},
      {IDS_DESCRIPTION, 23, 22, "Quorvellan Screen Save"},
      {IDS_DESCRIPTION, 5, 4, "Quor"},
      {IDS_DESCRIPTION, 1, 0, ""},
      {0, 64, 0, ""},    // the block's other strings are empty
      {2, 64, 0, ""},
      {17, 64, 0, ""},   // no such block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "string " << c.id << ", size " << c.size);
    char buffer[80];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(LoadStringA(program, c.id, buffer, c.size), c.count);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(buffer[c.size], 'X');
  }
  char untouched[2] = {'X', 'X'};
  EXPECT_EQ(LoadStringA(program, IDS_DESCRIPTION, untouched, 0), 0);
  EXPECT_EQ(untouched[0], 'X');
  char viaNull[32];
  EXPECT_EQ(LoadStringA(nullptr, IDS_DESCRIPTION, viaNull, sizeof viaNull), 23);  // null: the program itself
}

using DialogIconTest = DialogTest;

TEST_F(DialogIconTest, IconControlShowsTheArenaPicture) {
  theDialogRecorder.handler = EndOnOkOrCancel;
  Run([](HWND dialog) { EndDialog(dialog, IDOK); });
  const OffscreenControl& icon = dialogs_.Last().controls[8];
  ASSERT_EQ(icon.kind, HostControlKind::Icon);
  ASSERT_EQ(icon.iconWidth, 32);
  ASSERT_EQ(icon.iconHeight, 32);
  auto at = [&](int x, int y) { return icon.iconPixels[std::size_t(y) * 32 + x]; };
  // What scripts/make-icon.py draws: clear corners, a red paddle at the top, a green one at
  // the bottom, blue on the left, yellow on the right, a dark floor with a grey rim, white balls.
  EXPECT_EQ(at(0, 0) >> 24, 0u);
  EXPECT_EQ(at(31, 31) >> 24, 0u);
  EXPECT_EQ(at(14, 0), 0xFFFF0000u);
  EXPECT_EQ(at(18, 31), 0xFF00FF00u);
  EXPECT_EQ(at(0, 18), 0xFF0000FFu);
  EXPECT_EQ(at(31, 14), 0xFFFFFF00u);
  EXPECT_EQ(at(2, 10), 0xFF808080u);
  EXPECT_EQ(at(5, 5), 0xFF000000u);
  EXPECT_EQ(at(10, 10), 0xFFFFFFFFu);
}

}  // namespace
