// The Standalone app opened in a real window on a private X server: the test
// starts the app, reads the server's framebuffer (Xvfb writes it as an XWD
// file when started with -fbdir), checks that a window of the editor's size
// shows up with something drawn in it, and writes it as a PNG next to the
// test.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessagePump.h"

namespace
{
juce::uint32 bigEndian32 (const juce::MemoryBlock& data, size_t offset)
{
    const auto* b = static_cast<const juce::uint8*> (data.getData()) + offset;
    return (juce::uint32) b[0] << 24 | (juce::uint32) b[1] << 16 | (juce::uint32) b[2] << 8 | b[3];
}

int lowestSetBit (juce::uint32 mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A 24-bit TrueColor screen dump as the X server writes it: a big-endian
// header, a name, a colour map, then the pixel rows in the server's byte order.
juce::Image readXwd (const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData (data) || data.getSize() < 100)
        return {};

    enum Field
    {
        headerSize = 0,
        width = 4,
        height = 5,
        byteOrder = 7,
        bitsPerPixel = 11,
        bytesPerLine = 12,
        redMask = 14,
        greenMask = 15,
        blueMask = 16,
        numColours = 19
    };
    auto field = [&] (Field f) { return bigEndian32 (data, (size_t) f * 4); };

    const auto w = (int) field (width);
    const auto h = (int) field (height);
    const auto stride = (size_t) field (bytesPerLine);
    const auto pixelsAt = (size_t) field (headerSize) + (size_t) field (numColours) * 12;
    if (field (bitsPerPixel) != 32 || w <= 0 || h <= 0 || pixelsAt + stride * (size_t) h > data.getSize())
        return {};

    const bool msbFirst = field (byteOrder) == 1;
    const juce::uint32 masks[] = { field (redMask), field (greenMask), field (blueMask) };

    juce::Image image (juce::Image::RGB, w, h, false);
    const auto* bytes = static_cast<const juce::uint8*> (data.getData()) + pixelsAt;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto* p = bytes + (size_t) y * stride + (size_t) x * 4;
            const auto pixel =
                msbFirst ? (juce::uint32) p[0] << 24 | (juce::uint32) p[1] << 16 | (juce::uint32) p[2] << 8 | p[3]
                         : (juce::uint32) p[3] << 24 | (juce::uint32) p[2] << 16 | (juce::uint32) p[1] << 8 | p[0];
            juce::uint8 rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = (juce::uint8) ((pixel & masks[c]) >> lowestSetBit (masks[c]));
            image.setPixelAt (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));
        }
    return image;
}

// The smallest rectangle holding every pixel that is not the black root window.
juce::Rectangle<int> drawnArea (const juce::Image& image)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getARGB() != 0xff000000)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                      : area.getUnion (juce::Rectangle<int> (x, y, 1, 1));
    return area;
}

// Starts the app, waits until a window at least `minWidth` wide is drawn,
// writes it as `shotName` next to the test and returns it.
juce::Image captureApp (int minWidth, const juce::String& shotName)
{
    const juce::File app (KV_STANDALONE_APP);
    const juce::File framebuffer = juce::File (KV_FRAMEBUFFER_DIR).getChildFile ("Xvfb_screen0");
    EXPECT_TRUE (framebuffer.existsAsFile()) << "run under xvfb-run with -fbdir " << KV_FRAMEBUFFER_DIR;

    juce::ChildProcess process;
    if (!process.start (app.getFullPathName(), 0))
    {
        ADD_FAILURE() << "the app did not start";
        return {};
    }

    // Wait until the window has been drawn (the framebuffer file is a live
    // mapping of the screen).
    juce::Rectangle<int> area;
    juce::Image screen;
    for (int attempt = 0; attempt < 100 && area.getWidth() < minWidth; ++attempt)
    {
        juce::Thread::sleep (100);
        screen = readXwd (framebuffer);
        area = drawnArea (screen);
    }
    juce::Thread::sleep (500); // let the first timer ticks paint
    screen = readXwd (framebuffer);
    area = drawnArea (screen);

    process.kill();
    process.waitForProcessToFinish (2000);
    juce::Thread::sleep (300); // the server takes the window down

    if (!screen.isValid())
        return {};

    const auto window = screen.getClippedImage (area);
    const auto shot = juce::File (KV_SHEET_DIR).getChildFile (shotName);
    shot.deleteFile();
    juce::FileOutputStream out (shot);
    EXPECT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (window, out));
    return window;
}
} // namespace

TEST (StandaloneWindow, OpensAtTheEditorsSize)
{
    if (!juce::File (KV_STANDALONE_APP).existsAsFile())
        GTEST_SKIP() << "this build tree has no Standalone app: " << KV_STANDALONE_APP;

    const auto window = captureApp (1200, "standalone-window.png");
    ASSERT_TRUE (window.isValid());
    EXPECT_GE (window.getWidth(), 1200);
    EXPECT_GE (window.getHeight(), 750);
}

TEST (StandaloneWindow, OpensAtTheUsersWindowScale)
{
    if (!juce::File (KV_STANDALONE_APP).existsAsFile())
        GTEST_SKIP() << "this build tree has no Standalone app: " << KV_STANDALONE_APP;

    // The app reads the user's setting from its own HOME, a fresh folder here.
    const auto home = juce::File::createTempFile ("kv-standalone-home");
    ASSERT_TRUE (home.getChildFile (".config/Kestrivane").createDirectory());
    ASSERT_TRUE (home.getChildFile (".config/Kestrivane/window.settings").replaceWithText ("scale=125\n"));
    const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto window = captureApp (1500, "standalone-window-125.png");

    ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();

    ASSERT_TRUE (window.isValid());
    EXPECT_NEAR (window.getWidth(), 1500, 2);
    EXPECT_GE (window.getHeight(), 937);
}
