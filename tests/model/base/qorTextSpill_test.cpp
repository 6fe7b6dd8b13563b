// Texts set aside in a temporary file: read back as kept, in any order and
// from several threads at once; kept in memory where the file cannot be made
// or written; a read that cannot be made is an error, never an empty text.
#include "model/base/qorTextSpill.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ProcessTempDir.h"

using namespace qor;

namespace {

// Texts of many sizes: short ones, some that fill a written piece, one
// larger than a piece, and bytes of every value.
std::vector<std::string> SampleTexts(std::size_t aCount) {
  std::mt19937 random(7);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < aCount; ++i) {
    std::size_t size = 17 + random() % 400;
    if (i % 97 == 5) size = 100000 + random() % 50000;
    if (i == aCount / 2) size = 700000;
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(random());
    texts.push_back(std::move(text));
  }
  return texts;
}

// What a store gave for each text: its offset, or the text still in memory.
struct TKept {
  std::optional<std::uint64_t> Place;
  std::string InMemory;
};

std::vector<TKept> KeepAll(TTextSpill& aSpill, const std::vector<std::string>& aTexts) {
  std::vector<TKept> kept;
  for (const std::string& text : aTexts) {
    TKept k;
    k.Place = aSpill.Keep(text);
    if (!k.Place) k.InMemory = text;
    kept.push_back(std::move(k));
  }
  return kept;
}

std::string Back(const TTextSpill& aSpill, const TKept& aKept) {
  return aKept.Place ? aSpill.Read(*aKept.Place) : aKept.InMemory;
}

}  // namespace

TEST(TTextSpill, ReadsBackEveryTextInAnyOrder) {
  const std::vector<std::string> texts = SampleTexts(2000);
  TTextSpill spill(0);
  const std::vector<TKept> kept = KeepAll(spill, texts);
  EXPECT_TRUE(kept.front().Place.has_value());
  // In order (through the window), backwards and at random (a window read
  // for each).
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(Back(spill, kept[i]), texts[i]) << i;
  for (std::size_t i = texts.size(); i-- > 0;) ASSERT_EQ(Back(spill, kept[i]), texts[i]) << i;
  std::mt19937 random(3);
  for (int n = 0; n < 3000; ++n) {
    const std::size_t i = random() % texts.size();
    ASSERT_EQ(Back(spill, kept[i]), texts[i]) << i;
  }
}

TEST(TTextSpill, KeepsTextsBelowTheThresholdAndShortOnesInMemory) {
  TTextSpill spill(1000);
  const std::string text(300, 'x');
  // 0, 300, 600, 900 bytes held before: below the threshold.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(spill.Keep(text).has_value()) << i;
  EXPECT_TRUE(spill.Keep(text).has_value());
  // A text no longer than the word that names it stays, past the threshold
  // too.
  EXPECT_FALSE(spill.Keep("SHORT").has_value());
  EXPECT_FALSE(spill.Keep("8 BYTES.").has_value());
  EXPECT_FALSE(spill.Keep("").has_value());
  // Cleared, the count starts anew, and so does the file.
  spill.Clear();
  EXPECT_FALSE(spill.Keep(text).has_value());
  for (int i = 0; i < 3; ++i) spill.Keep(text);
  const std::optional<std::uint64_t> place = spill.Keep("a text set aside after clearing");
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(*place, 0u);
  EXPECT_EQ(spill.Read(*place), "a text set aside after clearing");
}

TEST(TTextSpill, KeepsTextsInMemoryWhereNoFileCanBeMade) {
  const std::filesystem::path dir = testutil::ProcessTempDir("text_spill");
  const std::string aFile = (dir / "a-file").string();
  std::ofstream(aFile) << "not a folder";
  for (const std::string& folder : {(dir / "missing" / "folder").string(), aFile}) {
    SCOPED_TRACE(folder);
    const testutil::TempDirEnvAs tmp(folder);
    TTextSpill spill(0);
    const std::vector<std::string> texts = SampleTexts(50);
    const std::vector<TKept> kept = KeepAll(spill, texts);
    for (const TKept& k : kept) EXPECT_FALSE(k.Place.has_value());
    EXPECT_FALSE(spill.Usable());
  }
}

TEST(TTextSpill, KeepsTheTextsAWriteFailedOnInMemory) {
  // The file may grow to 64 KiB: past that a write fails as on a full disk.
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
  rlimit small = was;
  small.rlim_cur = 64 << 10;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::vector<std::string> texts = SampleTexts(3000);
  std::vector<TKept> kept;
  {
    TTextSpill spill(0);
    kept = KeepAll(spill, texts);
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(spill.Usable());
    EXPECT_FALSE(kept.back().Place.has_value());
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(Back(spill, kept[i]), texts[i]) << i;
  }
}

TEST(TTextSpill, AReadPastTheFileIsAnError) {
  TTextSpill spill(0);
  const std::string text(5000, 'q');
  std::optional<std::uint64_t> place;
  for (int i = 0; i < 100; ++i) place = spill.Keep(text);
  ASSERT_TRUE(place.has_value());
  // Cleared, the file holds nothing where the place points.
  spill.Clear();
  try {
    spill.Read(*place);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("temporary file"), std::string::npos) << e.what();
  }
}

TEST(TTextSpill, ManyThreadsReadAtOnce) {
  const std::vector<std::string> texts = SampleTexts(1500);
  TTextSpill spill(0);
  const std::vector<TKept> kept = KeepAll(spill, texts);
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < wrong.size(); ++t)
    threads.emplace_back([&, t] {
      // Half walk in order from their own start, half read at random.
      std::mt19937 random(t);
      for (std::size_t n = 0; n < texts.size(); ++n) {
        const std::size_t i = t % 2 ? random() % texts.size() : (n + t * 200) % texts.size();
        if (Back(spill, kept[i]) != texts[i]) ++wrong[t];
      }
    });
  for (std::thread& th : threads) th.join();
  for (unsigned t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << t;
}
