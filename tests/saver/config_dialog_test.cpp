// config_dialog_test.cpp: ConfigDialogProc on the platform's real dialog
// manager, template 2003 shown by the display-less dialog host (on Windows by
// the system), and the real per-user store: what the dialog opens with, what OK stores (check states,
// the ball-count text read from its first four characters, `reserved` as
// read), that every way of cancelling writes nothing, and walks by keys
// alone, which both targets' dialog managers must take the same way.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "fresh_store.h"
#include "resource.h"
#include "saver/config_dialog.h"
#ifdef _WIN32
#include "registry_rights.h"
#include "system_dialog_user.h"
#else
#include "offscreen_dialog_user.h"
#endif

namespace {

constexpr int kRadios[] = {IDC_DESKTOP_MODE, IDC_FIXED_MODE, IDC_HARDWARE, IDC_SOFTWARE_ONLY, IDC_STATIC_VIEW,
                           IDC_PANNING_VIEW};

class ConfigDialogTest : public FreshStore {
 protected:
  // Shows the dialog with the saver's procedure; `user` plays the user once
  // it is visible and must end it. Gives DialogBoxParamA's result.
  INT_PTR Run(const std::function<void(HWND)>& user) {
    user_.OnShown = [&](HWND dialog) { user(dialog); };
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONFIGURE), nullptr, ConfigDialogProc, 0);
  }

  // The radio buttons checked, in template order, as they are shown.
  std::vector<int> Checked(HWND dialog) const {
    std::vector<int> ids;
    for (int id : kRadios)
      if (user_.Checked(dialog, id)) ids.push_back(id);
    return ids;
  }
  std::string BallCountText(HWND dialog) const { return user_.Text(dialog, IDC_BALL_COUNT); }

  // Keys as words: Tab, Left, Right, Up, Down, Space, Enter, Esc, and
  // "type:TEXT" for characters (no Shift: Windows' user cannot post it).
  void PlayKeys(HWND dialog, const std::string& keys) {
    static constexpr std::pair<const char*, int> kKeys[] = {
        {"Tab", VK_TAB}, {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP},
        {"Down", VK_DOWN}, {"Space", VK_SPACE}, {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE},
    };
    std::istringstream words(keys);
    for (std::string word; words >> word;) {
      if (word.rfind("type:", 0) == 0) {
        user_.TypeCharacters(dialog, word.c_str() + 5);
        continue;
      }
      auto key = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const auto& k) { return word == k.first; });
      if (key == std::end(kKeys)) {
        ADD_FAILURE() << "no such key: " << word;
        continue;
      }
      user_.PressKey(dialog, key->second);
    }
  }

  void Click(HWND dialog, int id) { user_.Click(dialog, id); }
  void Type(HWND dialog, const char* text) { user_.Type(dialog, IDC_BALL_COUNT, text); }

  DialogUser user_;
};

TEST_F(ConfigDialogTest, ClassHookLetsTheDialogShow) { EXPECT_NE(DialogClassHook(GetModuleHandleA(nullptr)), 0); }

