#pragma once

namespace velmoran::shell {

// Runs the app with the embedded interface it was linked with; ends the process itself.
[[noreturn]] void run(int argc, char** argv);

}  // namespace velmoran::shell
