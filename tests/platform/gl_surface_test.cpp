/*
 * Checks offscreen and window GL surfaces, pixel readback, shader building, GL error reporting and
 * the turning of SDL events into engine events. The fixture makes a 480 by 800 offscreen surface
 * current before each of its tests; they draw with plain GL calls, read the result into an Image
 * whose row 0 is the top, and compare pixels. The log sink is shared by the whole process, so a
 * test that sets it sets it back to null before its captured lines go away. The window tests skip
 * themselves when neither DISPLAY nor WAYLAND_DISPLAY is set.
 */
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/Image.h"
#include "engine/platform/Log.h"
#include "engine/platform/egl/HeadlessSurface.h"
#include "engine/platform/sdl/WindowEvents.h"
#include "engine/platform/sdl/WindowSurface.h"
#include "engine/render/gl/GlUtil.h"
#include "tests/support/TempDir.h"

using engine::HeadlessSurface;
using engine::Image;

namespace {

// Channels are ints so that a failure message prints numbers; a streamed uint8_t would come out as
// a character.
struct Rgba {
    int r, g, b, a;
};

Rgba pixelAt(const Image& img, int x, int y) {
    // Four bytes a pixel, rows packed from the top. In a 480 wide image pixel (15, 89) starts at
    // byte (89 * 480 + 15) * 4 = 170940. x and y must lie inside the image, as nothing checks them
    // here.
    const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void expectPixel(const Image& img, int x, int y, Rgba want) {
    Rgba got = pixelAt(img, x, y);
    SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ") = " << got.r << "," << got.g << ","
                                    << got.b << "," << got.a);
    // One step of slack per channel allows for rounding when a float colour becomes 8 bits.
    EXPECT_NEAR(got.r, want.r, 1);
    EXPECT_NEAR(got.g, want.g, 1);
    EXPECT_NEAR(got.b, want.b, 1);
    EXPECT_NEAR(got.a, want.a, 1);
}

// The position goes through untransformed, so vertices are given in clip space, from -1 to 1
// across the viewport.
const char* kVertex = R"(
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
)";
const char* kFragment = R"(
precision mediump float;
uniform vec4 u_color;
void main() { gl_FragColor = u_color; }
)";

class HeadlessSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = HeadlessSurface::create(480, 800);
        // A fatal failure in SetUp makes gtest skip the test body, so no GL call runs without a
        // current context.
        ASSERT_NE(surface_, nullptr) << "EGL surfaceless platform with GL ES 2 is expected here";
        ASSERT_TRUE(surface_->makeCurrent());
    }
    std::unique_ptr<HeadlessSurface> surface_;
};

TEST_F(HeadlessSurfaceTest, ClearReadsBackTopRowFirst) {
    EXPECT_EQ(surface_->pixelWidth(), 480);
    EXPECT_EQ(surface_->pixelHeight(), 800);
    glViewport(0, 0, 480, 800);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL's origin is the bottom left: mark the lowest 50 rows of the left 100 columns red.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits glClear too, so only these 100 by 50 pixels change. In the image they
    // are columns 0 to 99 of rows 750 to 799.
    glScissor(0, 0, 100, 50);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(engine::gl::checkError("clear"));

    Image img;
    ASSERT_TRUE(surface_->readPixels(img));
    ASSERT_EQ(img.width, 480);
    ASSERT_EQ(img.height, 800);
    ASSERT_EQ(img.rgba.size(), size_t(480 * 800 * 4));
    // The clear colour scaled to 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    const Rgba clear{51, 102, 153, 255}, red{255, 0, 0, 255};
    // The points sit on both sides of the red edges: (99, 750) is the last red column in the top
    // red row, (100, 799) is one column too far and (0, 749) one row too high. An image read
    // upside down would fail at (0, 0).
    struct Case {
        int x, y;
        Rgba want;
    } cases[] = {{0, 799, red}, {99, 750, red},  {100, 799, clear}, {0, 749, clear},
                 {0, 0, clear}, {479, 0, clear}, {240, 400, clear}, {479, 799, clear}};
    for (const auto& c : cases) expectPixel(img, c.x, c.y, c.want);
    // Counting over the whole image catches red anywhere between the probed points. The background
    // has 51 in its red channel, so it is not counted.
    int redCount = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4) redCount += img.rgba[i] == 255 && img.rgba[i + 1] == 0;
    EXPECT_EQ(redCount, 100 * 50);
    surface_->present();
}