TEST_F(ConfigDialogTest, NothingStoredOpensWithTheDefaults) {
  std::vector<int> checked;
  std::string count;
  const INT_PTR result = Run([&](HWND dialog) {
    checked = Checked(dialog);
    count = BallCountText(dialog);
    EXPECT_EQ(user_.Focus(dialog), GetDlgItem(dialog, IDOK));  // the system's choice: the first tab stop
    user_.PressEscape(dialog);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(checked, (std::vector<int>{IDC_DESKTOP_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}));
  EXPECT_EQ(count, "50");
  EXPECT_EQ(StoreText(), std::nullopt);  // opening and cancelling made no store
}

TEST_F(ConfigDialogTest, OpensWithTheStoredValuesAndOkStoresTheCheckStates) {
  struct Case {
    SaverOptions stored;
    std::vector<int> checked;  // when the dialog opens
    const char* count;
    SaverOptions storedOnOk;   // OK without changes
  } cases[] = {
      {{1, 1, 1.0f, 500, 1}, {IDC_FIXED_MODE, IDC_HARDWARE, IDC_STATIC_VIEW}, "500", {1, 1, 1.0f, 500, 1}},
      {{0, 0, 1.0f, 7, 0}, {IDC_DESKTOP_MODE, IDC_SOFTWARE_ONLY, IDC_PANNING_VIEW}, "7", {0, 0, 1.0f, 7, 0}},
      // Values only another program writes: the button for 0 of each pair.
      {{2, 2, 1.0f, -7, 2}, {IDC_DESKTOP_MODE, IDC_SOFTWARE_ONLY, IDC_PANNING_VIEW}, "-7", {0, 0, 1.0f, -7, 0}},
      {{-1, 0, 1.0f, 0, 1}, {IDC_DESKTOP_MODE, IDC_SOFTWARE_ONLY, IDC_STATIC_VIEW}, "0", {0, 0, 1.0f, 0, 1}},
      {{1, -1, 1.0f, 12, 3}, {IDC_FIXED_MODE, IDC_SOFTWARE_ONLY, IDC_PANNING_VIEW}, "12", {1, 0, 1.0f, 12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.stored));
    PutOptions(c.stored);
    theOptions = kDefaultOptions;
    std::vector<int> checked;
    std::string count;
    EXPECT_EQ(Run([&](HWND dialog) {
                checked = Checked(dialog);
                count = BallCountText(dialog);
                user_.PressEnter(dialog);  // the default button, OK
              }),
              IDOK);
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(count, c.count);
    const SaverOptions stored = StoredOptions();
    EXPECT_TRUE(SameBytes(stored, c.storedOnOk)) << Describe(stored);
  }
}

TEST_F(ConfigDialogTest, OkStoresTheButtonsTheUserChose) {
  PutOptions(kDefaultOptions);
  EXPECT_EQ(Run([&](HWND dialog) {
              Click(dialog, IDC_FIXED_MODE);
              Click(dialog, IDC_SOFTWARE_ONLY);
              Click(dialog, IDC_PANNING_VIEW);
              Click(dialog, IDOK);
            }),
            IDOK);
  const SaverOptions stored = StoredOptions();
  EXPECT_TRUE(SameBytes(stored, SaverOptions{1, 0, 1.0f, 50, 0})) << Describe(stored);
  EXPECT_TRUE(SameBytes(theOptions, stored)) << Describe(theOptions);
}

TEST_F(ConfigDialogTest, BallCountComesFromTheFirstFourCharacters) {
  struct Case {
    const char* typed;
    LONG stored;
  } cases[] = {
      {"12345", 1234},  // five digits: the first four
      {" 12345", 123},  // the blank takes one of the four places
      {"-12", -12},     // a negative number keeps its sign
      {"+42", 42},
      {"  7", 7},       // blanks before the number are skipped
      {"12ab", 12},     // letters after the digits are ignored
      {"", 0},
      {"ab", 0},        // no number first: 0
      {"-", 0},
      {"9999", 9999},   // above the arena's 500: stored as typed
  };
  PutOptions(SaverOptions{0, 1, 1.0f, 77, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Run([&](HWND dialog) {
                Type(dialog, c.typed);
                Click(dialog, IDOK);
              }),
              IDOK);
    EXPECT_EQ(StoredOptions().ballCount, c.stored);
  }
}

TEST_F(ConfigDialogTest, OkWithoutChangesWritesBackTheRecordAsRead) {
  const SaverOptions read = {1, 0, 2.5f, 321, 0};  // reserved as the saver never writes it
  PutOptions(read);
  EXPECT_EQ(Run([&](HWND dialog) { Click(dialog, IDOK); }), IDOK);
  EXPECT_EQ(StoredOptionsValue(), BytesOf(read));
}

// From a record with the built-in settings and reserved 2.5f (desktop mode,
// hardware, 50, static view), with the focus on OK: the tab stops are OK,
// Cancel, the checked button of each pair and the field, whose text Tab
// selects. Cancelling leaves the record as it was.
TEST_F(ConfigDialogTest, KeysAloneChooseEverySettingAndOkStoresThem) {
  constexpr SaverOptions kOpened = {0, 1, 2.5f, 50, 1};
  struct Case {
    const char* keys;
    INT_PTR result;
    SaverOptions stored;
  } cases[] = {
      {"Tab Tab Tab Tab type:123 Enter", IDOK, {0, 1, 2.5f, 123, 1}},
      // Down checks the second button of a pair; Tab goes on from the checked one.
      {"Tab Tab Down Tab Down Tab type:7 Tab Down Enter", IDOK, {1, 0, 2.5f, 7, 0}},
      // Up from OK wraps round the last group to "Panning view"; Down goes on
      // through OK, Cancel and the label into the field.
      {"Up Down Down Down Down type:42 Enter", IDOK, {0, 1, 2.5f, 42, 0}},
      // Up from the first of a pair reaches the group box that ends its group, then its second button.
      {"Tab Tab Up Up Enter", IDOK, {1, 1, 2.5f, 50, 1}},
      {"Tab Tab Tab Down Tab type:60 Tab Tab Space", IDOK, {0, 0, 2.5f, 60, 1}},  // Space on OK
      // An arrow in the field drops the selection and moves the caret from its end.
      {"Tab Tab Tab Tab Right type:9 Enter", IDOK, {0, 1, 2.5f, 509, 1}},
      {"Tab Tab Tab Tab Left type:9 Enter", IDOK, {0, 1, 2.5f, 590, 1}},
      {"Tab Tab Tab Tab Up Up type:1 Enter", IDOK, {0, 1, 2.5f, 150, 1}},
      {"Tab Tab Space Tab Space Enter", IDOK, kOpened},  // Space on checked buttons changes nothing
      {"Up Tab Tab Tab type:9 Esc", IDCANCEL, kOpened},
      {"Down Enter", IDCANCEL, kOpened},  // Down from OK to Cancel: Enter is Cancel's
      {"Tab Space", IDCANCEL, kOpened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    PutOptions(kOpened);
    theOptions = kDefaultOptions;
    EXPECT_EQ(Run([&](HWND dialog) { PlayKeys(dialog, c.keys); }), c.result);
    const SaverOptions stored = StoredOptions();
    EXPECT_TRUE(SameBytes(stored, c.stored)) << Describe(stored);
  }
}

TEST_F(ConfigDialogTest, CancelEscapeAndTheCloseBoxWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(DialogUser&, HWND)> end;
  } cases[] = {
      {"Cancel", [](DialogUser& u, HWND dialog) { u.Click(dialog, IDCANCEL); }},
      {"Escape", [](DialogUser& u, HWND dialog) { u.PressEscape(dialog); }},
      {"close box", [](DialogUser& u, HWND dialog) { u.CloseBox(dialog); }},
  };
  PutOptions(SaverOptions{0, 1, 2.5f, 40, 1});
  const std::optional<std::string> before = StoreText();
  ASSERT_TRUE(before.has_value());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run([&](HWND dialog) {
                // Changes that OK would store.
                Type(dialog, "123");
                Click(dialog, IDC_FIXED_MODE);
                Click(dialog, IDC_PANNING_VIEW);
                c.end(user_, dialog);
              }),
              IDCANCEL);
    EXPECT_EQ(StoreText(), before);
  }
}

