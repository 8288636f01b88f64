#include "settings/settings_store.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "forms/handles.h"

namespace melodeck {
namespace {

bool g_registry_disabled = false;  // process-wide, set once by the Clean command

std::string UpperCase(const char* text) {
  std::string result(text ? text : "");
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// Opens (creating when missing) the section key below the product key; the empty
// section is the product key itself. existed_before tells whether it was there.
forms::UniqueRegistryKey OpenSection(const char* section, bool* existed_before = nullptr) {
  std::string path = settings::kProductKeyPath;
  std::string upper = UpperCase(section);
  if (!upper.empty()) path += "\\" + upper;
  forms::UniqueRegistryKey key;
  DWORD disposition = 0;
  std::string key_class = settings::kVendorKeyName;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, key_class.data(), REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, key.Receive(), &disposition);
  if (rc != ERROR_SUCCESS) key.Release();
  if (existed_before) *existed_before = rc == ERROR_SUCCESS && disposition == REG_OPENED_EXISTING_KEY;
  return key;
}

void StoreInt(HKEY key, const std::string& name, int32_t value) {
  RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// Texts are stored with a byte count equal to their length: no terminating zero.
// The registry keeps texts in UTF-16, so the text is converted here (system code
// page) and stored through the wide API with its exact length. The registry adds
// a terminator itself when the character after the counted data is zero, so a
// non-zero sentinel follows the text. Longer texts are cut to the limit.
void StoreText(HKEY key, const std::string& name, const std::string& text) {
  int length = static_cast<int>(std::min(text.size(), settings::kMaxTextLength));
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  if (length > 0) length = std::max(MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), length), 0);
  wide[static_cast<size_t>(length)] = L'\xFFFF';
  std::wstring wide_name(name.begin(), name.end());
  RegSetValueExW(key, wide_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.data()),
                 static_cast<DWORD>(length) * sizeof(wchar_t));
}

// Reads a value's raw bytes into buffer; false when it is missing or larger than
// the buffer (then nothing is read past the buffer).
bool ReadRaw(HKEY key, const std::string& name, BYTE* buffer, DWORD capacity, DWORD* length) {
  *length = capacity;
  return RegQueryValueExA(key, name.c_str(), nullptr, nullptr, buffer, length) == ERROR_SUCCESS;
}

}  // namespace

// Int data of up to 4 bytes is read, whatever its registry type; shorter data is
// zero-extended (little endian), so a 2-byte string "12" reads as 0x3231.
// Longer data counts as missing and is overwritten with the default.
int32_t ReadIntSetting(const char* section, const char* name, int32_t default_value, bool store) {
  if (g_registry_disabled) return 0;
  forms::UniqueRegistryKey key = OpenSection(section);
  if (!key) return default_value;
  std::string upper = UpperCase(name);
  BYTE data[4] = {0, 0, 0, 0};
  DWORD length = 0;
  if (!store && ReadRaw(key.Get(), upper, data, sizeof(data), &length)) {
    int32_t value;
    std::memcpy(&value, data, sizeof(value));
    return value;
  }
  StoreInt(key.Get(), upper, default_value);
  return default_value;
}

// Text data is accepted with or without a terminating zero and ends at the first
// zero byte. Data longer than the 255-character limit is not thrown away: the
// first 255 characters are returned and the stored value is left as it is.
std::string ReadTextSetting(const char* section, const char* name, const std::string& default_value,
                            bool store) {
  if (g_registry_disabled) return std::string();
  forms::UniqueRegistryKey key = OpenSection(section);
  if (!key) return default_value;
  std::string upper = UpperCase(name);
  if (!store) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key.Get(), upper.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      std::string data(std::max<DWORD>(size, 1), '\0');
      DWORD length = size;
      LONG rc = RegQueryValueExA(key.Get(), upper.c_str(), nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(data.data()), &length);
      if (rc == ERROR_SUCCESS) {
        data.resize(std::min<DWORD>(length, size));
        size_t end = data.find('\0');
        if (end != std::string::npos) data.resize(end);
        if (data.size() > settings::kMaxTextLength) data.resize(settings::kMaxTextLength);
        return data;
      }
    }
  }
  StoreText(key.Get(), upper, default_value);
  return default_value.substr(0, settings::kMaxTextLength);
}