TEST_F(HeadlessSurfaceTest, FrameSavesAsPngAndLoadsBackUnchanged) {
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 700, 20, 30);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    Image frame;
    ASSERT_TRUE(surface_->readPixels(frame));
    testing_support::TempDir dir;
    const std::string path = dir.file("frame.png");
    ASSERT_TRUE(engine::savePngFile(path, frame));
    Image loaded;
    ASSERT_TRUE(engine::loadPngFile(path, loaded));
    EXPECT_EQ(loaded.width, 480);
    EXPECT_EQ(loaded.height, 800);
    // PNG is lossless, so every byte has to match, alpha included, with no tolerance.
    EXPECT_TRUE(loaded.rgba == frame.rgba);
    // GL row 710, counted from the bottom, is image row 800 - 1 - 710 = 89. It lies in the blue
    // box, which covers GL rows 700 to 729 and columns 10 to 29.
    expectPixel(loaded, 15, 800 - 1 - 710, Rgba{0, 0, 255, 255});
}

TEST_F(HeadlessSurfaceTest, ProgramDrawsAndReadbackLeavesTheBoundFramebuffer) {
    std::string why;
    // Binding a_position to location 0 is what lets the calls below use attribute 0 without asking
    // for its location.
    GLuint program = engine::gl::buildProgram(kVertex, kFragment, {{0, "a_position"}}, &why);
    ASSERT_NE(program, 0u) << why;
    glViewport(0, 0, 480, 800);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "u_color"), 1.0f, 1.0f, 0.0f, 1.0f);
    // The right half of the screen.
    const GLfloat quad[] = {0, -1, 1, -1, 0, 1, 1, 1};
    glEnableVertexAttribArray(0);
    // The last argument points at the array itself, not into a buffer, so quad has to live until
    // glDrawArrays has run. Its x runs from 0 to 1, which is columns 240 to 479 of the 480.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    ASSERT_TRUE(engine::gl::checkError("draw"));

    // A framebuffer object bound by the renderer (a render texture) stays bound.
    GLuint texture = 0, fbo = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

    Image img;
    // The small texture is the bound target now, yet the readback must return the surface's own
    // picture and then bind fbo again.
    ASSERT_TRUE(surface_->readPixels(img));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), fbo);
    // Column 100 is left of the quad's edge at 240 and keeps the black clear colour; column 380 is
    // inside the quad.
    expectPixel(img, 100, 400, Rgba{0, 0, 0, 255});
    expectPixel(img, 380, 400, Rgba{255, 255, 0, 255});
    expectPixel(img, 479, 0, Rgba{255, 255, 0, 255});

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
}

TEST_F(HeadlessSurfaceTest, BadShadersFailWithTheirLog) {
    // The first two fail to compile: a missing semicolon and an undeclared name. In the third each
    // shader is valid alone, but the fragment shader reads a varying that the vertex shader does
    // not declare, so the failure comes at linking.
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
    } cases[] = {
        {"vertex syntax", "void main() { gl_Position = vec4(0.0) }", kFragment},
        {"fragment unknown identifier", kVertex,
         "precision mediump float; void main() { gl_FragColor = nope; }"},
        {"varying never written", kVertex,
         "precision mediump float; varying vec4 v_missing; void main() { gl_FragColor = v_missing; }"},
    };
    std::vector<std::string> lines;
    // The sink holds lines by reference, so it has to be removed before this test returns.
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that an earlier failure's log cannot satisfy the check below.
        lines.clear();
        std::string why;
        EXPECT_EQ(engine::gl::buildProgram(c.vertex, c.fragment, {{0, "a_position"}}, &why), 0u);
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(lines.empty());
    }
    engine::setLogSink(nullptr);
    // Failed builds must not leave a GL error pending for the next check to trip over.
    EXPECT_TRUE(engine::gl::checkError("after bad shaders"));
}

TEST_F(HeadlessSurfaceTest, CheckErrorReportsAndClearsPendingErrors) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    // glEnable does not know this value, so it sets GL_INVALID_ENUM and changes nothing else.
    glEnable(0x7fff);
    EXPECT_FALSE(engine::gl::checkError("bad enable"));
    engine::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "GL error 0x0500 GL_INVALID_ENUM at bad enable");
    // The first check consumed the error, so a second one finds nothing.
    EXPECT_TRUE(engine::gl::checkError("next"));
}

