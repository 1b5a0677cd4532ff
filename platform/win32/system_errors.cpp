// system_errors.cpp: errno values and Win32 error codes both ways, and
// FormatMessageA's texts: the system's own for a code that stands for an
// errno (strerror, in the locale's language), a short one of ours for the
// codes our services give that no errno matches.
//
// Not here: ALLOCATE_BUFFER, FROM_STRING, FROM_HMODULE and argument arrays
// (refused with 0), wrapping at a given width (a width takes the text on one
// line, as 0xFF does: the texts are one line each), a last-error value (the
// host has none: a failure answers 0 only).
#include "win32/system_errors.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

struct ErrnoCode {
  int error;
  LONG code;
};

// Where two errnos share a code, the first one's text is the code's.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_WRITE_PROTECT},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_QUOTA_EXCEEDED},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ENOMEM, ERROR_OUTOFMEMORY},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {EISDIR, ERROR_DIRECTORY_NOT_SUPPORTED},
    {EEXIST, ERROR_FILE_EXISTS},
    {EBUSY, ERROR_BUSY},
    {EIO, ERROR_IO_DEVICE},
    // Codes our services give for their own reasons, with the errno whose text says the same.
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {EFAULT, ERROR_NOACCESS},
    {EIO, ERROR_WRITE_FAULT},
    {EIO, ERROR_READ_FAULT},
    {ENOSPC, ERROR_HANDLE_DISK_FULL},
};

struct OwnText {
  LONG code;
  const char* text;
};

// Codes no errno matches.
constexpr OwnText kOwnTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "The object does not offer this function."},
    {ERROR_INVALID_HANDLE, "The handle is not an open one."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small for the data."},
    {ERROR_BAD_PATHNAME, "The path is malformed."},
    {ERROR_MORE_DATA, "More data is available than the buffer holds."},
    {ERROR_NO_MORE_ITEMS, "There are no more items."},
    {ERROR_MR_MID_NOT_FOUND, "There is no text for this message number."},
    {ERROR_CANTOPEN, "The registry's file could not be opened."},
    {ERROR_CANTREAD, "The registry's file could not be read."},
    {ERROR_CANTWRITE, "The registry's file could not be written."},
    {ERROR_REGISTRY_CORRUPT, "The registry's file is damaged."},
    {ERROR_REGISTRY_IO_FAILED, "The registry's file could not be read or written."},
    {ERROR_KEY_DELETED, "The registry key is gone."},
};

constexpr DWORD kOfferedFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;

}  // namespace

LONG Win32ErrorOfErrno(int error) {
  for (const ErrnoCode& row : kErrnoCodes)
    if (row.error == error) return row.code;
  return ERROR_REGISTRY_IO_FAILED;
}

int ErrnoOfWin32Error(LONG code) {
  for (const ErrnoCode& row : kErrnoCodes)
    if (row.code == code) return row.error;
  return 0;
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID /*source: only for FROM_STRING and FROM_HMODULE*/, DWORD messageId,
                            DWORD /*languageId: one language*/, LPSTR buffer, DWORD size, va_list* /*arguments*/) {
  if ((flags & ~kOfferedFlags) != 0 || !(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) return 0;
  std::string text;
  if (const int error = ErrnoOfWin32Error(LONG(messageId)); error != 0) {
    text = std::strerror(error);
  } else {
    for (const OwnText& own : kOwnTexts)
      if (DWORD(own.code) == messageId) text = own.text;
    if (text.empty()) return 0;
  }
  if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == 0) text += "\r\n";  // as the system's texts end
  if (text.size() + 1 > size) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return DWORD(text.size());
}
