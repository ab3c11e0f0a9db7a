// Checks the built asset pack against its manifest: every named file is there, every picture
// decodes at the size the layout relies on (bounding boxes are touch and hit areas), every
// sound is a real MP3 stream, and the font ships with its licence. A few pictures are also
// checked where their transparency is what makes the hunt playable.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef PELAGOR_TEST_ASSET_DIR
#error "PELAGOR_TEST_ASSET_DIR must name the built asset directory"
#endif
#ifndef PELAGOR_TEST_ASSET_MANIFEST
#error "PELAGOR_TEST_ASSET_MANIFEST must name assets/manifest.tsv"
#endif

namespace {

namespace fs = std::filesystem;

enum class Kind {
    Picture,
    Sound,
    Font,
    Other,
};

struct ManifestEntry {
    std::string name;
    std::optional<int> width;  // pixels; empty for sounds and the font
    std::optional<int> height;
    std::string line;  // the raw manifest line, for messages
};

std::string lowerExtension(const std::string& name) {
    std::string ext = fs::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

Kind kindOf(const std::string& name) {
    const std::string ext = lowerExtension(name);
    if (ext == ".png" || ext == ".jpg") return Kind::Picture;
    if (ext == ".mp3") return Kind::Sound;
    if (ext == ".ttf") return Kind::Font;
    return Kind::Other;
}

std::optional<int> parseSize(const std::string& field) {
    if (field == "-") return std::nullopt;
    if (field.empty() || !std::all_of(field.begin(), field.end(), [](unsigned char c) { return std::isdigit(c); }))
        return -1;  // malformed; the well-formedness test reports it
    return std::stoi(field);
}

// Reads name<TAB>width<TAB>height lines; blank lines and lines starting with '#' are skipped.
// A line that does not split into three fields is kept with an empty name so the
// well-formedness test can show it.
std::vector<ManifestEntry> readManifest() {
    std::vector<ManifestEntry> entries;
    std::ifstream in(PELAGOR_TEST_ASSET_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) fields.push_back(field);
        ManifestEntry e;
        e.line = line;
        if (fields.size() == 3) {
            e.name = fields[0];
            e.width = parseSize(fields[1]);
            e.height = parseSize(fields[2]);
        }
        entries.push_back(e);
    }
    return entries;
}

const std::vector<ManifestEntry>& manifest() {
    static const std::vector<ManifestEntry> entries = readManifest();
    return entries;
}

fs::path assetPath(const std::string& name) { return fs::path(PELAGOR_TEST_ASSET_DIR) / name; }

std::vector<unsigned char> readHead(const fs::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads a picture and converts it to RGBA bytes in memory order, so pixels can be read
// without caring how the file was stored.
Surface loadRgba(const std::string& name) {
    Surface raw(IMG_Load(assetPath(name).string().c_str()));
    if (!raw) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

std::array<std::uint8_t, 4> pixel(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Where the first MPEG audio frame starts: after an ID3v2 tag if there is one.
std::size_t firstFrameOffset(const std::vector<unsigned char>& b) {
    if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
        const std::size_t size = (std::size_t(b[6] & 0x7f) << 21) | (std::size_t(b[7] & 0x7f) << 14) |
                                 (std::size_t(b[8] & 0x7f) << 7) | std::size_t(b[9] & 0x7f);
        return 10 + size;
    }
    return 0;
}

// ---------------------------------------------------------------- the manifest itself

TEST(AssetManifest, ListsEveryFileOnceWithSizesOnlyForPictures) {
    const auto& entries = manifest();
    ASSERT_FALSE(entries.empty()) << "no entries read from " << PELAGOR_TEST_ASSET_MANIFEST;
    std::set<std::string> seen;
    for (const auto& e : entries) {
        ASSERT_FALSE(e.name.empty()) << "expected name<TAB>width<TAB>height, got: " << e.line;
        EXPECT_TRUE(seen.insert(e.name).second) << "listed twice: " << e.name;
        if (kindOf(e.name) == Kind::Picture) {
            ASSERT_TRUE(e.width && e.height) << e.name << ": a picture needs a width and a height";
            EXPECT_GT(*e.width, 0) << e.line;
            EXPECT_GT(*e.height, 0) << e.line;
        } else {
            EXPECT_FALSE(e.width || e.height) << e.name << ": only pictures carry sizes, expected '-'";
        }
    }
}

TEST(AssetManifest, NamesTheFilesTheScreensLoad) {
    // A sample across the screens, with the spellings the game uses; a typo here would be a
    // picture or sound that silently never loads.
    const std::vector<std::string> loaded = {
        "BG_Splash_1_1-ipad.jpg", "i_BG_Splash_1_1-hd.jpg", "Tittle_1_1-ipad.png",
        "Time_Remaing_1_1-ipad.png", "BT_Shoting_1_1-ipad.png", "Built_Box_1_1-ipad.png",
        "Built_1_1-ipad.png", "100_100.png", "Scope_1_2-ipad.png", "Fish_1_7-ipad.png",
        "Fish_2_4-ipad.png", "Fish_1_1_GameOver_-ipad.png", "BT_Campass_1_2-ipad.png",
        "i_BG_Game_Over-hd.jpg", "fonts/Britannic Bold.ttf", "Empty GUN.mp3", "Reload Gun.mp3",
        "DapplewickBG_sound 896.mp3", "beattentive2.mp3", "yourtimeisup1.mp3", "NewLevel.mp3",
        "buttonclick12.mp3", "GunSound.mp3", "snipershot.mp3"};
    std::set<std::string> names;
    for (const auto& e : manifest()) names.insert(e.name);
    for (const auto& n : loaded) EXPECT_TRUE(names.count(n)) << "missing from the manifest: " << n;
}

// ---------------------------------------------------------------- one case per listed file

class AssetFile : public ::testing::TestWithParam<ManifestEntry> {};

TEST_P(AssetFile, IsBuiltAndReadable) {
    const ManifestEntry& e = GetParam();
    const fs::path path = assetPath(e.name);
    ASSERT_TRUE(fs::is_regular_file(path)) << "not built: " << path;
    ASSERT_GT(fs::file_size(path), 0u) << "empty: " << path;

    switch (kindOf(e.name)) {
        case Kind::Picture: {
            // The bytes must match the extension: SDL_image guesses by content, but the
            // Android build and other loaders go by the name.
            const auto head = readHead(path, 8);
            ASSERT_GE(head.size(), 4u);
            if (lowerExtension(e.name) == ".png") {
                EXPECT_TRUE(head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') << e.name << " is not a PNG";
            } else {
                EXPECT_TRUE(head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) << e.name << " is not a JPEG";
            }
            Surface s(IMG_Load(path.string().c_str()));
            ASSERT_TRUE(s) << "IMG_Load(" << path << "): " << IMG_GetError();
            EXPECT_EQ(s->w, *e.width) << e.name << ": width";
            EXPECT_EQ(s->h, *e.height) << e.name << ": height";
            break;
        }
        case Kind::Sound: {
            const auto head = readHead(path, 64 * 1024);
            const std::size_t at = firstFrameOffset(head);
            ASSERT_LT(at + 4, head.size()) << e.name << ": no audio after the ID3 tag";
            const unsigned char b1 = head[at + 1], b2 = head[at + 2];
            EXPECT_TRUE(head[at] == 0xFF && (b1 & 0xE0) == 0xE0) << e.name << ": no MPEG frame sync at byte " << at;
            EXPECT_EQ((b1 >> 1) & 0x3, 0x1) << e.name << ": not Layer III";
            const int bitrateIndex = b2 >> 4, rateIndex = (b2 >> 2) & 0x3;
            EXPECT_TRUE(bitrateIndex != 0 && bitrateIndex != 15) << e.name << ": bad bitrate index " << bitrateIndex;
            EXPECT_NE(rateIndex, 3) << e.name << ": bad sample-rate index";
            break;
        }
        case Kind::Font: {
            const auto head = readHead(path, 4);
            ASSERT_EQ(head.size(), 4u);
            const bool trueType = (head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0) ||
                                  (head[0] == 't' && head[1] == 'r' && head[2] == 'u' && head[3] == 'e');
            EXPECT_TRUE(trueType) << e.name << " is not a TrueType font";
            EXPECT_TRUE(fs::is_regular_file(path.parent_path() / "LICENSE-DejaVu.txt"))
                << "the font's licence must ship beside it";
            break;
        }
        case Kind::Other:
            break;
    }
}

std::string caseName(const ::testing::TestParamInfo<ManifestEntry>& info) {
    std::string out;
    for (unsigned char c : info.param.name) out += std::isalnum(c) ? char(c) : '_';
    return std::to_string(info.index) + "_" + out;
}

INSTANTIATE_TEST_SUITE_P(Manifest, AssetFile, ::testing::ValuesIn(manifest()), caseName);

// ---------------------------------------------------------------- pictures whose transparency matters

TEST(HuntPictures, ScopeIsClearInsideItsCircleAndBlackOutside) {
    Surface s = loadRgba("Scope_1_2-ipad.png");
    ASSERT_TRUE(s) << IMG_GetError();
    const int cx = s->w / 2, cy = s->h / 2;
    // Between the hair lines, well inside the 300 px lens, the sea must show through.
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{60, 60}, {-150, 90}, {120, -170}, {-30, -200}})
        EXPECT_EQ(pixel(s.get(), cx + dx, cy + dy)[3], 0) << "opaque at (" << cx + dx << ", " << cy + dy << ")";
    // The corners and the sides beyond the rim hide the sea.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {s->w - 1, 0}, {0, s->h - 1}, {s->w - 1, s->h - 1}, {40, cy}}) {
        const auto p = pixel(s.get(), x, y);
        EXPECT_EQ(p[3], 255) << "not opaque at (" << x << ", " << y << ")";
        EXPECT_LT(p[0] + p[1] + p[2], 3 * 48) << "not dark at (" << x << ", " << y << ")";
    }
}

TEST(HuntPictures, ForegroundLeavesTheOpenSeaUncovered) {
    Surface s = loadRgba("BG_Stable_PlayArea_1_1.png");
    ASSERT_TRUE(s) << IMG_GetError();
    // Sharks swim at heights 75 to 699 over this picture; all but the lowest band must be clear.
    for (int y = 0; y < s->h - 110; y += 3)
        for (int x = 0; x < s->w; x += 7)
            ASSERT_EQ(pixel(s.get(), x, y)[3], 0) << "covered at (" << x << ", " << y << ")";
    int covered = 0;
    for (int x = 0; x < s->w; ++x) covered += pixel(s.get(), x, s->h - 1)[3] > 200;
    EXPECT_GT(covered, s->w * 9 / 10) << "the bottom edge should be water";
}

TEST(HuntPictures, SharkFramesAreSilhouettesOnClearGround) {
    for (const auto& e : manifest()) {
        if (e.name.rfind("Fish_1_", 0) != 0 && e.name.rfind("Fish_2_", 0) != 0) continue;
        if (e.name.find("GameOver") != std::string::npos) continue;
        Surface s = loadRgba(e.name);
        ASSERT_TRUE(s) << e.name << ": " << IMG_GetError();
        EXPECT_EQ(pixel(s.get(), 0, 0)[3], 0) << e.name << ": corner not transparent";
        EXPECT_EQ(pixel(s.get(), s->w - 1, s->h - 1)[3], 0) << e.name << ": corner not transparent";
        long opaque = 0;
        long luma = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const auto p = pixel(s.get(), x, y);
                if (p[3] < 250) continue;
                ++opaque;
                luma += (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
            }
        // Big enough to aim at, and darker than the bright sea it swims over.
        EXPECT_GT(opaque, s->w * s->h / 5) << e.name;
        ASSERT_GT(opaque, 0);
        EXPECT_LT(luma / opaque, 140) << e.name << ": average brightness of the body";
    }
}

}  // namespace
