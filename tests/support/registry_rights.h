// registry_rights.h: a registry key whose rights let everyone read it and
// nobody write it, for the tests that need a store to refuse the options
// (Wine keeps a key's rights and checks them as Windows does), and the key
// given every right again. Used by the unit tests and by registry-rights.exe.
#pragma once

#include <windows.h>

#include <aclapi.h>

// Creates the key when it is missing; true when its rights are now read only.
inline bool DenyWritingKey(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | WRITE_DAC, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  PACL acl = nullptr;
  bool denied = false;
  if (AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    EXPLICIT_ACCESSA readOnly{};
    readOnly.grfAccessPermissions = KEY_READ;
    readOnly.grfAccessMode = SET_ACCESS;
    readOnly.grfInheritance = NO_INHERITANCE;
    readOnly.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    readOnly.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    readOnly.Trustee.ptstrName = static_cast<LPSTR>(everyone);
    SECURITY_DESCRIPTOR descriptor;
    denied = SetEntriesInAclA(1, &readOnly, nullptr, &acl) == ERROR_SUCCESS &&
             InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
             RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  }
  if (acl) LocalFree(acl);
  if (everyone) FreeSid(everyone);
  RegCloseKey(key);
  return denied;
}

// Every right to everyone again (a null DACL); true when the key is missing too.
inline bool AllowWritingKey(HKEY root, const char* path) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(root, path, 0, WRITE_DAC, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  SECURITY_DESCRIPTOR descriptor;
  const bool allowed = InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                       SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE) &&
                       RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  RegCloseKey(key);
  return allowed;
}
