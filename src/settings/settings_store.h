// The settings store: every setting lives in the current user's registry under
// HKEY_CURRENT_USER\Software\QVT\MELODECK, one subkey per section. There is no
// cache: each call opens the key, acts and closes it.
//
// Reads write a missing int or text value back as its default at once, so the
// registry always holds a complete, editable set. Writes go through the Write
// functions; a read with `store` set (kept for the skin's saved values) writes
// the given value and returns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/settings_table.h"

namespace melodeck {

int32_t ReadIntSetting(const char* section, const char* name, int32_t default_value, bool store);
std::string ReadTextSetting(const char* section, const char* name, const std::string& default_value,
                            bool store);
void ReadBlockSetting(const char* section, const char* name, void* block, size_t size);
// Texts longer than the limit are cut to it.
void WriteIntSetting(const char* section, const char* name, int32_t value);
void WriteTextSetting(const char* section, const char* name, const std::string& value);
void WriteBlockSetting(const char* section, const char* name, const void* data, size_t size);

// The same through the settings table.
int32_t ReadSetting(const settings::IntSetting& setting);
void WriteSetting(const settings::IntSetting& setting, int32_t value);
// For entries whose default the caller supplies (default_value null), pass it here.
std::string ReadSetting(const settings::TextSetting& setting, const std::string& caller_default = {});
void WriteSetting(const settings::TextSetting& setting, const std::string& value);

// Deletes the sections, the product key and the vendor key, in that order; the
// vendor key goes only when it holds no subkeys (another product of the vendor)
// and no values.
void CleanUpRegistry();

// The registry-disabled flag: once set, reads return 0 or "" and nothing is
// written until the process ends. Set only by the Clean command.
void DisableRegistry();
bool IsRegistryDisabled();

}  // namespace melodeck
