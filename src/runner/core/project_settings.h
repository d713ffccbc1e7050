#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::runner {

// What the engine is created with: the program files under "data" and the entry arguments.
struct ProjectSettings {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring appLibraryPath;
  std::string entryPointName;  // empty: the app library's default entry
  std::vector<std::string> entryArguments;
  std::int32_t gpuPreference = 0;
  std::int32_t uiThreadPolicy = 0;
};

// Builds the settings from the program's own folder. The paths are made absolute against that
// folder so that a crafted working folder can never supply the app library; a folder that is not
// absolute gives no settings.
std::optional<ProjectSettings> makeProjectSettings(std::wstring_view programFolder,
                                                   std::vector<std::string> entryArguments);

// The folder of a module path ("C:\\app\\Orvane.exe" -> "C:\\app"); "" when it has none.
std::wstring programFolderOf(std::wstring_view modulePath);

// A drive path ("C:\\...") or a UNC path ("\\\\server\\..."): nothing relative to the working
// folder or the current drive.
bool isAbsoluteWindowsPath(std::wstring_view path);

// The entry arguments as the engine takes them: a count and an array, none when empty. Points
// into the settings it was made from, which must outlive it.
class EngineArgumentArray {
 public:
  explicit EngineArgumentArray(const std::vector<std::string>& arguments);
  int count() const { return static_cast<int>(pointers_.size()); }
  const char* const* data() const { return pointers_.empty() ? nullptr : pointers_.data(); }

 private:
  std::vector<const char*> pointers_;
};

}  // namespace orvane::runner