#ifndef _WIN32
// A store the registry refuses: a message box owned by the dialog, while it is
// still shown, gives the system's reason; the dialog then ends with the
// result of a failed save, and the store is as it was.
TEST_F(ConfigDialogTest, AFailedStoreIsToldAndEndsTheDialogWithItsOwnResult) {
  struct Case {
    const char* what;
    void (*arrange)(const std::string& directory);
    int reason;  // the errno the registry met
  } cases[] = {
      {"a file for the store's directory",
       [](const std::string& directory) { std::ofstream(directory) << "not a directory"; }, ENOTDIR},
      {"a directory for user.reg",
       [](const std::string& directory) { std::filesystem::create_directories(directory + "/user.reg"); }, EISDIR},
      {"user.reg a link to itself",
       [](const std::string& directory) {
         std::filesystem::create_directories(directory);
         std::filesystem::create_symlink("user.reg", directory + "/user.reg");
       },
       ELOOP},
  };
  const std::string directory = config_ + "/quorvellan";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(directory);
    c.arrange(directory);
    std::error_code ignored;
    const auto storeBefore = std::filesystem::symlink_status(store_, ignored).type();
    const std::size_t boxesBefore = user_.MessageBoxes().size();
    HWND shownDialog = nullptr;
    bool dialogUpBehindTheBox = false;
    user_.OnMessageBox = [&](DWORD box) {
      dialogUpBehindTheBox = user_.Visible(shownDialog);
      user_.PressMessageBoxButton(box, IDOK);
    };
    const INT_PTR result = Run([&](HWND dialog) {
      shownDialog = dialog;
      Click(dialog, IDC_PANNING_VIEW);
      Click(dialog, IDOK);
    });
    EXPECT_EQ(result, SaveFailedResult);
    ASSERT_EQ(user_.MessageBoxes().size(), boxesBefore + 1);
    const OffscreenMessageBox& box = user_.MessageBoxes().back();
    EXPECT_EQ(box.owner, shownDialog);
    EXPECT_TRUE(dialogUpBehindTheBox);
    EXPECT_EQ(box.caption, "Quorvellan Screen Saver");
    EXPECT_EQ(box.text, std::string("The settings could not be saved: ") + std::strerror(c.reason));
    EXPECT_EQ(box.icon, HostMessageIcon::Error);
    ASSERT_EQ(box.buttons.size(), 1u);
    EXPECT_EQ(box.buttons[0].id, IDOK);
    EXPECT_FALSE(box.open);
    EXPECT_EQ(std::filesystem::symlink_status(store_, ignored).type(), storeBefore);
    EXPECT_EQ(StoredOptionsValue(), std::nullopt);
  }
  // A store that works shows no box.
  std::filesystem::remove_all(directory);
  user_.OnMessageBox = [](DWORD) { ADD_FAILURE() << "a message box after a stored OK"; };
  const std::size_t boxesBefore = user_.MessageBoxes().size();
  EXPECT_EQ(Run([&](HWND dialog) { Click(dialog, IDOK); }), IDOK);
  EXPECT_EQ(user_.MessageBoxes().size(), boxesBefore);
}
#else
// A key whose rights refuse writing (Wine checks a key's rights as Windows
// does): a message box owned by the dialog, while it is still shown, gives
// the system's text for ERROR_ACCESS_DENIED; Return takes it away, the dialog
// ends with the result of a failed save, and the store is as it was.
TEST_F(ConfigDialogTest, AFailedStoreIsToldAndEndsTheDialogWithItsOwnResult) {
  const SaverOptions before = {1, 0, 2.5f, 77, 0};
  PutOptions(before);
  ASSERT_TRUE(DenyWritingKey(HKEY_CURRENT_USER, kOptionsKey));
  HWND shownDialog = nullptr, box = nullptr, boxOwner = nullptr;
  bool dialogUpBehindTheBox = false;
  std::string caption, text;
  const INT_PTR result = Run([&](HWND window) {
    if (GetDlgItem(window, IDC_BALL_COUNT)) {  // the configuration dialog
      shownDialog = window;
      Click(window, IDC_STATIC_VIEW);
      user_.PressEnter(window);
      return;
    }
    box = window;  // the message box, a dialog of the system's
    boxOwner = GetWindow(window, GW_OWNER);
    dialogUpBehindTheBox = IsWindowVisible(shownDialog) != 0;
    char buffer[512] = {};
    GetWindowTextA(window, buffer, sizeof buffer);
    caption = buffer;
    GetDlgItemTextA(window, 0xFFFF, buffer, sizeof buffer);  // the system's message boxes keep their text there
    text = buffer;
    user_.PressEnter(window);
  });
  EXPECT_TRUE(AllowWritingKey(HKEY_CURRENT_USER, kOptionsKey));
  EXPECT_EQ(result, SaveFailedResult);
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(boxOwner, shownDialog);
  EXPECT_TRUE(dialogUpBehindTheBox);
  EXPECT_EQ(caption, "Quorvellan Screen Saver");
  char reason[256] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                ERROR_ACCESS_DENIED, 0, reason, sizeof reason, nullptr);
  while (length > 0 && (reason[length - 1] == '\r' || reason[length - 1] == '\n')) reason[--length] = '\0';
  ASSERT_GT(length, 0u);
  EXPECT_EQ(text, std::string("The settings could not be saved: ") + reason);
  const SaverOptions stored = StoredOptions();
  EXPECT_TRUE(SameBytes(stored, before)) << Describe(stored);
}
#endif

}  // namespace
