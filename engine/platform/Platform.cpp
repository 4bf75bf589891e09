/*
 * Holds two independent process-wide flags, both false until their setters are called.
 */
#include "engine/platform/Platform.h"

namespace engine {

namespace {
bool gMobile = false;
bool gHeadless = false;
}  // namespace

bool Platform::IsMobile() {
    return gMobile;
}
void Platform::SetMobile(bool mobile) {
    gMobile = mobile;
}
bool Platform::IsHeadless() {
    return gHeadless;
}
void Platform::SetHeadless(bool headless) {
    gHeadless = headless;
}

}  // namespace engine
