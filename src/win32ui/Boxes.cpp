/*
 * Builds small dialogs in memory, sized by the line count of their text, and runs them in two
 * ways. The question box is modal: a Question on the caller's stack carries the answer in and out
 * through the box's user data. Error boxes are modeless, so they are kept in a map from message to
 * window until closed, and the message loop must offer its messages to dispatchDialogMessage. Both
 * classes hold the owner by reference and so use the handle it has when a box opens.
 */
#include "win32ui/Boxes.h"

#include "win32ui/DialogTemplate.h"
#include "win32ui/WinText.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace vandrel::win32ui {
namespace {

// Leaves out WS_VISIBLE: a modal box is shown by the system anyway, while the modeless one needs
// the ShowWindow call in show().
constexpr DWORD BoxStyle = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

struct Question {
  std::string prompt;
  std::string answer;
  bool accepted = false;
};

INT_PTR CALLBACK QuestionProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* question = reinterpret_cast<Question*>(GetWindowLongPtrA(box, DWLP_USER));
  switch (message) {
  case WM_INITDIALOG: {
    SetWindowLongPtrA(box, DWLP_USER, lParam);
    question = reinterpret_cast<Question*>(lParam);
    SetDlgItemTextA(box, BoxPromptId, question->prompt.c_str());
    SetDlgItemTextA(box, BoxAnswerId, question->answer.c_str());
    HWND answer = GetDlgItem(box, BoxAnswerId);
    SetFocus(answer);
    SendMessageA(answer, EM_SETSEL, 0, -1);
    return FALSE; // the focus is set
  }
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK) {
      // The text has to be fetched here, because the edit no longer exists once the modal call
      // returns.
      question->answer = TextOf(GetDlgItem(box, BoxAnswerId));
      question->accepted = true;
      EndDialog(box, IDOK);
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      EndDialog(box, IDCANCEL);
      return TRUE;
    }
    break;
  default:
    break;
  }
  return FALSE;
}

// Counts newlines only, so an empty text is one line and "a\nb" is two.
int LineCount(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// Everything below the prompt moves down with it: two lines give a prompt height of 20, the edit
// at 31, the buttons from 51 to 65 and a box height of 72. Cancelling, or a box that can't be
// created, returns the answer passed in, so the caller can't tell either from an unchanged OK.
std::string Win32Dialogs::questionBox(const std::string& caption, const std::string& prompt,
                                      const std::string& answer) {
  const short promptHeight = static_cast<short>(10 * LineCount(prompt));
  DialogTemplate box(caption, 200, static_cast<short>(promptHeight + 52), BoxStyle);
  box.add(StaticClass, "", BoxPromptId, 7, 7, 186, promptHeight, SS_LEFT | SS_NOPREFIX);
  box.add(EditClass, "", BoxAnswerId, 7, static_cast<short>(promptHeight + 11), 186, 12,
          WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  box.add(ButtonClass, "OK", IDOK, 89, static_cast<short>(promptHeight + 31), 50, 14,
          WS_TABSTOP | BS_DEFPUSHBUTTON);
  box.add(ButtonClass, "Cancel", IDCANCEL, 143, static_cast<short>(promptHeight + 31), 50, 14,
          WS_TABSTOP | BS_PUSHBUTTON);
  Question question{prompt, answer};
  DialogBoxIndirectParamA(GetModuleHandleA(nullptr), box.get(), owner_, QuestionProcedure,
                          reinterpret_cast<LPARAM>(&question));
  return question.accepted ? question.answer : answer;
}

void Win32Dialogs::messageBox(const std::string& text) {
  MessageBoxA(owner_, text.c_str(), title_().c_str(), MB_OK | MB_ICONINFORMATION);
}

void Win32ErrorBoxes::guard(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    show(error.what());
  } catch (...) {
    show("Unknown error");
  }
}

void Win32ErrorBoxes::show(const std::string& message) {
  if (open_.count(message) != 0) return;
  const short textHeight = static_cast<short>(std::min(10 * LineCount(message), 300));
  DialogTemplate box(title_(), 240, static_cast<short>(textHeight + 36), BoxStyle);
  box.add(StaticClass, message, BoxMessageId, 7, 7, 226, textHeight, SS_LEFT | SS_NOPREFIX);
  box.add(ButtonClass, "OK", IDOK, 95, static_cast<short>(textHeight + 15), 50, 14,
          WS_TABSTOP | BS_DEFPUSHBUTTON);
  HWND window = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), box.get(), owner_, Procedure,
                                           reinterpret_cast<LPARAM>(this));
  // A null handle must not be recorded: its entry would keep this message from being shown again.
  if (window == nullptr) return;
  open_[message] = window;
  ShowWindow(window, SW_SHOW);
}

INT_PTR CALLBACK Win32ErrorBoxes::Procedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(box, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    auto* self = reinterpret_cast<Win32ErrorBoxes*>(GetWindowLongPtrA(box, DWLP_USER));
    // The map is keyed by message, so the box is found by its handle. Erasing the entry lets the
    // same message open a new box later.
    for (auto entry = self->open_.begin(); entry != self->open_.end(); ++entry) {
      if (entry->second == box) {
        self->open_.erase(entry);
        break;
      }
    }
    DestroyWindow(box);
    return TRUE;
  }
  return FALSE;
}

bool Win32ErrorBoxes::dispatchDialogMessage(MSG& message) {
  // Returns as soon as a box takes the message, since handling it may close that box and erase the
  // entry the loop stands on.
  for (const auto& [text, box] : open_)
    if (IsDialogMessageA(box, &message)) return true;
  return false;
}

} // namespace vandrel::win32ui
