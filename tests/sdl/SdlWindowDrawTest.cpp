// The window renderer draws each frame straight into the window's back buffer: 1:1 when the
// drawable is the frame's size, letterboxed (scaled, centred, clipped) when it is not, and a
// screenshot is still the frame at its own size. Run on the software and the OpenGL renderer.

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"
#include "platform/sdl/SdlRenderer.h"
#include "tests/sdl/SdlTestSupport.h"

namespace sdl_test {
namespace {

// Opaque red, w x h.
engine::Ref<engine::Texture> red(int w, int h) {
    engine::Image image;
    image.width = w;
    image.height = h;
    // Four bytes a pixel, all zero at first. The sides are widened before multiplying, so the
    // product is not formed in int.
    image.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    // Only bytes 0 and 3 of each pixel (red and alpha) are raised. Green and blue keep the zero
    // from the fill, which gives (255, 0, 0, 255).
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = image.rgba[i + 3] = 255;
    image.opaque = true;
    return engine::Ref<engine::Texture>::adopt(new engine::Texture("red.png", std::move(image)));
}

// One run of the test. The driver name is used twice: as the hint given to SDL and as the name the
// finished renderer must report.
struct Case {
    const char* driver;
    int windowW, windowH;  // the drawable; the frame is 400 x 300
};

class WindowDraw : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!ensureDisplay()) PELAGOR_SKIP_WITHOUT_TOOL(displayProblem());
        useWindowEnvironment(env, dir.path());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Has to come before the renderer is made, since SDL reads the hint at that moment. It is
        // only a preference: SDL may fall back to another driver, so the name is compared below
        // and the case skipped on a mismatch.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam().driver);
        window = SDL_CreateWindow("draw test", 0, 0, GetParam().windowW, GetParam().windowH, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        std::string error;
        renderer = sdl::SdlRenderer::createForWindow(window, false, error);
        ASSERT_NE(renderer, nullptr) << error;
        if (std::string(renderer->driverName()) != GetParam().driver) GTEST_SKIP() << "no " << GetParam().driver << " renderer here";
    }
    // GoogleTest calls this after a skipped or failed SetUp too, so the window and the renderer
    // may still be null. The renderer goes before the window it draws into, and the hint is
    // cleared so that it does not choose the driver for later tests in this process.
    void TearDown() override {
        if (renderer) renderer->shutdown();
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    }

    // Declared before env and so destroyed after it: HOME no longer names this folder when it is
    // removed.
    TempDir dir;
    test_support::ScopedEnv env;  // put back after the window is gone
    SDL_Window* window = nullptr;
    std::shared_ptr<sdl::SdlRenderer> renderer;
};