// The block is copied only when the section key existed, the value exists and its
// size is the caller's block size; a block of another size (another layout, or a
// damaged value) leaves the caller's defaults in place.
void ReadBlockSetting(const char* section, const char* name, void* block, size_t size) {
  if (g_registry_disabled) return;
  bool existed = false;
  forms::UniqueRegistryKey key = OpenSection(section, &existed);
  if (!key || !existed) return;
  std::string upper = UpperCase(name);
  DWORD stored_size = 0;
  if (RegQueryValueExA(key.Get(), upper.c_str(), nullptr, nullptr, nullptr, &stored_size) != ERROR_SUCCESS ||
      stored_size != size) {
    return;
  }
  std::string data(size, '\0');
  DWORD length = static_cast<DWORD>(size);
  if (ReadRaw(key.Get(), upper, reinterpret_cast<BYTE*>(data.data()), length, &length) && length == size) {
    std::memcpy(block, data.data(), size);
  }
}

void WriteIntSetting(const char* section, const char* name, int32_t value) {
  if (g_registry_disabled) return;
  forms::UniqueRegistryKey key = OpenSection(section);
  if (key) StoreInt(key.Get(), UpperCase(name), value);
}

void WriteTextSetting(const char* section, const char* name, const std::string& value) {
  if (g_registry_disabled) return;
  forms::UniqueRegistryKey key = OpenSection(section);
  if (key) StoreText(key.Get(), UpperCase(name), value);
}

void WriteBlockSetting(const char* section, const char* name, const void* data, size_t size) {
  if (g_registry_disabled) return;
  forms::UniqueRegistryKey key = OpenSection(section);
  if (!key) return;
  RegSetValueExA(key.Get(), UpperCase(name).c_str(), 0, REG_BINARY, static_cast<const BYTE*>(data),
                 static_cast<DWORD>(size));
}

int32_t ReadSetting(const settings::IntSetting& setting) {
  return ReadIntSetting(setting.section, setting.name, setting.default_value, false);
}

void WriteSetting(const settings::IntSetting& setting, int32_t value) {
  WriteIntSetting(setting.section, setting.name, value);
}

std::string ReadSetting(const settings::TextSetting& setting, const std::string& caller_default) {
  return ReadTextSetting(setting.section, setting.name,
                         setting.default_value ? std::string(setting.default_value) : caller_default, false);
}

void WriteSetting(const settings::TextSetting& setting, const std::string& value) {
  WriteTextSetting(setting.section, setting.name, value);
}

namespace {

// Opens parent (creating it when missing), deletes one subkey without subkeys.
void DeleteSubkey(const char* parent_path, const char* subkey) {
  forms::UniqueRegistryKey parent;
  std::string key_class = settings::kVendorKeyName;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, parent_path, 0, key_class.data(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, parent.Receive(), nullptr) != ERROR_SUCCESS) {
    parent.Release();
    return;
  }
  RegDeleteKeyA(parent.Get(), subkey);
}

// The vendor key may hold another product's keys or values of its own: it goes
// only when nothing is left in it.
bool VendorKeyIsEmpty() {
  forms::UniqueRegistryKey vendor;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, settings::kVendorKeyPath, 0, KEY_READ, vendor.Receive()) != ERROR_SUCCESS) {
    vendor.Release();
    return false;
  }
  DWORD subkeys = 0, values = 0;
  if (RegQueryInfoKeyA(vendor.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return subkeys == 0 && values == 0;
}

}  // namespace

void CleanUpRegistry() {
  for (const char* section : settings::kCleanUpSections) DeleteSubkey(settings::kProductKeyPath, section);
  DeleteSubkey(settings::kVendorKeyPath, settings::kProductKeyName);
  if (VendorKeyIsEmpty()) DeleteSubkey(settings::kSoftwareKeyPath, settings::kVendorKeyName);
}

void DisableRegistry() { g_registry_disabled = true; }

bool IsRegistryDisabled() { return g_registry_disabled; }

}  // namespace melodeck
