#pragma once

namespace engine {

// How a force handed to a rigid body is interpreted.
//   Force          newtons, applied over the step (mass matters)
//   Acceleration   m/s², applied over the step (mass ignored)
//   Impulse        newton-seconds, applied at once (mass matters)
//   VelocityChange m/s, applied at once (mass ignored)
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

}  // namespace engine
