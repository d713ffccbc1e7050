// Writes large generated inputs for benchmarks and manual runs:
//   orvane_gen m3u <entries> <file.m3u> [--crlf] [--reversed-attributes]
//   orvane_gen xtream <live> <movies> <series> <folder> [--json compact|spaced|pretty]
//                     [--escaped-slashes]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog_generator.h"

namespace {

// Writes in binary mode, so the generated bytes, including CRLF line ends, reach the file
// unchanged. Returns false if the file could not be opened or the write failed.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

// Prints both forms of the command line and returns 2, which each caller passes straight back as
// the exit code.
int usage() {
  std::fprintf(stderr,
               "usage: orvane_gen m3u <entries> <file.m3u> [--crlf] [--reversed-attributes]\n"
               "       orvane_gen xtream <live> <movies> <series> <folder>"
               " [--json compact|spaced|pretty] [--escaped-slashes]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane::bench;
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  // m3u needs the entry count and the output path. Options start at argument 4, and any unknown
  // option ends with usage. A non-numeric count becomes 0 through atoi.
  if (mode == "m3u" && argc >= 4) {
    M3uShape shape;
    shape.entries = std::atoi(argv[2]);
    for (int i = 4; i < argc; ++i) {
      const std::string option = argv[i];
      if (option == "--crlf") {
        shape.crlf = true;
      } else if (option == "--reversed-attributes") {
        shape.attributeOrder = M3uAttributeOrder::Reversed;
      } else {
        return usage();
      }
    }
    // The whole playlist is built in memory before anything is written. The printed size is its
    // length in bytes.
    const std::string text = generateM3u(shape);
    if (!writeFile(argv[3], text)) return 1;
    std::printf("%s: %d entries, %zu bytes\n", argv[3], shape.entries, text.size());
    return 0;
  }
  // xtream needs three counts and a folder. Options start at argument 6.
  if (mode == "xtream" && argc >= 6) {
    XtreamShape shape;
    shape.live = std::atoi(argv[2]);
    shape.movies = std::atoi(argv[3]);
    shape.series = std::atoi(argv[4]);
    for (int i = 6; i < argc; ++i) {
      const std::string option = argv[i];
      if (option == "--escaped-slashes") {
        shape.style.escapedSlashes = true;
      } else if (option == "--json" && i + 1 < argc) {
        const std::string spacing = argv[++i];
        if (spacing == "compact") {
          shape.style.spacing = JsonSpacing::Compact;
        } else if (spacing == "spaced") {
          shape.style.spacing = JsonSpacing::Spaced;
        } else if (spacing == "pretty") {
          shape.style.spacing = JsonSpacing::Pretty;
        } else {
          return usage();
        }
      } else {
        return usage();
      }
    }
    const std::filesystem::path dir = argv[5];
    // Creates the folder and any missing parents. This overload throws if the folder cannot be
    // made.
    std::filesystem::create_directories(dir);
    const XtreamLists lists = generateXtream(shape);
    // The && chain stops at the first failed write, so the later files are then not written.
    const bool ok = writeFile(dir / "get_live_categories.json", lists.liveCategories) &&
                    writeFile(dir / "get_live_streams.json", lists.liveStreams) &&
                    writeFile(dir / "get_vod_categories.json", lists.vodCategories) &&
                    writeFile(dir / "get_vod_streams.json", lists.vodStreams) &&
                    writeFile(dir / "get_series_categories.json", lists.seriesCategories) &&
                    writeFile(dir / "get_series.json", lists.series);
    if (!ok) return 1;
    std::printf("%s: %zu bytes of panel answers\n", dir.c_str(), lists.totalBytes());
    return 0;
  }
  return usage();
}
