/*
 * Takes command-line flags through start-up and checks what they install. The flags must be
 * declared before Parse, and the parsed command line then builds the engine and is passed to
 * InstallPlatformAndRendering, which selects backend, quality and platform. The outcome is read
 * back through static accessors.
 */
#include <gtest/gtest.h>

#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

TEST(RenderSetup, FlagsPickBackendQualityAndPlatform) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int quality;
        bool mobile;
    };
    const Case cases[] = {
        {{"--headless"}, true, QualitySettings::DefaultLevel(false), false},
        {{"--headless", "--mobile"}, true, QualitySettings::DefaultLevel(true), true},
        {{"--headless", "--quality", "Ultra"}, true, 3, false},
        {{"--headless", "--quality=0"}, true, 0, false},
        {{"--headless", "--quality", "Extreme"}, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        CommandLine cli;
        cli.AddCoreFlags();
        AddRenderAndPlatformFlags(cli);
        // Even the unknown quality name parses: Parse accepts the text, and installation is what
        // refuses it.
        ASSERT_EQ(cli.Parse(c.args), CommandLine::Result::Ok);
        Engine engine(EngineOptions::FromCommandLine(cli));
        LogCapture log;
        EXPECT_EQ(InstallPlatformAndRendering(engine, cli), c.ok);
        // A refused row ends here, so its quality of -1 is never compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.quality);
        EXPECT_EQ(Platform::IsMobile(), c.mobile);
        ASSERT_NE(RenderSystem::instance(), nullptr);
        EXPECT_STREQ(RenderSystem::instance()->backend().name(), "null");
    }
    // The mobile setting is static and outlives each engine, so it is put back for later tests in
    // this process.
    Platform::SetMobile(false);
}

TEST(RenderSetup, HeadlessScreenshotIsReportedNotFaked) {
    CommandLine cli;
    cli.AddCoreFlags();
    AddRenderAndPlatformFlags(cli);
    ASSERT_EQ(cli.Parse(std::vector<std::string>{"--headless", "--screenshot", "x.png"}),
              CommandLine::Result::Ok);
    Engine engine(EngineOptions::FromCommandLine(cli));
    LogCapture log;
    // A screenshot that cannot be taken does not stop start-up; it is logged as an error and no
    // request stays pending.
    EXPECT_TRUE(InstallPlatformAndRendering(engine, cli));
    EXPECT_FALSE(RenderSystem::instance()->screenshotPending());
    // Must stop on a mismatch, because the next line reads the first entry.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("--screenshot needs the OpenGL renderer"), std::string::npos);
}
