#pragma once

namespace engine {

// Facts about where the game runs, fixed at start-up from the command line.
class Platform {
public:
    // Mobile behaviour (on-screen controls, 30 fps default, mouse as touch). On desktop builds it is
    // switched on with --mobile.
    static bool IsMobile();
    static void SetMobile(bool mobile);

    // No window and no GPU: the null renderer and audio are in use.
    static bool IsHeadless();
    static void SetHeadless(bool headless);
};

}  // namespace engine
