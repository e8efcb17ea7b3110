// fuzz_seeds OUTDIR: writes the seed inputs of the fuzz targets, OUTDIR/file/* for the
// damaged-file target and OUTDIR/statements/* for the statement target, and the statement
// target's dictionary, OUTDIR/statements.dict.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SmallDatabase.h"

namespace {

bool writeSeeds(const std::filesystem::path& folder, const std::vector<fuzz::Seed>& seeds) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const fuzz::Seed& seed : seeds) {
    std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (folder / seed.name).c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  const std::string words = fuzz::statementDictionary();
  const std::vector<fuzz::Seed> dictionary = {{"statements.dict", std::vector<uint8_t>(words.begin(), words.end())}};
  bool written = writeSeeds(out / "file", fuzz::fileSeeds()) &&
                 writeSeeds(out / "statements", fuzz::statementSeeds()) && writeSeeds(out, dictionary);
  return written ? 0 : 1;
}