TEST_P(WindowDraw, TheFrameGoesStraightIntoTheWindowScaledToFitAndAScreenshotIsTheFrame) {
    constexpr int kW = 400, kH = 300;
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(renderer->sdlRenderer(), &dw, &dh);
    // A picture wider than the frame on both sides: what lies outside the frame is cut off.
    const engine::Ref<engine::Texture> picture = red(kW + 200, kH);
    std::vector<std::uint32_t> drawable(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh));
    // A marker that is neither null nor a real texture. If the hook never ran, the check for null
    // below would fail instead of passing by accident.
    SDL_Texture* targetDuringFrame = reinterpret_cast<SDL_Texture*>(1);
    renderer->setOverlayHook([&](sdl::SdlRenderer& r) {
        targetDuringFrame = SDL_GetRenderTarget(r.sdlRenderer());
        // The pixels are read inside the hook because the back buffer's content is not dependable
        // once it has been presented. The pitch is in bytes, four per pixel. Should the read fail,
        // the buffer stays zero and the red probes fail.
        SDL_RenderReadPixels(r.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, drawable.data(), dw * 4);
    });
    renderer->beginFrame(engine::Size(kW, kH));
    engine::SpriteQuad quad;
    quad.texture = picture.get();
    quad.transform = engine::AffineTransform::identity();
    // The quad covers x from -100 to 500, so 100 frame pixels stick out on each side of 0 to 400.
    // In an 800 x 400 drawable the scale is 4/3 and each overhang would be about 133 pixels wide,
    // enough to paint a whole side bar red if it were not clipped.
    quad.transform.tx = -100;
    quad.width = kW + 200;
    quad.height = kH;
    renderer->drawSprite(quad);
    renderer->endFrame();
    EXPECT_EQ(targetDuringFrame, nullptr) << "drawn into the window, not into a texture";

    const SDL_FRect shown = renderer->frameRectInDrawable();
    // Rows follow each other without padding, dw pixels each. ARGB8888 keeps alpha in the top
    // byte, so the shifts by 16, 8 and 0 give red, green and blue.
    auto pixel = [&](int x, int y) {
        const std::uint32_t p = drawable[static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)];
        return Rgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
    };
    const int midY = static_cast<int>(shown.y + shown.h / 2), midX = static_cast<int>(shown.x + shown.w / 2);
    EXPECT_TRUE(near(pixel(midX, midY), Rgb{255, 0, 0}, 8)) << pixel(midX, midY);
    // The edges can fall between pixels, so the probes keep a little away from them. At 800 x 400
    // the frame runs from about 133.3 to 666.7: red is expected at 134 and 664, black at 131 and
    // 667.
    EXPECT_TRUE(near(pixel(static_cast<int>(shown.x) + 1, midY), Rgb{255, 0, 0}, 8));
    EXPECT_TRUE(near(pixel(static_cast<int>(shown.x + shown.w) - 2, midY), Rgb{255, 0, 0}, 8));
    // Without a bar of at least two pixels, as in the 1:1 case, the probe to the left would have a
    // negative x and index outside the row.
    if (shown.x >= 2) {
        EXPECT_TRUE(isBlack(pixel(static_cast<int>(shown.x) - 2, midY), 4)) << "the bar left of the frame stays black";
        EXPECT_TRUE(isBlack(pixel(static_cast<int>(shown.x + shown.w) + 1, midY), 4)) << "and the one on the right";
    }
    if (shown.y >= 2) {
        EXPECT_TRUE(isBlack(pixel(midX, static_cast<int>(shown.y) - 2), 4)) << "above the frame";
    }

    std::string error;
    ASSERT_TRUE(renderer->saveScreenshot(dir.file("shot.png"), error)) << error;
    Picture shot;
    ASSERT_TRUE(shot.load(dir.file("shot.png"), error)) << error;
    EXPECT_EQ(shot.width(), kW);
    EXPECT_EQ(shot.height(), kH);
    // The two opposite corners matter most: a capture of the whole letterboxed drawable would have
    // black bars there.
    for (const auto& [x, y] : {std::pair{0, 0}, {kW - 1, kH - 1}, {kW / 2, kH / 2}})
        EXPECT_TRUE(near(shot.at(x, y), Rgb{255, 0, 0}, 2)) << x << "," << y << ": " << shot.at(x, y);
}

// 400 x 300 is the 1:1 case, 800 x 400 leaves bars at the sides, and 500 x 600 (scale 1.25,
// picture 500 x 375) leaves them above and below.
INSTANTIATE_TEST_SUITE_P(Drivers, WindowDraw,
                         ::testing::Values(Case{"software", 400, 300}, Case{"software", 800, 400},
                                           Case{"software", 500, 600}, Case{"opengl", 400, 300},
                                           Case{"opengl", 800, 400}),
                         [](const auto& info) {
                             // Gives names such as software_800x400. GoogleTest accepts only
                             // letters, digits and underscores here, and each name must be unique.
                             return std::string(info.param.driver) + "_" + std::to_string(info.param.windowW) + "x" +
                                    std::to_string(info.param.windowH);
                         });

}  // namespace
}  // namespace sdl_test
