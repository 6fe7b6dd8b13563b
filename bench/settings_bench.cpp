// The settings file with thousands of sections (one per grid, form or
// profile a user ever opened): loading it, and one write that reads it
// again. Each step stays linear in the number of sections.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vxSettingsIni.h"

namespace {

std::string SettingsOf(int aSections) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("sorvane-settings-bench-" + std::to_string(aSections) + ".ini");
  if (!fs::exists(file)) {
    std::ofstream out(file);
    for (int i = 0; i < aSections; ++i)
      out << "[Grid_" << i << "]\nWidth=" << i << "\nHeight=" << 2 * i << "\nColumns=ID,NAME,CREATED\n";
  }
  return file.string();
}

void BM_LoadSettings(benchmark::State& aState) {
  const std::string file = SettingsOf(static_cast<int>(aState.range(0)));
  for (auto _ : aState) {
    qor::TIniSettings ini(file);
    benchmark::DoNotOptimize(ini.ReadInteger("GRID_1", "Width", 0));
  }
  aState.counters["sections"] = static_cast<double>(aState.range(0));
}
BENCHMARK(BM_LoadSettings)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_WriteOneValue(benchmark::State& aState) {
  const std::string source = SettingsOf(static_cast<int>(aState.range(0)));
  const std::string file = source + ".written";
  std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing);
  qor::TIniSettings ini(file);
  int n = 0;
  for (auto _ : aState) {
    ++n;
    ini.WriteInteger("Grid_" + std::to_string(n % 100), "Width", n);
    ini.UpdateFile();
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_WriteOneValue)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
