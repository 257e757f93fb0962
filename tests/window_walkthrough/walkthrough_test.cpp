// The game played in a real window by a script: start-up, main menu, level selection, level 3, pause
// and resume. Runs `cityrun --script` (no --headless) in a fresh folder and looks at its screenshots.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
};

Picture read(const fs::path& file) {
  Picture p;
  int channels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(file.c_str(), &p.w, &p.h, &channels, 4),
                                                       stbi_image_free);
  if (data) p.rgba.assign(data.get(), data.get() + static_cast<size_t>(p.w) * p.h * 4);
  return p;
}

/// Distinct colours, counted on a coarse grid: a blank or single-colour frame has one or two.
size_t colours(const Picture& p) {
  std::set<uint32_t> seen;
  for (int y = 0; y < p.h; y += 4)
    for (int x = 0; x < p.w; x += 4) {
      const unsigned char* px = &p.rgba[(static_cast<size_t>(y) * p.w + x) * 4];
      seen.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
    }
  return seen.size();
}

/// Share of pixels that differ noticeably between two frames of the same size.
double changed(const Picture& a, const Picture& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
    if (d > 24) ++n;
  }
  return static_cast<double>(n) / (a.rgba.size() / 4);
}

TEST(Walkthrough, AScriptedRunInAWindowReachesLevelThreePausesAndResumesWithScreenshotsThatShowIt) {
  const fs::path dir =
      fs::temp_directory_path() / ("cityrun-walkthrough-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string command = "cd '" + dir.string() +
                              "' && '" CITYRUN_BINARY "' --script '" CITYRUN_PLAYTEST_DIR
                              "/window/walkthrough.play' > run.txt 2>&1";
  const int status = std::system(command.c_str());
  std::string output;
  if (FILE* f = std::fopen((dir / "run.txt").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) output.append(buf, n);
    std::fclose(f);
  }
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find(" passed, 0 failed"), std::string::npos) << output;

  std::map<std::string, Picture> shot;
  for (const char* name : {"menu", "levels", "level3", "paused", "resumed"}) {
    shot[name] = read(dir / (std::string(name) + ".png"));
    ASSERT_EQ(shot[name].w, 1280) << name;
    ASSERT_EQ(shot[name].h, 720) << name;
    EXPECT_GT(colours(shot[name]), 8u) << name << " looks blank";
  }
  // Where a panel changed, the picture changed.
  EXPECT_GT(changed(shot["menu"], shot["levels"]), 0.02);     // main panel -> level selection
  EXPECT_GT(changed(shot["levels"], shot["level3"]), 0.02);   // menu -> the level
  EXPECT_GT(changed(shot["level3"], shot["paused"]), 0.02);   // the pause panel over the level
  EXPECT_GT(changed(shot["paused"], shot["resumed"]), 0.02);  // and gone again
  fs::remove_all(dir);
}

}  // namespace
