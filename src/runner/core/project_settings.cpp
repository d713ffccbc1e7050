/*
 * Derives the engine's file paths from the program's own folder. The module path is cut to its
 * folder, and that folder must be absolute. Then "data" and fixed file names are appended to it.
 * EngineArgumentArray turns the entry arguments into the count-and-pointer form the engine takes.
 */
#include "project_settings.h"

namespace orvane::runner {

namespace {

// The engine's asset folder under "data".
constexpr std::wstring_view kAssetFolderName = L"app_assets";

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

bool isAbsoluteWindowsPath(std::wstring_view path) {
  // Drive form, e.g. "C:\x"; "C:x" and "\x" fail because they depend on the current drive or
  // folder.
  if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == L':' && isSeparator(path[2])) {
    return true;
  }
  return path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
}

std::wstring programFolderOf(std::wstring_view modulePath) {
  const auto last = modulePath.find_last_of(L"\\/");
  if (last == std::wstring_view::npos) return {};
  return std::wstring(modulePath.substr(0, last));
}

std::optional<ProjectSettings> makeProjectSettings(std::wstring_view programFolder,
                                                   std::vector<std::string> entryArguments) {
  if (!isAbsoluteWindowsPath(programFolder)) return std::nullopt;
  std::wstring data(programFolder);
  while (data.size() > 3 && isSeparator(data.back())) data.pop_back();
  if (!isSeparator(data.back())) data += L'\\';
  data += L"data";
  ProjectSettings settings;
  settings.assetsPath = data + L'\\' + std::wstring(kAssetFolderName);
  settings.icuDataPath = data + L"\\icudtl.dat";
  settings.appLibraryPath = data + L"\\app.so";
  settings.entryArguments = std::move(entryArguments);
  return settings;
}

EngineArgumentArray::EngineArgumentArray(const std::vector<std::string>& arguments) {
  pointers_.reserve(arguments.size());
  // Each pointer aims into the caller's string, so that vector must stay unchanged while this
  // array is used.
  for (const std::string& argument : arguments) pointers_.push_back(argument.c_str());
}

}  // namespace orvane::runner
