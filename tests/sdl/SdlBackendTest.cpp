// The backends that need no display: image decoding, text sizes and the offscreen renderer.

#include <SDL.h>

#include <cmath>

#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlRenderer.h"
#include "tests/sdl/SdlTestSupport.h"

namespace sdl_test {
namespace {

// Checks real asset files, deliberately broken ones and a small generated picture against the
// decoder, the font measuring and the renderer. The decoder and font tests call a freshly created
// backend directly. The renderer tests share a fixture that installs an offscreen renderer, draws
// quads between beginFrame and endFrame, and judges the result from a screenshot that is saved as
// a PNG and loaded again. What the pixels cannot show, such as which drawing path was taken or
// whether text was rendered anew, comes from the renderer's per-frame stats, copied before
// endFrame.
const std::string kAssets = PELAGOR_ASSET_DIR;
const std::string kFont = kAssets + "/fonts/Britannic Bold.ttf";

TEST(SdlImageDecoder, DecodesEveryPictureOfThePackAtItsManifestSize) {
    auto decoder = sdl::createImageDecoder();
    const std::vector<ManifestPicture> pictures = manifestPictures();
    // Without this floor an empty or badly parsed manifest would let the loop below pass without
    // decoding anything.
    ASSERT_GT(pictures.size(), 40u);
    for (const ManifestPicture& picture : pictures) {
        engine::Image image;
        std::string error;
        ASSERT_TRUE(decoder->decode(kAssets + "/" + picture.name, image, error)) << picture.name << ": " << error;
        EXPECT_EQ(image.width, picture.width) << picture.name;
        EXPECT_EQ(image.height, picture.height) << picture.name;
        // The pixels are tightly packed, four bytes each with no padding between rows, so a 40 x
        // 20 picture takes 3200 bytes.
        EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) << picture.name;
        if (picture.name.ends_with(".jpg")) {
            EXPECT_TRUE(image.opaque) << picture.name << ": a JPEG has no transparency";
        }
    }
}

TEST(SdlImageDecoder, KnowsTransparentPicturesAndReportsFilesItCannotRead) {
    auto decoder = sdl::createImageDecoder();
    engine::Image scope;
    std::string error;
    ASSERT_TRUE(decoder->decode(kAssets + "/Scope_1_2-ipad.png", scope, error)) << error;
    EXPECT_FALSE(scope.opaque) << "the scope's clear circle is transparent";
    // Rows run from the top: the scope's corner is black and opaque, its centre see-through.
    EXPECT_EQ(scope.rgba[3], 255);
    // Byte offset of the pixel 40 columns left of and 40 rows above the centre: row times width
    // plus column, times four bytes. Adding 3 below selects its alpha.
    const std::size_t centre = (static_cast<std::size_t>(scope.height / 2 - 40) * static_cast<std::size_t>(scope.width) + static_cast<std::size_t>(scope.width / 2 - 40)) * 4;
    EXPECT_LT(scope.rgba[centre + 3], 40);

    TempDir dir;
    writeFile(dir.file("not-a.png"), "this is text, not a picture");
    for (const std::string& path : {dir.file("not-a.png"), dir.file("missing.png")}) {
        engine::Image image;
        // The string outlives the loop pass, so without clearing it the first file's message would
        // satisfy the check for the second.
        error.clear();
        EXPECT_FALSE(decoder->decode(path, image, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

// A JPEG whose frame headers disagree is sized by the largest: the decoder would take the first,
// and a later small one must not let a 602-megapixel header through (it took 2 GB to decode).
TEST(SdlImageDecoder, RefusesAPictureWhoseLargestFrameHeaderIsTooBig) {
    std::string jpeg;
    std::string error;
    // Reading the file has to succeed on its own, so that the failure expected below can only come
    // from decoding the bytes.
    ASSERT_TRUE(sdl::readImageFile(std::string(PELAGOR_SOURCE_DIR) + "/tests/fuzz/corpus/picture/two-frame-headers.jpg", jpeg, error))
        << error;
    engine::Image image;
    EXPECT_FALSE(sdl::decodeImageBytes(jpeg, image, error));
    // Matching the size in the message shows that the picture was refused for its largest header,
    // 57599 x 10456 or about 602 million pixels, and not for some other decoding error.
    EXPECT_NE(error.find("57599 x 10456 pixels, larger than any picture of the game"), std::string::npos) << error;
}

TEST(SdlFontBackend, MeasuresTextInTheGameFont) {
    auto fonts = sdl::createFontBackend();
    const engine::Size count = fonts->measureText(kFont, 36, "0/6");
    EXPECT_GT(count.width, 30);
    EXPECT_GE(count.height, 36);
    EXPECT_LT(count.height, 60);
    EXPECT_GT(fonts->measureText(kFont, 36, "00:30").width, count.width) << "more text is wider";
    const engine::Size big = fonts->measureText(kFont, 72, "0/6");
    // The ratio may lie between 1.85 and 2.15, because glyph widths need not scale exactly with
    // the point size.
    EXPECT_NEAR(big.width / count.width, 2.0f, 0.15f) << "twice the size, twice the width";
    const engine::Size empty = fonts->measureText(kFont, 36, "");
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, count.height) << "an empty label is one line high";
}

TEST(SdlFontBackend, AnUnreadableFontGivesAnEstimateAndOneLogLine) {
    LogCapture log;
    auto fonts = sdl::createFontBackend();
    const std::string missing = "/nonexistent/font.ttf";
    // The estimate is half the point size per character and one point size high: 4 x 10 = 40 wide
    // here, 2 x 15 = 30 wide below.
    EXPECT_EQ(fonts->measureText(missing, 20, "abcd"), engine::Size(40, 20));
    // A second size of the same missing file, so the single log line expected below is counted per
    // file and not per size.
    EXPECT_EQ(fonts->measureText(missing, 30, "ab"), engine::Size(30, 30));
    EXPECT_EQ(log.count("/nonexistent/font.ttf"), 1) << "logged once per file";
}

// ---- Offscreen renderer -----------------------------------------------------------------------

// A 40 x 20 picture: red on its left half, blue on its right half.
engine::Ref<engine::Texture> halves(bool opaque = true) {
    engine::Image image;
    image.width = 40;
    image.height = 20;
    // The resize fills the bytes with zero, which is why the loop never sets green.
    image.rgba.resize(40 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = &image.rgba[static_cast<std::size_t>(y * 40 + x) * 4];
            p[0] = x < 20 ? 255 : 0;
            p[2] = x < 20 ? 0 : 255;
            p[3] = opaque ? 255 : 128;
        }
    // The flag has to agree with the alpha written above and be set before the image is moved into
    // the texture.
    image.opaque = opaque;
    return engine::Ref<engine::Texture>::adopt(new engine::Texture("halves.png", std::move(image)));
}

// Fixture for the drawing tests. GoogleTest builds a new one for each test, so each starts with a
// renderer that has drawn no frame and holds no textures from another test.
class OffscreenTest : public ::testing::Test {
protected:
    // The height also serves at(), which turns a bottom-left y into a picture row: y = 0 is row
    // 149. Only frames begun at this height can be read through it.
    static constexpr int kW = 200, kH = 150;
    void SetUp() override {
        renderer = sdl::SdlRenderer::createOffscreen();
        engine::PlatformBackends backends;
        // The fixture keeps its own pointer to the installed renderer, because the tests need its
        // stats and screenshots directly.
        backends.renderer = renderer;
        engine::installPlatform(backends);
    }
    // The frame as a picture; y from the top.
    Picture frame() {
        std::string error;
        // ASSERT_TRUE cannot be used here, since it returns without a value and this function
        // returns a Picture.
        EXPECT_TRUE(renderer->saveScreenshot(dir.file("frame.png"), error)) << error;
        Picture p;
        EXPECT_TRUE(p.load(dir.file("frame.png"), error)) << error;
        return p;
    }
    // A GL point (origin bottom left) of the frame.
    static Rgb at(const Picture& p, float x, float y) { return p.at(static_cast<int>(x), kH - 1 - static_cast<int>(y)); }

    TempDir dir;
    std::shared_ptr<sdl::SdlRenderer> renderer;
};

// Each transform lands where the engine's maths puts it, through the cheapest SDL path.
TEST_F(OffscreenTest, DrawsEachTransformWhereItMapsTheContent) {
    const engine::Ref<engine::Texture> texture = halves();
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    // Mirrored: a plain copy of a mirrored texture, which the software renderer makes once.
    enum Path {
        Copy,
        Mirrored,
        CopyEx,
        Geometry,
    };
    // One drawing and what it must give: where the two colours land, and the single path that
    // should have been counted.
    struct Case {
        const char* what;
        engine::AffineTransform transform;
        bool flipped;
        // Two content points and the colours expected where they land.
        engine::Vec2 redPoint, bluePoint;
        Path path;
    };
    // 0.5236 radians is 30 degrees.
    const float c30 = std::cos(0.5236f), s30 = std::sin(0.5236f);
    // The points are given in the picture's own 40 x 20 box, before the transform. A flipped
    // picture has red on its right, hence x = 35 for its red point. For the negative scale, (5,
    // 10) lands at (55, 20) and (35, 10) at (25, 20). Both points lie 15 px from the colour
    // boundary, clear of any smoothing there.
    const Case cases[] = {
        {"at rest", {1, 0, 0, 1, 10, 10}, false, {5, 10}, {35, 10}, Copy},
        {"scaled 2 x 3", {2, 0, 0, 3, 10, 10}, false, {5, 10}, {35, 10}, Copy},
        {"mirrored", {1, 0, 0, 1, 10, 10}, true, {35, 10}, {5, 10}, Mirrored},
        {"mirrored by a negative scale", {-1, 0, 0, 1, 60, 10}, false, {5, 10}, {35, 10}, Mirrored},
        {"mirrored top to bottom", {1, 0, 0, -1, 10, 40}, false, {5, 10}, {35, 10}, Mirrored},
        {"turned half way", {-1, 0, 0, -1, 60, 40}, false, {5, 10}, {35, 10}, Mirrored},
        {"mirrored, turned half way", {-2, 0, 0, -1, 100, 40}, true, {35, 10}, {5, 10}, Mirrored},
        {"turned 90 degrees clockwise", {0, -1, 1, 0, 100, 100}, false, {5, 10}, {35, 10}, CopyEx},
        {"turned 30 degrees, scaled 2 x 1", {2 * c30, -2 * s30, s30, c30, 100, 100}, false, {5, 10}, {35, 10}, CopyEx},
        // A parent's non-uniform scale over a turned child: the picture shears.
        {"sheared", {1, 0, 0.5f, 1, 60, 60}, false, {5, 10}, {35, 10}, Geometry},
    };
    for (const Case& c : cases) {
        renderer->beginFrame(engine::Size(kW, kH));
        engine::SpriteQuad quad;
        quad.texture = texture.get();
        quad.transform = c.transform;
        quad.width = 40;
        quad.height = 20;
        quad.flippedX = c.flipped;
        renderer->drawSprite(quad);
        // A copy, taken while the frame is still open. The counts below are exact for each case,
        // so they must start from zero with each beginFrame.
        const sdl::SdlRenderer::Stats stats = renderer->stats();
        renderer->endFrame();
        const Picture p = frame();
        const engine::Vec2 r = c.transform.apply(c.redPoint), b = c.transform.apply(c.bluePoint);
        EXPECT_TRUE(near(at(p, r.x, r.y), red, 40)) << c.what << ": " << at(p, r.x, r.y) << " at (" << r.x << ", " << r.y << ")";
        EXPECT_TRUE(near(at(p, b.x, b.y), blue, 40)) << c.what << ": " << at(p, b.x, b.y) << " at (" << b.x << ", " << b.y << ")";
        // Content y = 30 is 10 above the picture's top edge at 20. Mapping it through the same
        // transform catches a picture drawn too large or out of place.
        const engine::Vec2 outside = c.transform.apply(engine::Vec2(20, 30));  // above the picture
        EXPECT_TRUE(isBlack(at(p, outside.x, outside.y))) << c.what << ": nothing drawn outside";
        // Exactly one of these four counters may be 1, so a right-looking picture drawn through a
        // costlier path still fails.
        EXPECT_EQ(stats.copies, c.path == Copy ? 1 : 0) << c.what;
        EXPECT_EQ(stats.mirroredCopies, c.path == Mirrored ? 1 : 0) << c.what;
        EXPECT_EQ(stats.rotatedCopies, c.path == CopyEx ? 1 : 0) << c.what;
        EXPECT_EQ(stats.geometry, c.path == Geometry ? 1 : 0) << c.what;
    }
}

TEST_F(OffscreenTest, BlendsOnlyWhatIsTransparentOrFaded) {
    const engine::Ref<engine::Texture> solid = halves(true), seeThrough = halves(false);
    struct Case {
        const char* what;
        const engine::Texture* texture;
        std::uint8_t opacity;
        int expectedRed;
        bool blended;
    };
    // Expected red is 255 x alpha / 255 over the black frame, so an opacity of 128 and a pixel
    // alpha of 128 both give 128.
    const Case cases[] = {{"opaque picture, full opacity", solid.get(), 255, 255, false},
                          {"opaque picture, half opacity", solid.get(), 128, 128, true},
                          {"half-transparent picture", seeThrough.get(), 255, 128, true},
                          {"invisible", solid.get(), 0, 0, false}};
    for (const Case& c : cases) {
        renderer->beginFrame(engine::Size(kW, kH));
        engine::SpriteQuad quad;
        quad.texture = c.texture;
        quad.transform = {1, 0, 0, 1, 10, 10};
        quad.width = 40;
        quad.height = 20;
        quad.opacity = c.opacity;
        renderer->drawSprite(quad);
        const int unblended = renderer->stats().unblended;
        const int drawn = renderer->stats().copies;
        renderer->endFrame();
        // With the quad at (10, 10), the point (15, 20) is content point (5, 10), inside the red
        // half.
        const Rgb got = at(frame(), 15, 20);
        EXPECT_NEAR(got.r, c.expectedRed, 3) << c.what;
        // An unblended copy is expected only if something was drawn and the case needs no
        // blending. The invisible sprite may therefore be skipped altogether.
        EXPECT_EQ(unblended, drawn > 0 && !c.blended ? 1 : 0) << c.what;
    }
}

TEST_F(OffscreenTest, RendersTextOnceAndAgainOnlyWhenItChanges) {
    auto fonts = sdl::createFontBackend();
    engine::TextQuad text;
    text.fontPath = kFont;
    text.pointSize = 36;
    text.color = engine::Color3B{255, 255, 255};
    // Draws one label in a frame of its own and returns how many text pictures that frame had to
    // make. It changes the shared quad, whose last width and height bound the pixel search at the
    // end.
    auto draw = [&](const std::string& s, engine::Color3B color) {
        text.text = s;
        text.color = color;
        const engine::Size size = fonts->measureText(kFont, 36, s);
        text.width = size.width;
        text.height = size.height;
        text.transform = {1, 0, 0, 1, 20, 40};
        renderer->beginFrame(engine::Size(kW, kH));
        renderer->drawText(text);
        const int made = renderer->stats().textRenders;
        renderer->endFrame();
        return made;
    };
    // The order of these calls matters: each result depends on what the calls before it left for
    // reuse.
    EXPECT_EQ(draw("00:30", {255, 255, 255}), 1);
    EXPECT_EQ(draw("00:30", {255, 255, 255}), 0) << "same text: the picture is reused";
    EXPECT_EQ(draw("00:29", {255, 255, 255}), 1);
    EXPECT_EQ(draw("00:29", {255, 0, 0}), 1) << "a new colour is a new picture";
    // The red text is there, inside the label's box.
    const Picture p = frame();
    // Counts clearly red pixels in the label's box, which starts at (20, 40) and runs upwards. The
    // frame read is that of the last draw, the red "00:29".
    int redPixels = 0;
    for (int y = 40; y < 40 + static_cast<int>(text.height); ++y)
        for (int x = 20; x < 20 + static_cast<int>(text.width); ++x) redPixels += near(at(p, static_cast<float>(x), static_cast<float>(y)), Rgb{255, 0, 0}, 60) ? 1 : 0;
    EXPECT_GT(redPixels, 100);
}

TEST_F(OffscreenTest, ScreenshotsHaveTheFrameSizeAndNeedAFrame) {
    std::string error;
    // No frame has been drawn yet, so there is nothing to save; this has to come before the first
    // beginFrame.
    EXPECT_FALSE(renderer->saveScreenshot(dir.file("none.png"), error));
    EXPECT_FALSE(error.empty());
    const engine::Ref<engine::Texture> texture = halves();
    // The texture is kept across both sizes, so the second pass draws a texture already used in a
    // frame of another size.
    for (const auto& size : {engine::Size(200, 100), engine::Size(320, 240)}) {
        renderer->beginFrame(size);
        engine::SpriteQuad quad;
        quad.texture = texture.get();
        quad.transform = {1, 0, 0, 1, 0, 0};
        quad.width = 40;
        quad.height = 20;
        renderer->drawSprite(quad);
        renderer->endFrame();
        Picture p;
        ASSERT_TRUE(renderer->saveScreenshot(dir.file("shot.png"), error)) << error;
        ASSERT_TRUE(p.load(dir.file("shot.png"), error)) << error;
        EXPECT_EQ(p.width(), static_cast<int>(size.width));
        EXPECT_EQ(p.height(), static_cast<int>(size.height));
        // Rows count from the top here: in a frame 100 high, row 95 is 4 px above the bottom,
        // inside the red half of the sprite at the origin. The fixture's at() would not do, as it
        // assumes its own frame height.
        EXPECT_TRUE(near(p.at(5, p.height() - 5), Rgb{255, 0, 0}, 10)) << "drawn after the frame changed size";
    }
    EXPECT_FALSE(renderer->saveScreenshot(dir.file("no-such-dir/shot.png"), error));
    // The string still holds text from the first failure, so looking for the directory's name
    // proves that a new message was written.
    EXPECT_NE(error.find("no-such-dir"), std::string::npos) << error;
}

TEST_F(OffscreenTest, ForgetsATextureWhenTheEngineReleasesIt) {
    {
        // This is the only reference, so the end of the inner block releases the texture. The
        // count must then fall to zero without another frame being drawn.
        const engine::Ref<engine::Texture> texture = halves();
        renderer->beginFrame(engine::Size(kW, kH));
        engine::SpriteQuad quad;
        quad.texture = texture.get();
        quad.width = 40;
        quad.height = 20;
        renderer->drawSprite(quad);
        renderer->endFrame();
        EXPECT_EQ(renderer->textureCount(), 1u);
    }
    EXPECT_EQ(renderer->textureCount(), 0u);
}

}  // namespace
}  // namespace sdl_test