TEST(HeadlessSurface, SurfacesShareTheDisplaySafely) {
    auto a = HeadlessSurface::create(64, 32);
    auto b = HeadlessSurface::create(16, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a.reset();  // must not take the display away from b
    ASSERT_TRUE(b->makeCurrent());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Image img;
    ASSERT_TRUE(b->readPixels(img));
    EXPECT_EQ(img.width, 16);
    expectPixel(img, 15, 15, Rgba{255, 255, 255, 255});
    b.reset();
    auto c = HeadlessSurface::create(8, 8);  // the display outlives its surfaces
    ASSERT_NE(c, nullptr);
    // A surface with no width is refused with null.
    EXPECT_EQ(HeadlessSurface::create(0, 8), nullptr);
}

// Keeps the GL drivers the display loaded (".../dri/*.so") in memory until the
// process ends. Closing the window unloads them, and what a driver keeps for
// itself then looks lost to LeakSanitizer, in a library it can no longer
// name (so no suppression can let it go).
void keepTheGlDriversLoaded() {
    std::vector<std::string> drivers;
    // The callback has no captures, as a C function pointer is needed, so the vector travels
    // through the void pointer. Returning 0 carries the walk on to the next library.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD opens only what is already in memory, and RTLD_NODELETE then keeps it there for
    // good. The handle is dropped on purpose, as nothing will close it.
    for (const std::string& d : drivers) (void)dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Needs a display; CI has none, so it only runs by hand (e.g. under xvfb-run).
TEST(WindowSurface, OpensAnEs2WindowWhenThereIsADisplay) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    auto w = engine::WindowSurface::create("surface test", 240, 400, false);
    ASSERT_NE(w, nullptr);
    // This has to happen while the window is open, since closing it unloads the drivers.
    keepTheGlDriversLoaded();
    // On a dense display the surface may have more pixels than the window size asked for, so this
    // is a lower bound.
    EXPECT_GE(w->pixelWidth(), 240);
    EXPECT_GE(w->pixelHeight(), 400);
    EXPECT_NE(engine::gl::glString(GL_VERSION).find("OpenGL ES"), std::string::npos);
    glViewport(0, 0, w->pixelWidth(), w->pixelHeight());
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Image img;
    ASSERT_TRUE(w->readPixels(img));
    expectPixel(img, 10, 10, Rgba{0, 0, 255, 255});
    w->present();
}

TEST(WindowEvents, MouseKeysAndFocusArriveAsEngineEventsWhenThereIsADisplay) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    auto w = engine::WindowSurface::create("events test", 240, 400, false);
    ASSERT_NE(w, nullptr);
    keepTheGlDriversLoaded();
    std::vector<std::string> seen;
    engine::WindowEvents::Handlers h;
    h.touch = [&](engine::WindowEvents::Touch phase, float x, float y) {
        // Touches arrive in surface pixels while the events pushed below are in window units.
        // Dividing by the ratio makes the expected text the same on any display: at a ratio of 2,
        // mouse x 10 arrives as 20 and is recorded as 10.
        const float sx = float(w->pixelWidth()) / float(w->windowWidth());
        seen.push_back(std::to_string(int(phase)) + "@" + std::to_string(int(x / sx)) + "," +
                       std::to_string(int(y / sx)));
    };
    h.back = [&] { seen.push_back("back"); };
    h.focused = [&](bool f) { seen.push_back(f ? "focus" : "blur"); };
    engine::WindowEvents events(*w, h);
    // Pumping first brings waiting window system events into SDL's queue, so that the flush can
    // drop them; otherwise they could add entries to seen.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // what the window manager sent on opening

    // SDL copies the event into its queue, so e can be filled again after each push. It returns 1
    // when the event was queued.
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;  // no button held: not a touch
    e.motion.x = 5;
    e.motion.y = 6;
    push(e);
    // SDL_Event is a union, so without clearing it the motion fields would be read as parts of the
    // button event.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    push(e);
    e = {};
    // The event itself says that no button is held, as motion.state is 0. It counts as a drag
    // because of the press queued before it, so the order matters.
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 30;
    e.motion.y = 40;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 50;
    e.button.y = 60;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.repeat = 1;  // a held key repeats: once is enough
    push(e);
    e.key.repeat = 0;
    push(e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(e);
    // One poll works through the whole queue, and true means that no quit was asked for.
    EXPECT_TRUE(events.poll());
    // Eight events give six entries: the motion before the press and the repeated key leave no
    // trace.
    EXPECT_EQ(seen, (std::vector<std::string>{"0@10,20", "1@30,40", "2@50,60", "back", "blur", "focus"}));

    e = {};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(events.poll());
}

}  // namespace
